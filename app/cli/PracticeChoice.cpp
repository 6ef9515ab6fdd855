/*
 * Turns the practice options into a list of practices and opens a connection to one of them.
 * CheckPracticeChoice has to run first, because ChosenPractices takes the first choice it comes to
 * and does not object to a second. A practice that cannot be found is still returned, with its
 * problem as text. OpenChosenPractice throws that text when the practice's turn comes, so a caller
 * going through the list can report it and carry on.
 */
#include "app/cli/PracticeChoice.h"

#include "app/cli/EnglishList.h"
#include "app/cli/PasswordOption.h"
#include "app/cli/PracticeLookup.h"
#include "app/cli/PracticeTables.h"
#include "cmdline/UsageError.h"
#include "db/ErrorText.h"
#include "db/PrintableText.h"
#include "db/TDbConnection.h"
#include "practice/PracticeLogin.h"
#include "practice/RootDataPath.h"

#include <stdexcept>

namespace {

// The settings are read only when --root is not given.
std::string RootOf(const Arguments& arguments)
{
    const auto root = arguments.Value("--root");
    return root ? *root : GetRootDataPath();
}

}  // namespace

std::vector<OptionSyntax> PracticeChoiceOptions()
{
    return {
        {"--root", "DIR",
         "the root data directory whose practice list --practice\n"
         "and --every-practice look in; when given, your settings\n"
         "are not read"},
        {"--practice", "NAME",
         "the practice, by its name in the practice list of\n"
         "--root, or else of the root data directory in your\n"
         "settings"},
        {"--dictionary", "PATH", "the practice, by its data dictionary (MWDDF.ADD)"},
        {kEveryPracticeOption, "",
         "every practice of the list, one after another; one\n"
         "that fails does not stop the others"},
    };
}

void CheckPracticeChoice(const Arguments& arguments)
{
    if (!arguments.Positional().empty()) throw UsageError("unexpected word '" + arguments.Positional().front() + "'");
    // --practice together with --every-practice counts 2 and no choice at all counts 0; both are
    // refused below.
    const int choices = (arguments.Value("--practice") ? 1 : 0) + (arguments.Value("--dictionary") ? 1 : 0) +
                        (arguments.Flag(kEveryPracticeOption) ? 1 : 0);
    if (choices != 1) throw UsageError("give one of --practice NAME, --dictionary PATH or --every-practice");
    // The count above leaves --root out, and a dictionary given by its path needs no list to be
    // looked up in.
    if (arguments.Value("--root") && arguments.Value("--dictionary"))
        throw UsageError("--root goes with --practice or --every-practice");
}

std::vector<PracticeToRun> ChosenPractices(const Arguments& arguments)
{
    // The path is passed on unchecked; whether a practice is there comes out in
    // OpenChosenPractice.
    if (const auto dictionary = arguments.Value("--dictionary")) return {{"", "", *dictionary, ""}};
    if (const auto name = arguments.Value("--practice")) {
        try {
            return {{*name, DataPathOfPractice(RootOf(arguments), *name), "", ""}};
        } catch (const std::exception& error) {
            // RootOf and the lookup both run inside the try, so even a list that cannot be read
            // becomes this practice's problem. With --every-practice the same error is thrown from
            // here instead.
            return {{*name, "", "", WithFullStop(error.what())}};
        }
    }
    const std::string root = RootOf(arguments);
    std::vector<PracticeToRun> practices;
    for (const ListedPractice& listed : ListedPractices(root)) {
        // A row without a data path stays in the result, so it is reported as failed and counted
        // among the practices.
        if (listed.dataPath.empty())
            practices.push_back({listed.name, "", "", "The practice '" + listed.name + "' has no data path."});
        else
            practices.push_back({listed.name, listed.dataPath, "", ""});
    }
    // Returning nothing would let a command end as done without having looked at any practice.
    if (practices.empty()) throw std::runtime_error("The practice list in " + root + " is empty.");
    return practices;
}

std::string PracticeHeading(const std::string& name) { return "Practice '" + ShownValue(name) + "':"; }

// The first number is the size of `failedNames`, so a practice listed twice that fails twice
// counts as two.
std::string FailedSummary(const std::vector<std::string>& failedNames, std::size_t practices,
                          const std::string& program)
{
    std::vector<std::string> names;
    for (const std::string& name : failedNames) names.push_back(std::string("'").append(ShownValue(name)).append("'"));
    return program + ": " + std::to_string(names.size()) + " of " + std::to_string(practices) +
           " practices failed: " + EnglishList(names) + ".";
}

namespace {

// The dictionary of a practice of the list, as it is on disk. Where none is
// found, the data path is kept, for the document and the log entry.
std::string FoundDictionary(const std::string& dataPath, OpenedPractice& opened)
{
    try {
        return DictionaryFileOf(dataPath);
    } catch (const std::exception&) {
        // The throw comes before OpenChosenPractice has assigned `dictionaryPath`, so that one
        // stays empty and only this path is known.
        opened.missingDataPath = dataPath;
        throw;
    }
}

}  // namespace

void OpenChosenPractice(TDbConnection& datapath, const PracticeToRun& practice, const Arguments& arguments,
                        OpenedPractice& opened)
{
    // Thrown before `opened` is touched, so both of its paths stay as the caller passed them.
    if (!practice.problem.empty()) throw std::runtime_error(practice.problem);
    opened.dictionaryPath =
        practice.dataPath.empty() ? practice.dictionaryPath : FoundDictionary(practice.dataPath, opened);
    // Login, password and path are all set before RequirePracticeTables, which may already ask for
    // columns through this connection.
    SetUpPracticeLogin(datapath);
    PresentPassword(arguments, datapath);
    datapath.SetConnectPath(opened.dictionaryPath);
    RequirePracticeTables(datapath);
}
