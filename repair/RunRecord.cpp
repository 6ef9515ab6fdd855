#include "repair/RunRecord.h"

#include "db/PrintableText.h"
#include "repair/DamagedPractice.h"
#include "repair/ErrorText.h"
#include "repair/ForwardingFrontEnd.h"
#include "repair/RepairRun.h"
#include "repair/StepNames.h"

#include <chrono>
#include <exception>

namespace {

// Between the run and the front end: passes everything on and records each
// step's outcome and, when the record is to list them, its placeholders.
class RecordingFrontEnd : public ForwardingFrontEnd {
public:
    RecordingFrontEnd(RepairFrontEnd& inner, RunRecord& record) : ForwardingFrontEnd(inner), FRecord(record) {}

    void PlaceholderInserted(const Placeholder& placeholder) override
    {
        if (FRecord.listsPlaceholders) FPlaceholders.push_back(placeholder);
        Inner().PlaceholderInserted(placeholder);
    }
    void StepEnded(const StepOutcome& outcome) override
    {
        const bool committed = outcome.ran && FRecord.mode == RepairMode::Commit;
        FRecord.steps.push_back({outcome.step, outcome.ran, outcome.count, committed, std::move(FPlaceholders)});
        FPlaceholders.clear();
        Inner().StepEnded(outcome);
    }
    void StructureChecked(const StructureOutcome& outcome) override
    {
        FRecord.checkSeconds = outcome.seconds;
        FRecord.checkedThoroughly = outcome.thorough;
        for (const NotedDamage& noted : outcome.elsewhere) {
            if (!FRecord.damage) FRecord.damage = noted.damage;
            FRecord.damageNotes.push_back(noted.message);
        }
        Inner().StructureChecked(outcome);
    }

private:
    RunRecord& FRecord;
    std::vector<Placeholder> FPlaceholders;  // of the step under way
};

}  // namespace

long long RunRecord::Found() const
{
    long long found = 0;
    for (const StepRecord& step : steps) found += step.count;
    return found;
}

bool RunRecord::Changed() const
{
    for (const StepRecord& step : steps)
        if (step.committed && step.count > 0) return true;
    return false;
}

void RunAndRecord(RepairRun& run, RepairFrontEnd& frontEnd, RunRecord& record)
{
    const auto started = std::chrono::steady_clock::now();
    RecordingFrontEnd recording(frontEnd, record);
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
    try {
        run.Execute(recording, record.mode);
    } catch (const std::exception& error) {
        if (const auto* damaged = dynamic_cast<const DamagedPracticeError*>(&error)) record.damage = damaged->damage();
        record.error = WithFullStop(error.what());
        record.seconds = elapsed();
        throw;
    }
    record.seconds = elapsed();
}

std::string RecordText(const RunRecord& record, const std::string& place, const std::string& user)
{
    std::string text = record.mode == RepairMode::DryRun ? "dry run of " : "repair of ";
    text += record.practiceName.empty() ? "the practice" : "practice '" + EscapedField(record.practiceName) + "'";
    text += " at " + EscapedField(place) + " by " + EscapedField(user) + ":";
    bool anyRan = false;
    for (const StepRecord& step : record.steps) {
        if (!step.ran) continue;
        text += std::string(anyRan ? ", " : " ") + StepKey(step.step) + " " + std::to_string(step.count) +
                (step.committed ? " committed" : " rolled back");
        anyRan = true;
    }
    if (!anyRan) text += " no step ran";
    // The step a run fails in is rolled back, as every step is all or nothing.
    if (record.Failed()) text += "; failed: " + EscapedField(record.error);
    for (const std::string& note : record.damageNotes) text += "; " + EscapedField(note);
    return text;
}
