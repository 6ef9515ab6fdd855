#include "app/cli/FixCommand.h"

#include "app/cli/ConsoleFrontEnd.h"
#include "app/cli/PracticeFolder.h"
#include "app/cli/PracticeLookup.h"
#include "app/cli/ProgressLine.h"
#include "app/cli/Terminal.h"
#include "cmdline/UsageError.h"
#include "db/TDbConnection.h"
#include "practice/PracticeLogin.h"
#include "practice/RootDataPath.h"
#include "repair/RepairRun.h"
#include "repair/RepairTexts.h"

#include <cstdio>
#include <optional>

namespace {

// The option of each step, in the order of the run, with its help.
struct StepOption {
    const char* option;
    RepairStep step;
    const char* description;
};
const StepOption kStepOptions[] = {
    {"--cases", RepairStep::Cases, "Search for Cases: cases that transactions name"},
    {"--charts", RepairStep::Charts, "Search for Charts: patient charts that transactions or\ncases name"},
    {"--procedures", RepairStep::ProcedureCodes, "Search for Procedure Codes"},
    {"--claims", RepairStep::Claims, "Search for Claims"},
    {"--insurance", RepairStep::Insurance, "Search for Insurance: carriers that cases name"},
    {"--providers", RepairStep::Providers, "Search for Providers: providers that cases name"},
};

const char* const kAllOption = "--all";
const char* const kQuietOption = "--quiet";

std::vector<OptionSyntax> FixOptions()
{
    std::vector<OptionSyntax> options = {
        {"--root", "DIR",
         "the root data directory whose practice list --practice\n"
         "looks in; when given, your settings are not read"},
        {"--practice", "NAME",
         "the practice to repair, by its name in the practice list of\n"
         "--root, or else of the root data directory in your settings"},
        {"--dictionary", "PATH", "the practice to repair, by its data dictionary (MWDDF.ADD)"},
    };
    for (const StepOption& step : kStepOptions) options.push_back({step.option, "", step.description});
    options.push_back({kAllOption, "", "every search above"});
    options.push_back({"--dry-run", "", "shows what would be done and changes nothing"});
    options.push_back({"--list", "",
                       "prints, before each count line, one line per placeholder:\n"
                       "its table and key values, separated by tabs. Within a value\n"
                       "a tab is written \\t, a line feed \\n, a carriage return \\r\n"
                       "and a backslash \\\\."});
    options.push_back({kQuietOption, "", "shows no progress on a terminal"});
    return options;
}

void CheckPracticeChoice(const Arguments& arguments)
{
    if (!arguments.Positional().empty()) throw UsageError("unexpected word '" + arguments.Positional().front() + "'");
    if (arguments.Value("--practice").has_value() == arguments.Value("--dictionary").has_value())
        throw UsageError("give either --practice NAME or --dictionary PATH");
    if (arguments.Value("--root") && arguments.Value("--dictionary")) throw UsageError("--root goes with --practice");
}

// The settings are read only when --root is not given.
std::string ChosenDictionary(const Arguments& arguments)
{
    if (const auto dictionary = arguments.Value("--dictionary")) return *dictionary;
    const auto root = arguments.Value("--root");
    return DictionaryPathOfPractice(root ? *root : GetRootDataPath(), *arguments.Value("--practice"));
}

std::set<RepairStep> TickedSteps(const Arguments& arguments)
{
    std::set<RepairStep> ticked;
    for (const StepOption& step : kStepOptions)
        if (arguments.Flag(kAllOption) || arguments.Flag(step.option)) ticked.insert(step.step);
    return ticked;
}

// The count lines of a run without steps all read 0, as in the window; the
// note says that this is because nothing was searched.
std::string NoStepNote(const CommandSyntax& syntax)
{
    std::string options;
    for (const StepOption& step : kStepOptions) options += std::string(step.option) + ", ";
    return ProgramName(syntax) + ": no step was chosen, so nothing was searched; choose one or more of " + options +
           "or " + kAllOption + ".";
}

}  // namespace

const CommandSyntax& FixSyntax()
{
    static const CommandSyntax syntax = {
        {{"tolvane-cli fix",
          {"[--root DIR] (--practice NAME | --dictionary PATH)", "[--cases] [--charts] [--procedures] [--claims]",
           "[--insurance] [--providers] [--all] [--dry-run] [--list]", "[--quiet]"}}},
        "repairs a practice: the window's Fix",
        "Picks a practice as the window does, runs the chosen searches in their fixed\n"
        "order (cases, charts, procedure codes, claims, insurance carriers, providers),\n"
        "prints each count line and then \"Process Completed.\". On a terminal, how far\n"
        "each step has come shows on standard error meanwhile.",
        FixOptions(),
    };
    return syntax;
}

void RunFixCommand(const Arguments& arguments, std::ostream& out, std::ostream& notes)
{
    CheckPracticeChoice(arguments);
    const std::set<RepairStep> ticked = TickedSteps(arguments);

    TDbConnection datapath("datapath");
    SetUpPracticeLogin(datapath);
    PresentDictionaryPassword(datapath);
    datapath.SetConnectPath(ChosenDictionary(arguments));
    RequirePracticeInFolder(datapath);

    // Progress only on a terminal: never in a file, a pipe or a log.
    std::optional<ProgressLine> progress;
    if (!arguments.Flag(kQuietOption) && IsTerminal(stderr)) progress.emplace(notes, out);
    ConsoleFrontEnd frontEnd(ticked, arguments.Flag("--list"), out, progress ? &*progress : nullptr);
    RepairRun run(datapath);
    run.Execute(frontEnd, arguments.Flag("--dry-run") ? RepairMode::DryRun : RepairMode::Commit);
    out << kProcessCompleted << std::endl;
    if (ticked.empty()) notes << NoStepNote(FixSyntax()) << std::endl;
}
