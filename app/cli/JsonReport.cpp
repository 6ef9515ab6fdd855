/*
 * Builds the JSON document of a run from its records: small helpers each turn one nested part into
 * a value, RunJson joins them into the object of one practice, and Print writes the finished
 * document indented and flushes it. A single run is printed as that object alone; a run over every
 * practice puts the same objects in an array and adds tallies beside it. The functions keep no
 * state between calls, and the records are only read.
 */
#include "app/cli/JsonReport.h"

#include "repair/StepNames.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace {

QString Text(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A default QJsonValue is null, so an empty text reaches the reader as null and not as "".
QJsonValue TextOrNull(const std::string& text) { return text.empty() ? QJsonValue() : QJsonValue(Text(text)); }

QJsonArray PlaceholdersJson(const std::vector<Placeholder>& placeholders)
{
    QJsonArray array;
    for (const Placeholder& placeholder : placeholders) {
        QJsonArray keys;
        for (const std::string& key : placeholder.keys) keys.append(Text(key));
        array.append(QJsonObject{{"table", Text(placeholder.table)}, {"keys", keys}});
    }
    return array;
}

QJsonArray ServerWaitsJson(const std::vector<ServerWaitRecord>& waits)
{
    QJsonArray array;
    for (const ServerWaitRecord& wait : waits)
        array.append(QJsonObject{{"seconds", wait.seconds}, {"answered", wait.answered}});
    return array;
}

// Without `withPlaceholders` the key is absent altogether; with it, a step that has none still
// gets an empty array, so a reader can tell "not asked for" from "none".
QJsonObject StepJson(const StepRecord& step, bool withPlaceholders)
{
    QJsonObject object{
        {"step", StepKey(step.step)},
        {"ticked", step.ran},
        {"count", step.count},
        {"committed", step.committed},
    };
    if (withPlaceholders) object.insert("placeholders", PlaceholdersJson(step.placeholders));
    return object;
}

const char* PartWord(DbDamagedPart part)
{
    switch (part) {
    case DbDamagedPart::Table: return "table";
    case DbDamagedPart::Index: return "index";
    case DbDamagedPart::Header: return "header";
    case DbDamagedPart::Schema: return "schema";
    case DbDamagedPart::FreePages: return "free pages";
    case DbDamagedPart::File: return "file";
    case DbDamagedPart::Sequence: return "sequence";
    }
    // Reached only by a value outside the enumerators; leaving out a default label lets the
    // compiler warn when a new part has no word here.
    return "";
}

QJsonValue DamageJson(const std::optional<DbDamage>& damage)
{
    if (!damage) return QJsonValue();
    QJsonArray findings;
    for (const std::string& finding : damage->findings) findings.append(Text(finding));
    return QJsonObject{
        {"part", PartWord(damage->part)},
        {"table", TextOrNull(damage->table)},
        {"index", TextOrNull(damage->index)},
        {"column", TextOrNull(damage->column)},
        {"findings", findings},
    };
}

// The test is whether a time was recorded, not its size: a check that took 0 seconds still gives
// an object, and only an absent time gives null.
QJsonValue StructureCheckJson(const RunRecord& record)
{
    if (!record.checkSeconds) return QJsonValue();
    return QJsonObject{{"thorough", record.checkedThoroughly}, {"seconds", *record.checkSeconds}};
}

QJsonObject RunJson(const RunRecord& record, const std::string& modeWord)
{
    const PracticeLocation location = LocationOf(record);
    QJsonArray steps;
    for (const StepRecord& step : record.steps) steps.append(StepJson(step, record.listsPlaceholders));
    // QJsonObject sorts its keys by name, so the order of this list does not show in the output.
    QJsonObject run{
        {"practice", TextOrNull(record.practiceName)},
        {"dictionary", TextOrNull(record.dictionaryPath)},
        {"engine", Text(location.engine)},
        {"location", Text(location.place)},
        {"mode", Text(modeWord)},
        {"steps", steps},
        {"serverWaits", ServerWaitsJson(record.serverWaits)},
        {"found", static_cast<qint64>(record.Found())},
        {"seconds", record.seconds},
        {"error", TextOrNull(record.error)},
        {"damage", DamageJson(record.damage)},
        {"structureCheck", StructureCheckJson(record)},
    };
    // Three outcomes: no key when no copy was asked for, null when one was asked for but has no
    // path, otherwise the path.
    if (record.copyAsked) run.insert("backup", TextOrNull(record.copyPath));
    return run;
}

void Print(const QJsonObject& object, std::ostream& out)
{
    out << QJsonDocument(object).toJson(QJsonDocument::Indented).toStdString() << std::flush;
}

}  // namespace

void PrintRunJson(const RunRecord& record, const std::string& modeWord, std::ostream& out)
{
    Print(RunJson(record, modeWord), out);
}

void PrintEveryPracticeJson(const std::vector<RunRecord>& records, const std::string& modeWord,
                            const std::string& listError, std::ostream& out)
{
    QJsonArray practices;
    int failed = 0;
    int withOrphans = 0;
    int damaged = 0;
    // The tallies are tested independently, so one record can count in several: a failed run with
    // damage and orphans adds 1 to each of the three.
    for (const RunRecord& record : records) {
        practices.append(RunJson(record, modeWord));
        failed += record.Failed() ? 1 : 0;
        withOrphans += record.Found() > 0 ? 1 : 0;
        damaged += record.damage ? 1 : 0;
    }
    Print(QJsonObject{{"practices", practices},
                      {"failed", failed},
                      {"withOrphans", withOrphans},
                      {"damaged", damaged},
                      {"error", TextOrNull(listError)}},
          out);
}
