#include "app/cli/FixCommand.h"

#include "app/cli/ConsoleFrontEnd.h"
#include "app/cli/JsonReport.h"
#include "app/cli/MetricsReport.h"
#include "app/cli/NagiosReport.h"
#include "app/cli/PasswordOption.h"
#include "app/cli/PracticeChoice.h"
#include "app/cli/ProgressLine.h"
#include "app/cli/Terminal.h"
#include "cmdline/ProgramAnswers.h"
#include "cmdline/UsageError.h"
#include "db/ErrorText.h"
#include "db/TDbConnection.h"
#include "practice/RepairLog.h"
#include "repair/RepairRun.h"
#include "repair/RepairTexts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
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
const char* const kBackupOption = "--backup";
const char* const kFullOption = "--full";
const char* const kNagiosOption = "--nagios";
const char* const kMetricsOption = "--metrics";

// What tells fix from check.
struct CommandKind {
    bool isCheck;
    const char* name;  // "fix" or "check"
};
const CommandKind kFix = {false, "fix"};
const CommandKind kCheck = {true, "check"};

// The options of check for a monitoring system, in the help after --json.
const OptionSyntax kMonitoringOptions[] = {
    {kNagiosOption, "",
     "prints, instead of the lines, a monitoring plugin's\n"
     "status line with performance data, and exits 0 OK,\n"
     "1 WARNING (orphans), 2 CRITICAL (damage), 3 UNKNOWN\n"
     "(the check could not run): for Nagios or Icinga"},
    {kMetricsOption, "FILE",
     "also writes the results to FILE in the Prometheus\n"
     "text format, replacing it whole: for a node\n"
     "exporter's textfile collector (FILE ends in .prom)"},
};

std::vector<OptionSyntax> RepairOptions(const CommandKind& kind)
{
    std::vector<OptionSyntax> options = PracticeChoiceOptions();
    for (const StepOption& step : kStepOptions) options.push_back({step.option, "", step.description});
    options.push_back({kAllOption, "", "every search above"});
    if (!kind.isCheck) {
        options.push_back({kDryRunOption, "", "shows what would be done and changes nothing"});
        options.push_back({kBackupOption, "DIR",
                           "first copies the practice into a new folder in DIR\n"
                           "and verifies the copy; the run does not begin when\n"
                           "the copy cannot be made (local practices only)"});
    }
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
    if (kind.isCheck) options.insert(options.end(), std::begin(kMonitoringOptions), std::end(kMonitoringOptions));
    options.push_back({kQuietOption, "", "shows no progress on a terminal"});
    options.push_back(PasswordFileOption());
    return options;
}

CommandSyntax RepairSyntax(const CommandKind& kind, std::string summary, std::string description)
{
    const std::string invocation = std::string("tolvane-cli ") + kind.name;
    std::vector<std::string> arguments = {"[--root DIR] (--practice NAME | --dictionary PATH |", " --every-practice)",
                                          "[--cases] [--charts] [--procedures] [--claims]",
                                          "[--insurance] [--providers] [--all]"};
    if (kind.isCheck)
        arguments.insert(arguments.end(), {"[--full] [--list] [--json | --nagios] [--metrics FILE]",
                                           "[--quiet] [--password-file FILE]"});
    else
        arguments.insert(arguments.end(),
                         {"[--dry-run | --backup DIR] [--list] [--json]", "[--quiet] [--password-file FILE]"});
    return {
        {{invocation, std::move(arguments)}},
        std::move(summary),
        std::move(description),
        RepairOptions(kind),
    };
}

// --backup copies a practice before a fix changes it; a dry run changes nothing.
void CheckBackupChoice(const Arguments& arguments)
{
    if (arguments.Value(kBackupOption) && arguments.Flag(kDryRunOption))
        throw UsageError("--backup goes with a fix that changes the practice, not with --dry-run");
}

