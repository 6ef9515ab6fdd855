/*
 * Puts a recorder between the run and the front end, so that a RunRecord fills from the same calls
 * the front end receives. RunAndRecord makes that recorder, executes the run and adds the elapsed
 * time and, on failure, the error. The recorder notes each call before passing it on, so an entry
 * stands even if the front end then throws. The remaining functions draw totals, the practice's
 * location and a summary text from the record.
 */
#include "repair/RunRecord.h"

#include "db/ErrorText.h"
#include "db/PrintableText.h"
#include "repair/DamagedPractice.h"
#include "repair/ForwardingFrontEnd.h"
#include "repair/RepairRun.h"
#include "repair/StepNames.h"

#include <chrono>
#include <exception>

namespace {

// Between the run and the front end: passes everything on and records each
// step's outcome, the server's waits and, when the record is to list them,
// the placeholders.
class RecordingFrontEnd : public ForwardingFrontEnd {
public:
    RecordingFrontEnd(RepairFrontEnd& inner, RunRecord& record) : ForwardingFrontEnd(inner), FRecord(record) {}

    void PlaceholderInserted(const Placeholder& placeholder) override
    {
        // Held until StepEnded, which the run calls after the step's placeholders, and which moves
        // them into that step's entry.
        if (FRecord.listsPlaceholders) FPlaceholders.push_back(placeholder);
        Inner().PlaceholderInserted(placeholder);
    }
    void PracticeCopied(const std::string& copyPath) override
    {
        FRecord.copyPath = copyPath;
        Inner().PracticeCopied(copyPath);
    }
    void StepEnded(const StepOutcome& outcome) override
    {
        // A step that ran in a dry run is recorded as not committed, so the record's mode must be
        // set before the run starts.
        const bool committed = outcome.ran && FRecord.mode == RepairMode::Commit;
        FRecord.steps.push_back({outcome.step, outcome.ran, outcome.count, committed, std::move(FPlaceholders)});
        // A moved-from vector has no specified content; clearing it makes the next step start with
        // an empty list.
        FPlaceholders.clear();
        Inner().StepEnded(outcome);
    }
    // A wait told of again and again, with more seconds each time, is one
    // wait; fewer seconds are a new one (the last ended with its link).
    void WaitingForServer(int seconds) override
    {
        std::vector<ServerWaitRecord>& waits = FRecord.serverWaits;
        // Calls with 5, 6, 7 and 0 leave one answered wait of 7 s. Calls with 5, 6 and 5 leave an
        // unanswered 6 s and open a new wait of 5 s.
        const bool waiting = !waits.empty() && !waits.back().answered;
        if (seconds == 0) {
            if (waiting) waits.back().answered = true;
        } else if (waiting && seconds > waits.back().seconds) {
            waits.back().seconds = seconds;
        } else {
            waits.push_back({seconds, false});
        }
        Inner().WaitingForServer(seconds);
    }

    void StructureChecked(const StructureOutcome& outcome) override
    {
        FRecord.checkSeconds = outcome.seconds;
        FRecord.checkedThoroughly = outcome.thorough;
        for (const NotedDamage& noted : outcome.elsewhere) {
            // The first damage is kept, or the one already there, while the message of each is
            // added below.
            if (!FRecord.damage) FRecord.damage = noted.damage;
            FRecord.damageNotes.push_back(noted.message);
        }
        Inner().StructureChecked(outcome);
    }

private:
    RunRecord& FRecord;
    std::vector<Placeholder> FPlaceholders;  // of the step under way
};

// "waited for the server: 7 s, 65 s without an answer"
std::string ServerWaitsText(const std::vector<ServerWaitRecord>& waits)
{
    std::string text = "waited for the server:";
    for (std::size_t at = 0; at < waits.size(); ++at) {
        text += std::string(at == 0 ? " " : ", ") + std::to_string(waits[at].seconds) + " s";
        if (!waits[at].answered) text += " without an answer";
    }
    return text;
}

}  // namespace

long long RunRecord::Found() const
{
    // Counts of steps that were rolled back or rehearsed are included, unlike in Changed.
    long long found = 0;
    for (const StepRecord& step : steps) found += step.count;
    return found;
}

bool RunRecord::Changed() const
{
    // A committed step that counted no rows changes nothing here, and a dry run gives false
    // because none of its steps is recorded as committed.
    for (const StepRecord& step : steps)
        if (step.committed && step.count > 0) return true;
    return false;
}

PracticeLocation LocationOf(const RunRecord& record)
{
    // Without a dictionary path there is nothing to look up, so the missing data path itself
    // serves as a local location.
    if (record.dictionaryPath.empty() && !record.missingDataPath.empty()) return {"local", record.missingDataPath};
    return LocatePractice(record.dictionaryPath);
}

void RunAndRecord(RepairRun& run, RepairFrontEnd& frontEnd, RunRecord& record)
{
    const auto started = std::chrono::steady_clock::now();
    RecordingFrontEnd recording(frontEnd, record);
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
    try {
        run.Execute(recording, record.mode);
    } catch (const std::exception& error) {
        // The damage is copied from the typed error, since the text kept below carries only its
        // message.
        if (const auto* damaged = dynamic_cast<const DamagedPracticeError*>(&error)) record.damage = damaged->damage();
        record.error = WithFullStop(error.what());
        record.seconds = elapsed();
        // Rethrows the same exception with its own type, so the caller still handles the failure
        // after the record is complete.
        throw;
    }
    record.seconds = elapsed();
}

std::string RecordText(const RunRecord& record, const std::string& place, const std::string& user)
{
    std::string text = "repair of ";
    text += record.practiceName.empty() ? "the practice" : "practice '" + ShownText(record.practiceName) + "'";
    text += " at " + ShownText(place) + " by " + ShownText(user) + ":";
    if (!record.copyPath.empty()) text += " copied to " + ShownText(record.copyPath) + " first;";
    bool anyRan = false;
    for (const StepRecord& step : record.steps) {
        if (!step.ran) continue;
        // Steps are listed in recorded order, the first after a space and later ones after a
        // comma; a rehearsed step reads "rolled back".
        text += std::string(anyRan ? ", " : " ") + StepKey(step.step) + " " + std::to_string(step.count) +
                (step.committed ? " committed" : " rolled back");
        anyRan = true;
    }
    if (!anyRan) text += " no step ran";
    if (!record.serverWaits.empty()) text += "; " + ServerWaitsText(record.serverWaits);
    // The step a run fails in is rolled back, as every step is all or nothing.
    if (record.Failed()) text += "; failed: " + ShownText(record.error);
    for (const std::string& note : record.damageNotes) text += "; " + ShownText(note);
    return text;
}
