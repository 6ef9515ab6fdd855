#include "app/cli/MetricsReport.h"

#include "repair/StepNames.h"

#include <QSaveFile>
#include <QString>

#include <charconv>
#include <stdexcept>

namespace {

struct Family {
    const char* name;
    const char* help;
};
const Family kOrphans = {"tolvane_check_orphans", "Orphans the last check found, per practice and step."};
const Family kDamaged = {"tolvane_check_damaged",
                         "Whether the last check found the practice's file damaged (1) or not (0)."};
const Family kSuccess = {"tolvane_check_success",
                         "Whether the last check of the practice gave its answer (1) or could not run (0)."};
const Family kDuration = {"tolvane_check_duration_seconds", "How long the last check took, in seconds."};
const Family kLastRun = {"tolvane_check_last_run_timestamp_seconds",
                         "When the last check ended, in seconds since 1970-01-01 UTC."};

std::string Header(const Family& family)
{
    return std::string("# HELP ") + family.name + " " + family.help + "\n# TYPE " + family.name + " gauge\n";
}

// A label value as the format writes it: backslash, double quote and line
// feed escaped.
std::string LabelValue(const std::string& value)
{
    std::string escaped;
    for (char c : value) escaped += c == '\\' ? "\\\\" : c == '"' ? "\\\"" : c == '\n' ? "\\n" : std::string(1, c);
    return "\"" + escaped + "\"";
}

std::string PracticeLabel(const RunRecord& record)
{
    return "practice=" + LabelValue(record.practiceName.empty() ? record.dictionaryPath : record.practiceName);
}

// With a point whatever the locale, as the format reads it.
std::string Number(double value)
{
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3).ptr;
    return std::string(text, end);
}

// The check gave its answer: it ran to its end, or found the file damaged.
bool Answered(const RunRecord& record) { return !record.Failed() || record.damage.has_value(); }

std::string PracticeFamilies(const std::vector<RunRecord>& records)
{
    std::string text = Header(kOrphans);
    for (const RunRecord& record : records)
        for (const StepRecord& step : record.steps)
            if (step.ran)
                text += std::string(kOrphans.name) + "{" + PracticeLabel(record) + ",step=\"" + StepKey(step.step) +
                        "\"} " + std::to_string(step.count) + "\n";
    text += Header(kDamaged);
    for (const RunRecord& record : records)
        text += std::string(kDamaged.name) + "{" + PracticeLabel(record) + "} " + (record.damage ? "1" : "0") + "\n";
    text += Header(kSuccess);
    for (const RunRecord& record : records)
        text += std::string(kSuccess.name) + "{" + PracticeLabel(record) + "} " + (Answered(record) ? "1" : "0") + "\n";
    return text;
}

}  // namespace

std::string MetricsText(const std::vector<RunRecord>& records, double seconds, double endedAt)
{
    return PracticeFamilies(records) + Header(kDuration) + kDuration.name + " " + Number(seconds) + "\n" +
           Header(kLastRun) + kLastRun.name + " " + Number(endedAt) + "\n";
}

void ReplaceMetricsFile(const std::string& path, const std::string& text)
{
    // QSaveFile writes beside the file under a temporary name, flushes it to
    // the disk, and renames it over the file only when all was written.
    QSaveFile file(QString::fromStdString(path));
    const bool written =
        file.open(QIODevice::WriteOnly) &&
        file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) && file.commit();
    if (!written)
        throw std::runtime_error("The metrics file " + path + " could not be written (" +
                                 file.errorString().toStdString() + "); it is as it was.");
}
