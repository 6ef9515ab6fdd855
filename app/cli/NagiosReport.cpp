/*
 * Turns the records of a check into a plugin's text and state. StateOf sorts each record into one
 * of the four states, and the wording, the tallies and the overall state all go through it, so
 * they cannot disagree about a practice. One practice gives a single status line; a list gives a
 * summary line with the data of all practices, followed by a line for each. Free text passes
 * through PlainText before it is printed, which keeps the line structure and the data separator
 * intact.
 */
#include "app/cli/NagiosReport.h"

#include "repair/StepNames.h"

namespace {

const char* const kServiceName = "TOLVANE";

const char* StateWord(PluginState state)
{
    switch (state) {
    case PluginState::Ok: return "OK";
    case PluginState::Warning: return "WARNING";
    case PluginState::Critical: return "CRITICAL";
    case PluginState::Unknown: return "UNKNOWN";
    }
    return "";
}

// The worst first: damage, then a check that could not run, then orphans.
int Severity(PluginState state)
{
    // This ranking differs from the exit codes, where UNKNOWN is 3 and CRITICAL 2. With one
    // damaged and one unchecked practice, the larger enum value would report UNKNOWN; by this rank
    // CRITICAL wins.
    switch (state) {
    case PluginState::Ok: return 0;
    case PluginState::Warning: return 1;
    case PluginState::Unknown: return 2;
    case PluginState::Critical: return 3;
    }
    return 0;
}

// The order of the tests matters: a damaged record may also count as failed and must stay
// CRITICAL, and a run that failed after counting some orphans must be UNKNOWN, since its count may
// be incomplete.
PluginState StateOf(const RunRecord& record)
{
    if (record.damage) return PluginState::Critical;
    if (record.Failed()) return PluginState::Unknown;
    return record.Found() > 0 ? PluginState::Warning : PluginState::Ok;
}

// Text from a practice list, a path or an error on one line that a reader of
// the output cannot mistake for its performance data.
std::string PlainText(const std::string& text)
{
    std::string plain;
    // The cast is needed where char is signed: bytes of UTF-8 text from 0x80 up would be negative
    // there, compare below 0x20 and turn into spaces.
    for (char c : text) plain += c == '|' ? '/' : static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    return plain;
}

// A label of the performance data: quoted when it holds a space, a quote
// doubled, and no '=' (which would end the label).
std::string PerfLabel(const std::string& label)
{
    std::string quoted;
    // For example, O'Neil=A becomes O''Neil_A and, as it now holds a quote, is returned as
    // 'O''Neil_A'. A plain "cases" comes back unquoted.
    for (char c : PlainText(label)) quoted += c == '\'' ? "''" : c == '=' ? "_" : std::string(1, c);
    return quoted.find_first_of(" '") == std::string::npos ? quoted : "'" + quoted + "'";
}

std::string PracticeWords(const RunRecord& record)
{
    return PlainText(record.practiceName.empty() ? record.dictionaryPath : record.practiceName);
}

std::string Counted(long long count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// e.g. "5 orphans found in Main Street: 3 cases, 2 claims"
std::string FindingWords(const RunRecord& record)
{
    const std::string practice = PracticeWords(record);
    switch (StateOf(record)) {
    case PluginState::Critical: return practice + " is damaged: " + PlainText(record.error);
    case PluginState::Unknown: return practice + " could not be checked: " + PlainText(record.error);
    case PluginState::Ok: return "no orphans found in " + practice;
    case PluginState::Warning: break;
    }
    // Only orphans are left to word here. Steps that did not run or found nothing are left out, so
    // the list names just the steps that make up the total.
    std::string counts;
    for (const StepRecord& step : record.steps)
        if (step.ran && step.count > 0)
            counts += (counts.empty() ? "" : ", ") + std::to_string(step.count) + " " + StepWords(step.step);
    return Counted(record.Found(), "orphan", "orphans") + " found in " + practice + ": " + counts;
}

// "cases=3;1;;0 claims=2;1;;0", each label after `prefix`.
std::string PerfData(const RunRecord& record, const std::string& prefix)
{
    // Unlike the wording above, a step that ran and found nothing keeps its value, as in
    // "claims=0;1;;0", so its series has no gap. Prefix and key go through PerfLabel together,
    // because the quotes must enclose the whole label.
    std::string data;
    for (const StepRecord& step : record.steps)
        if (step.ran)
            data += (data.empty() ? "" : " ") + PerfLabel(prefix + StepKey(step.step)) + "=" +
                    std::to_string(step.count) + ";1;;0";
    return data;
}

std::string StatusLine(PluginState state, const std::string& words, const std::string& perfData)
{
    std::string line = std::string(kServiceName) + " " + StateWord(state) + " - " + words;
    if (!perfData.empty()) line += " | " + perfData;
    return line + "\n";
}

// e.g. "2 practices checked: 1 with orphans, 0 damaged, 0 not checked"
std::string SummaryWords(const std::vector<RunRecord>& records)
{
    int withOrphans = 0, damaged = 0, unchecked = 0;
    // Each comparison adds 1 or 0. Practices that are OK appear only in the total: one OK, one
    // with orphans and one damaged give "3 practices checked: 1 with orphans, 1 damaged, 0 not
    // checked".
    for (const RunRecord& record : records) {
        const PluginState state = StateOf(record);
        withOrphans += state == PluginState::Warning;
        damaged += state == PluginState::Critical;
        unchecked += state == PluginState::Unknown;
    }
    return Counted(static_cast<long long>(records.size()), "practice", "practices") +
           " checked: " + std::to_string(withOrphans) + " with orphans, " + std::to_string(damaged) + " damaged, " +
           std::to_string(unchecked) + " not checked";
}

}  // namespace

PluginReport NagiosReport(const std::vector<RunRecord>& records, bool every)
{
    PluginReport report;
    for (const RunRecord& record : records)
        if (Severity(StateOf(record)) > Severity(report.state)) report.state = StateOf(record);
    // A practice list holding a single practice still takes the longer form below, so its data
    // labels keep the practice's name and do not change when a second practice joins the list.
    if (!every && records.size() == 1) {
        report.text = StatusLine(report.state, FindingWords(records.front()), PerfData(records.front(), ""));
        return report;
    }
    std::string perfData, practiceLines;
    for (const RunRecord& record : records) {
        const std::string data = PerfData(record, PracticeWords(record) + " ");
        // The space is added only between two non-empty parts, so a practice with no step that ran
        // leaves no stray blank in the data.
        perfData += (perfData.empty() || data.empty() ? "" : " ") + data;
        practiceLines += std::string(StateWord(StateOf(record))) + " - " + FindingWords(record) + "\n";
    }
    report.text = StatusLine(report.state, SummaryWords(records), perfData) + practiceLines;
    return report;
}

// A line feed in the error becomes a space, which keeps the answer to one line; with no data the
// bar is left out.
PluginReport UnknownReport(const std::string& error)
{
    return {PluginState::Unknown, StatusLine(PluginState::Unknown, PlainText(error), "")};
}
