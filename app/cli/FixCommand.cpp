#include "app/cli/FixCommand.h"

#include "app/cli/ConsoleFrontEnd.h"
#include "app/cli/EnglishList.h"
#include "app/cli/JsonReport.h"
#include "app/cli/PasswordOption.h"
#include "app/cli/PracticeFolder.h"
#include "app/cli/PracticeLookup.h"
#include "app/cli/ProgressLine.h"
#include "app/cli/Terminal.h"
#include "cmdline/ProgramAnswers.h"
#include "cmdline/UsageError.h"
#include "db/PrintableText.h"
#include "db/TDbConnection.h"
#include "practice/PracticeLogin.h"
#include "practice/RepairLog.h"
#include "practice/RootDataPath.h"
#include "repair/ErrorText.h"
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
const char* const kDryRunOption = "--dry-run";
const char* const kListOption = "--list";
const char* const kJsonOption = "--json";
const char* const kEveryPracticeOption = "--every-practice";
const char* const kFullOption = "--full";

// What tells fix from check.
struct CommandKind {
    bool isCheck;
    const char* name;  // "fix" or "check"
};
const CommandKind kFix = {false, "fix"};
const CommandKind kCheck = {true, "check"};

std::vector<OptionSyntax> RepairOptions(const CommandKind& kind)
{
    std::vector<OptionSyntax> options = {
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
    for (const StepOption& step : kStepOptions) options.push_back({step.option, "", step.description});
    options.push_back({kAllOption, "", "every search above"});
    if (!kind.isCheck) options.push_back({kDryRunOption, "", "shows what would be done and changes nothing"});
    if (kind.isCheck)
        options.push_back({kFullOption, "",
                           "checks the structure of the whole file in depth, every\n"
                           "table and index (each index against its table), also\n"
                           "without a search option, and tells how long it took:\n"
                           "for a nightly job"});
    options.push_back({kListOption, "",
                       "prints, before each count line, one line per\n"
                       "placeholder: its table and key values, separated by\n"
                       "tabs. Within a value a tab is written \\t, a line feed\n"
                       "\\n, a carriage return \\r and a backslash \\\\."});
    options.push_back({kJsonOption, "",
                       "prints one JSON document instead of the lines: the\n"
                       "practice, each step with its count, the placeholders\n"
                       "with --list, the time taken and the error, if any"});
    options.push_back({kQuietOption, "", "shows no progress on a terminal"});
    options.push_back(PasswordFileOption());
    return options;
}

CommandSyntax RepairSyntax(const CommandKind& kind, std::string summary, std::string description)
{
    const std::string invocation = std::string("tolvane-cli ") + kind.name;
    return {
        {{invocation,
          {"[--root DIR] (--practice NAME | --dictionary PATH |", " --every-practice)",
           "[--cases] [--charts] [--procedures] [--claims]", "[--insurance] [--providers] [--all]",
           std::string(kind.isCheck ? "[--full] " : "[--dry-run] ") + "[--list] [--json] [--quiet]",
           "[--password-file FILE]"}}},
        std::move(summary),
        std::move(description),
        RepairOptions(kind),
    };
}

void CheckPracticeChoice(const Arguments& arguments)
{
    if (!arguments.Positional().empty()) throw UsageError("unexpected word '" + arguments.Positional().front() + "'");
    const int choices = (arguments.Value("--practice") ? 1 : 0) + (arguments.Value("--dictionary") ? 1 : 0) +
                        (arguments.Flag(kEveryPracticeOption) ? 1 : 0);
    if (choices != 1) throw UsageError("give one of --practice NAME, --dictionary PATH or --every-practice");
    if (arguments.Value("--root") && arguments.Value("--dictionary"))
        throw UsageError("--root goes with --practice or --every-practice");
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
std::string NoStepNote(const std::string& program)
{
    std::string options;
    for (const StepOption& step : kStepOptions) options += std::string(step.option) + ", ";
    return program + ": no step was chosen, so nothing was searched; choose one or more of " + options + "or " +
           kAllOption + ".";
}

// A practice to run: its name in the list (empty when chosen by its
// dictionary) and its dictionary, or why it cannot be run.
struct PracticeToRun {
    std::string name;
    std::string dictionaryPath;
    std::string problem;
};

// The settings are read only when --root is not given.
std::string RootOf(const Arguments& arguments)
{
    const auto root = arguments.Value("--root");
    return root ? *root : GetRootDataPath();
}

std::vector<PracticeToRun> ChosenPractices(const Arguments& arguments)
{
    if (const auto dictionary = arguments.Value("--dictionary")) return {{"", *dictionary, ""}};
    if (const auto name = arguments.Value("--practice")) {
        try {
            return {{*name, DictionaryPathOfPractice(RootOf(arguments), *name), ""}};
        } catch (const std::exception& error) {
            return {{*name, "", WithFullStop(error.what())}};
        }
    }
    const std::string root = RootOf(arguments);
    std::vector<PracticeToRun> practices;
    for (const ListedPractice& listed : ListedPractices(root)) {
        if (listed.dataPath.empty())
            practices.push_back({listed.name, "", "The practice '" + listed.name + "' has no data path."});
        else
            practices.push_back({listed.name, DictionaryPath(listed.dataPath), ""});
    }
    if (practices.empty()) throw std::runtime_error("The practice list in " + root + " is empty.");
    return practices;
}

// How the run's lines are shown: on `out`, or nowhere when the JSON document
// takes their place (a stream without a buffer discards what it is given).
struct Output {
    std::ostream& out;
    std::ostream& notes;
    bool json;
    std::ostream discarded{nullptr};
    std::ostream& Lines() { return json ? discarded : out; }
};

// e.g. "Checked the whole file, every table and index, in 1.25 s."
std::string ThoroughCheckLine(double seconds)
{
    char text[96];
    std::snprintf(text, sizeof text, "Checked the whole file, every table and index, in %.2f s.", seconds);
    return text;
}

// Runs one practice, recording what happened; never throws.
RunRecord RunPractice(const PracticeToRun& practice, const Arguments& arguments, const CommandKind& kind,
                      Output& output)
{
    RunRecord record;
    record.practiceName = practice.name;
    record.dictionaryPath = practice.dictionaryPath;
    record.mode = kind.isCheck || arguments.Flag(kDryRunOption) ? RepairMode::DryRun : RepairMode::Commit;
    // Held in the record only for the JSON document: the lines print them as they come.
    record.listsPlaceholders = output.json && arguments.Flag(kListOption);
    try {
        if (!practice.problem.empty()) throw std::runtime_error(practice.problem);
        TDbConnection datapath("datapath");
        SetUpPracticeLogin(datapath);
        PresentPassword(arguments, datapath);
        datapath.SetConnectPath(practice.dictionaryPath);
        RequirePracticeInFolder(datapath);

        // Progress only on a terminal: never in a file, a pipe or a log.
        std::optional<ProgressLine> progress;
        if (!arguments.Flag(kQuietOption) && IsTerminal(stderr)) progress.emplace(output.notes, output.out);
        ConsoleFrontEnd frontEnd(TickedSteps(arguments), arguments.Flag(kListOption), output.Lines(),
                                 progress ? &*progress : nullptr);
        RepairRun run(datapath);
        if (arguments.Flag(kFullOption)) run.SetStructureCheck(DbCheckDepth::Thorough);
        RunAndRecord(run, frontEnd, record);
        if (record.checkedThoroughly) output.Lines() << ThoroughCheckLine(*record.checkSeconds) << std::endl;
        output.Lines() << kProcessCompleted << std::endl;
    } catch (const std::exception& error) {
        if (record.error.empty()) record.error = WithFullStop(error.what());
    }
    if (!kind.isCheck) LogRepairRun(record);
    return record;
}

std::string ModeWord(const CommandKind& kind, const Arguments& arguments)
{
    if (kind.isCheck) return "check";
    return arguments.Flag(kDryRunOption) ? "dry-run" : "fix";
}

// One practice's code: 1 when it failed; for check, 4 when damage was found
// (whether or not it stopped the run), else 3 when orphans were found.
int ExitCode(const RunRecord& record, const CommandKind& kind)
{
    if (kind.isCheck && record.damage) return kExitDamageFound;
    if (record.Failed()) return kExitError;
    return kind.isCheck && record.Found() > 0 ? kExitOrphansFound : kExitDone;
}

// The worst code of all practices: damage, then an error, then orphans.
int ExitCode(const std::vector<RunRecord>& records, const CommandKind& kind)
{
    const int worstFirst[] = {kExitDamageFound, kExitError, kExitOrphansFound};
    for (int code : worstFirst)
        for (const RunRecord& record : records)
            if (ExitCode(record, kind) == code) return code;
    return kExitDone;
}

std::string PracticeHeading(const PracticeToRun& practice) { return "Practice '" + ShownValue(practice.name) + "':"; }

std::string FailedSummary(const std::vector<RunRecord>& records, const std::string& program)
{
    std::vector<std::string> names;
    for (const RunRecord& record : records)
        if (record.Failed()) names.push_back(std::string("'").append(ShownValue(record.practiceName)).append("'"));
    return program + ": " + std::to_string(names.size()) + " of " + std::to_string(records.size()) +
           " practices failed: " + EnglishList(names) + ".";
}

int RunRepairCommand(const CommandKind& kind, const CommandSyntax& syntax, const Arguments& arguments,
                     std::ostream& out, std::ostream& notes)
{
    CheckPracticeChoice(arguments);
    const bool every = arguments.Flag(kEveryPracticeOption);
    Output output{out, notes, arguments.Flag(kJsonOption)};
    const std::vector<PracticeToRun> practices = ChosenPractices(arguments);

    std::vector<RunRecord> records;
    for (const PracticeToRun& practice : practices) {
        if (every && !output.json) out << PracticeHeading(practice) << std::endl;
        records.push_back(RunPractice(practice, arguments, kind, output));
        const std::string heading = every ? PracticeHeading(practice) + " " : "";
        out.flush();
        if (records.back().Failed()) notes << heading << records.back().error << std::endl;
        for (const std::string& note : records.back().damageNotes) notes << heading << note << std::endl;
    }
    const std::string mode = ModeWord(kind, arguments);
    if (output.json && every) PrintEveryPracticeJson(records, mode, out);
    if (output.json && !every) PrintRunJson(records.front(), mode, out);

    // The check of the whole file is work enough without a search.
    if (TickedSteps(arguments).empty() && !arguments.Flag(kFullOption))
        notes << NoStepNote(ProgramName(syntax)) << std::endl;
    const int code = ExitCode(records, kind);
    if (every && code == kExitError) notes << FailedSummary(records, ProgramName(syntax)) << std::endl;
    return code;
}

}  // namespace

const CommandSyntax& FixSyntax()
{
    static const CommandSyntax syntax =
        RepairSyntax(kFix, "repairs a practice: the window's Fix",
                     "Picks a practice as the window does, runs the chosen searches in their fixed\n"
                     "order (cases, charts, procedure codes, claims, insurance carriers, providers),\n"
                     "prints each count line and then \"Process Completed.\". On a terminal, how far\n"
                     "each step has come shows on standard error meanwhile. A run that changes the\n"
                     "practice, and one that fails, leaves an entry in the system log (journalctl\n"
                     "-t tolvane; on Windows, the Application event log). Before anything is\n"
                     "committed, the structure of the practice's file is checked: damage in what\n"
                     "the run reads or writes stops it with nothing changed and exits 1.");
    return syntax;
}

const CommandSyntax& CheckSyntax()
{
    static const CommandSyntax syntax =
        RepairSyntax(kCheck, "finds orphans and changes nothing, for monitoring",
                     "Runs the chosen searches as fix --dry-run does and prints the same lines.\n"
                     "Checks the structure of the practice's file as fix does before it writes:\n"
                     "damage there is reported and exits 4 (the practice needs more than Tolvane\n"
                     "can give: restore it from a backup, or have the practice-management\n"
                     "system's own tools rebuild it). On a server, an identity sequence behind\n"
                     "its column (after a crash or a restore) is reported the same way; a fix of\n"
                     "the cases or claims step mends it. Exits 0 when nothing would be inserted,\n"
                     "3 when orphans were found, 4 when damage was found, 1 on an error; with\n"
                     "--every-practice the worst of the practices' codes (4, then 1, then 3):\n"
                     "what a nightly job or a monitoring system calls.");
    return syntax;
}

int RunFixCommand(const Arguments& arguments, std::ostream& out, std::ostream& notes)
{
    return RunRepairCommand(kFix, FixSyntax(), arguments, out, notes);
}

int RunCheckCommand(const Arguments& arguments, std::ostream& out, std::ostream& notes)
{
    return RunRepairCommand(kCheck, CheckSyntax(), arguments, out, notes);
}