// --json and --nagios each take the place of the lines.
void CheckReportChoice(const Arguments& arguments)
{
    if (arguments.Flag(kJsonOption) && arguments.Flag(kNagiosOption))
        throw UsageError("--json and --nagios each replace the lines; choose one");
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

// How the run's lines are shown: on `out`, or nowhere when the JSON document
// takes their place (a stream without a buffer discards what it is given).
struct Output {
    std::ostream& out;
    std::ostream& notes;
    bool json;
    bool nagios;
    std::ostream discarded{nullptr};
    std::string logLost{};  // why a run's entry could not be left in the system log (the first such reason)
    bool LinesShown() const { return !json && !nagios; }
    std::ostream& Lines() { return LinesShown() ? out : discarded; }
};

// Leaves the run's entry in the system log, noting why when it could not.
void LogRun(const RunRecord& record, Output& output)
{
    const std::string lost = LogRepairRun(record);
    if (output.logLost.empty()) output.logLost = lost;
}

// Where there was no system log to reach, says so once for the whole run:
// its output is then the only record of what it did.
void TellLostLog(const Output& output, const std::string& program)
{
    if (output.logLost.empty()) return;
    output.notes << program << ": the system log cannot be reached (" << output.logLost
                 << "), so this run leaves no entry there; keep this output as its record." << std::endl;
}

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
    record.copyAsked = arguments.Value(kBackupOption).has_value();
    try {
        TDbConnection datapath("datapath");
        if (record.mode == RepairMode::DryRun) datapath.SetAccess(DbAccess::Rehearse);  // reading rights suffice
        OpenedPractice opened;
        try {
            OpenChosenPractice(datapath, practice, arguments, opened);
        } catch (const std::exception&) {
            record.dictionaryPath = opened.dictionaryPath;
            record.missingDataPath = opened.missingDataPath;
            throw;
        }
        record.dictionaryPath = opened.dictionaryPath;

        // Progress only on a terminal: never in a file, a pipe or a log.
        std::optional<ProgressLine> progress;
        if (!arguments.Flag(kQuietOption) && IsTerminal(stderr)) progress.emplace(output.notes, output.out);
        ConsoleFrontEnd frontEnd(TickedSteps(arguments), arguments.Flag(kListOption),
                                 kind.isCheck ? CountWording::Found : CountWording::Corrected, output.Lines(),
                                 progress ? &*progress : nullptr);
        if (const auto folder = arguments.Value(kBackupOption)) frontEnd.SetCopyFolder(*folder);
        RepairRun run(datapath);
        if (arguments.Flag(kFullOption)) run.SetStructureCheck(DbCheckDepth::Thorough);
        RunAndRecord(run, frontEnd, record);
        if (record.checkedThoroughly) output.Lines() << ThoroughCheckLine(*record.checkSeconds) << std::endl;
        output.Lines() << kProcessCompleted << std::endl;
    } catch (const std::exception& error) {
        if (record.error.empty()) record.error = WithFullStop(error.what());
    }
    LogRun(record, output);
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

std::string FailedPracticesLine(const std::vector<RunRecord>& records, const std::string& program)
{
    std::vector<std::string> names;
    for (const RunRecord& record : records)
        if (record.Failed()) names.push_back(record.practiceName);
    return FailedSummary(names, records.size(), program);
}

// A practice list that cannot be read ends the run; with --json, its document
// still comes, with no practice and the error.
int ReportUnreadList(const std::string& error, const std::string& mode, Output& output)
{
    output.notes << error << std::endl;
    PrintEveryPracticeJson({}, mode, error, output.out);
    return kExitError;
}

// Writes the --metrics file when it was asked for; why it could not be
// written (told on `notes`), or empty.
std::string WriteMetrics(const Arguments& arguments, const std::vector<RunRecord>& records, double seconds,
                         std::ostream& notes)
{
    const auto path = arguments.Value(kMetricsOption);
    if (!path) return "";
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    try {
        ReplaceMetricsFile(*path, MetricsText(records, seconds, std::chrono::duration<double>(now).count()));
        return "";
    } catch (const std::exception& error) {
        notes << error.what() << std::endl;
        return error.what();
    }
}

// A metrics file not written makes an answer that would not alarm an error.
int WithMetricsError(int code, const std::string& metricsError)
{
    if (metricsError.empty() || code == kExitDamageFound) return code;
    return kExitError;
}

// Runs every chosen practice, telling each one's error and damage on `notes`.
std::vector<RunRecord> RunPractices(const std::vector<PracticeToRun>& practices, const Arguments& arguments,
                                    const CommandKind& kind, Output& output)
{
    const bool every = arguments.Flag(kEveryPracticeOption);
    std::vector<RunRecord> records;
    for (const PracticeToRun& practice : practices) {
        if (every && output.LinesShown()) output.out << PracticeHeading(practice.name) << std::endl;
        records.push_back(RunPractice(practice, arguments, kind, output));
        const std::string heading = every ? PracticeHeading(practice.name) + " " : "";
        output.out.flush();
        if (records.back().Failed()) output.notes << heading << records.back().error << std::endl;
        for (const std::string& note : records.back().damageNotes) output.notes << heading << note << std::endl;
    }
    return records;
}

int RunRepairCommand(const CommandKind& kind, const CommandSyntax& syntax, const Arguments& arguments,
                     std::ostream& out, std::ostream& notes)
{
    CheckPracticeChoice(arguments);
    CheckBackupChoice(arguments);
    CheckReportChoice(arguments);
    const auto started = std::chrono::steady_clock::now();
    const bool every = arguments.Flag(kEveryPracticeOption);
    Output output{out, notes, arguments.Flag(kJsonOption), arguments.Flag(kNagiosOption)};
    const std::string mode = ModeWord(kind, arguments);
    std::vector<PracticeToRun> practices;
    try {
        practices = ChosenPractices(arguments);
    } catch (const std::exception& error) {
        if (!output.json) throw;
        return ReportUnreadList(WithFullStop(error.what()), mode, output);
    }

    const std::vector<RunRecord> records = RunPractices(practices, arguments, kind, output);
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
    const std::string metricsError = WriteMetrics(arguments, records, seconds.count(), notes);
    if (output.json && every) PrintEveryPracticeJson(records, mode, "", out);
    if (output.json && !every) PrintRunJson(records.front(), mode, out);

    // The check of the whole file is work enough without a search.
    if (TickedSteps(arguments).empty() && !arguments.Flag(kFullOption))
        notes << NoStepNote(ProgramName(syntax)) << std::endl;
    const int code = WithMetricsError(ExitCode(records, kind), metricsError);
    if (every && code == kExitError) notes << FailedPracticesLine(records, ProgramName(syntax)) << std::endl;
    TellLostLog(output, ProgramName(syntax));
    if (!output.nagios) return code;
    PluginReport report = NagiosReport(records, every);
    if (!metricsError.empty() && report.state != PluginState::Critical) report = UnknownReport(metricsError);
    out << report.text;
    return report.ExitCode();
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
                     "practice or copies it, and one that fails, leaves an entry in the system log\n"
                     "(journalctl -t tolvane; on Windows, the Application event log); a dry run\n"
                     "leaves none. Before anything is committed, the structure of the practice's\n"
                     "file is checked: damage in what the run reads or writes stops it with nothing\n"
                     "changed and exits 1.");
    return syntax;
}

