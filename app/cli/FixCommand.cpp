#include "app/cli/FixCommand.h"

#include "app/cli/Arguments.h"
#include "app/cli/CliError.h"
#include "app/cli/ConsoleFrontEnd.h"
#include "app/cli/PracticeLookup.h"
#include "app/cli/ProgressLine.h"
#include "app/cli/Terminal.h"
#include "db/TDbConnection.h"
#include "practice/PracticeLogin.h"
#include "practice/RootDataPath.h"
#include "repair/RepairTexts.h"

#include <cstdio>
#include <iostream>
#include <optional>
#include <utility>

namespace {

// The option of each step, in the order of the run.
const std::vector<std::pair<std::string, RepairStep>> kStepOptions = {
    {"--cases", RepairStep::Cases},
    {"--charts", RepairStep::Charts},
    {"--procedures", RepairStep::ProcedureCodes},
    {"--claims", RepairStep::Claims},
    {"--insurance", RepairStep::Insurance},
    {"--providers", RepairStep::Providers},
};

Arguments ReadFixArguments(const std::vector<std::string>& words)
{
    std::set<std::string> flags = {"--all", "--dry-run", "--list", "--quiet"};
    for (const auto& [option, step] : kStepOptions) flags.insert(option);
    Arguments arguments(words, flags, {"--root", "--practice", "--dictionary"});
    if (!arguments.Positional().empty()) throw UsageError("unexpected word '" + arguments.Positional().front() + "'");
    if (arguments.Value("--practice").has_value() == arguments.Value("--dictionary").has_value())
        throw UsageError("give either --practice NAME or --dictionary PATH");
    if (arguments.Value("--root") && arguments.Value("--dictionary")) throw UsageError("--root goes with --practice");
    return arguments;
}

std::string ChosenDictionary(const Arguments& arguments)
{
    if (const auto dictionary = arguments.Value("--dictionary")) return *dictionary;
    const std::string root = arguments.Value("--root").value_or(GetRootDataPath());
    return DictionaryPathOfPractice(root, *arguments.Value("--practice"));
}

std::set<RepairStep> TickedSteps(const Arguments& arguments)
{
    std::set<RepairStep> ticked;
    for (const auto& [option, step] : kStepOptions)
        if (arguments.Flag("--all") || arguments.Flag(option)) ticked.insert(step);
    return ticked;
}

}  // namespace

void RunFixCommand(const std::vector<std::string>& words, std::ostream& out)
{
    const Arguments arguments = ReadFixArguments(words);

    TDbConnection datapath("datapath");
    SetUpPracticeLogin(datapath);
    PresentDictionaryPassword(datapath);
    datapath.SetConnectPath(ChosenDictionary(arguments));

    // Progress only on a terminal: never in a file, a pipe or a log.
    std::optional<ProgressLine> progress;
    if (!arguments.Flag("--quiet") && IsTerminal(stderr)) progress.emplace(std::cerr, out);
    ConsoleFrontEnd frontEnd(TickedSteps(arguments), arguments.Flag("--list"), out, progress ? &*progress : nullptr);
    RepairRun run(datapath);
    run.Execute(frontEnd, arguments.Flag("--dry-run") ? RepairMode::DryRun : RepairMode::Commit);
    out << kProcessCompleted << std::endl;
}
