// What one repair run of one practice did, kept for the system log and for
// tolvane-cli's machine-readable output: the practice, the copy made of it
// first, each step that ended with its count, the placeholders when the
// front end lists them, each time the server kept the run waiting, how long
// the run took and the error that ended it, if any.
#pragma once

#include "db/PracticeLocation.h"
#include "repair/RepairFrontEnd.h"

#include <optional>
#include <string>
#include <vector>

class RepairRun;

struct StepRecord {
    RepairStep step;
    bool ran = false;                       // its option was ticked
    int count = 0;                          // the rows it counted, as its count line says
    bool committed = false;                 // it ran and committed (never in a dry run)
    std::vector<Placeholder> placeholders;  // only when the front end lists them
};

// A time the server kept the run waiting ServerWaitShownSeconds or more
// (RepairFrontEnd::WaitingForServer).
struct ServerWaitRecord {
    int seconds = 0;        // how long it was silent
    bool answered = false;  // it was heard again; not when the run ended waiting
};

struct RunRecord {
    std::string practiceName;    // as the practice list names it; empty when chosen by its dictionary
    std::string dictionaryPath;  // the file the run opened, or the path given; empty when none was found
    // The data path as the practice list holds it, of a practice whose
    // dictionary was not found there; empty otherwise.
    std::string missingDataPath;
    RepairMode mode = RepairMode::Commit;
    // Whether the steps carry their placeholders (set by the caller; the front
    // end must list them too, or the run builds none).
    bool listsPlaceholders = false;
    std::vector<StepRecord> steps;              // the steps that ended, in the order of the run
    std::vector<ServerWaitRecord> serverWaits;  // in the order of the run
    // Whether a copy of the practice was asked for (set by the caller), and
    // the verified copy made before the first step; empty when none was made.
    bool copyAsked = false;
    std::string copyPath;
    std::string error;  // the text of the error that ended the run; empty when it completed
    double seconds = 0;
    // The damage the structure check found: the damage that stopped the run
    // (its error says so), or else the first the run went on beside.
    std::optional<DbDamage> damage;
    std::vector<std::string> damageNotes;  // the texts of the damage the run went on beside
    std::optional<double> checkSeconds;    // how long the structure check took, when it ran to its end
    bool checkedThoroughly = false;

    bool Failed() const { return !error.empty(); }
    // The rows counted by every step: orphans found (in a dry run) or repaired.
    long long Found() const;
    // Whether the practice was changed: a step committed with a count.
    bool Changed() const;
};

// Where the record's practice is, in words: as LocatePractice tells of its
// dictionary, or the data path where its dictionary was looked for in vain.
PracticeLocation LocationOf(const RunRecord& record);

// Runs the repair run with `frontEnd`, recording into `record` (whose
// practice and mode are set by the caller) what each step did and how long
// the run took. An error that ends the run is recorded (record.error), then
// raised again.
void RunAndRecord(RepairRun& run, RepairFrontEnd& frontEnd, RunRecord& record);

// The record of a repair in one line of words, for the system log: the
// practice, the copy made first, each step that ran with its count,
// committed or rolled back, the server's waits, and the error. What came
// from a file, a database or the system is escaped as a value in a message
// is (ShownText), so that it cannot reach a reader of the log as a control
// character.
std::string RecordText(const RunRecord& record, const std::string& place, const std::string& user);