const CommandSyntax& CheckSyntax()
{
    static const CommandSyntax syntax =
        RepairSyntax(kCheck, "finds orphans and changes nothing, for monitoring",
                     "Runs the chosen searches as fix --dry-run does and prints the same lines,\n"
                     "each count with \"found\" in place of \"corrected\" (\"2 orphaned claims\n"
                     "found.\"). Checks the structure of the practice's file as fix does before it\n"
                     "writes: damage there is reported and exits 4 (the practice needs more than\n"
                     "Tolvane can give: restore it from a backup, or have the practice-management\n"
                     "system's own tools rebuild it). On a server, an identity sequence behind\n"
                     "its column (after a crash or a restore) is reported the same way; a fix of\n"
                     "the cases or claims step mends it. Exits 0 when nothing would be inserted,\n"
                     "3 when orphans were found, 4 when damage was found, 1 on an error; with\n"
                     "--every-practice the worst of the practices' codes (4, then 1, then 3):\n"
                     "what a nightly job calls. With --nagios, one status line and the codes of\n"
                     "a monitoring plugin instead (0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN).");
    return syntax;
}

int RunFixCommand(const Arguments& arguments, std::ostream& out, std::ostream& notes)
{
    return RunRepairCommand(kFix, FixSyntax(), arguments, out, notes);
}

int RunCheckCommand(const Arguments& arguments, std::ostream& out, std::ostream& notes)
{
    if (!arguments.Flag(kNagiosOption)) return RunRepairCommand(kCheck, CheckSyntax(), arguments, out, notes);
    // A monitoring system reads a check that could not run from its status line.
    try {
        return RunRepairCommand(kCheck, CheckSyntax(), arguments, out, notes);
    } catch (const std::exception& error) {
        notes << error.what() << std::endl;
        const PluginReport report = UnknownReport(WithFullStop(error.what()));
        out << report.text;
        return report.ExitCode();
    }
}

std::optional<int> AnswerCheckUsageError(const std::vector<std::string>& words, const std::string& error,
                                         std::ostream& out)
{
    if (std::find(words.begin(), words.end(), kNagiosOption) == words.end()) return std::nullopt;
    const PluginReport report = UnknownReport(WithFullStop(error));
    out << report.text;
    return report.ExitCode();
}
