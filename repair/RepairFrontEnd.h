// What a front end of the repair run (the main window, tolvane-cli) supplies
// and is told: the steps and their options, the status lines, pending events
// between rows, a server that keeps the run waiting, and, for a front end
// that asks for them, the placeholders, how far each pass has come and a
// copy of the practice made first. The passes report through it; only the
// run (RepairRun.h) knows the passes.
#pragma once

#include "db/StructureCheck.h"

#include <cstddef>
#include <string>
#include <vector>

enum class RepairStep { Cases, Charts, ProcedureCodes, Claims, Insurance, Providers };

// A placeholder record a pass inserted (or, in a dry run, would insert):
// its table and the key values that name it.
struct Placeholder {
    std::string table;
    std::vector<std::string> keys;
};

// How far the search of a step has come: while it is being made, then the
// rows it found and how many of them the pass has processed.
struct PassProgress {
    RepairStep step;
    bool searching = false;  // the search is being made; rows are not known yet
    std::size_t done = 0;    // rows processed
    std::size_t found = 0;   // rows the search found
};

// How a step ended: whether it ran (its option was ticked; for insurance,
// when any of its three searches ran) and the rows it counted. The charts
// step writes no count line, but its rows are counted here too.
struct StepOutcome {
    RepairStep step;
    bool ran = false;
    int count = 0;
};

// Damage of the practice that the run went on beside, with the text that
// tells the user of it (DamagedPractice.h).
struct NotedDamage {
    DbDamage damage;
    std::string message;
};

// What the structure check of the practice found beside the run's work.
struct StructureOutcome {
    double seconds = 0;  // how long the check took
    bool thorough = false;
    std::vector<NotedDamage> elsewhere;  // in a table the run neither reads nor writes; a sequence not mended
};

class RepairFrontEnd {
public:
    virtual ~RepairFrontEnd() = default;
    // Read when the run reaches the step (the insurance step asks before each of its searches).
    virtual bool IsTicked(RepairStep step) = 0;
    // The count line of a step, e.g. "12 orphaned cases and charts corrected.";
    // never called for the charts step.
    virtual void WriteStatusLine(RepairStep step, const std::string& text) = 0;
    // Called after every row a pass processes.
    virtual void ProcessPendingMessages() = 0;
    // Whether this front end lists the placeholders. Only then does the run
    // build them, hold them back until their pass commits and report them:
    // on a large run they take megabytes.
    virtual bool ListsPlaceholders() { return false; }
    // Each placeholder of a pass, reported once the pass has committed (in a
    // dry run: once it has completed), just before the pass's count line;
    // a pass that fails reports none. Called only when ListsPlaceholders().
    virtual void PlaceholderInserted(const Placeholder&) {}
    // Whether this front end shows how far a pass has come. Only then does
    // the run report it: when each search begins and after every row
    // (after ProcessPendingMessages).
    virtual bool ShowsProgress() { return false; }
    virtual void PassProgressed(const PassProgress&) {}
    // While the server keeps the run waiting for an answer (the remote
    // server; db/ServerWait.h): about once a second, the seconds it has been
    // silent, from ServerWaitShownSeconds on; then 0 once it is heard again.
    // A front end that shows progress shows the wait in its place until then.
    // It must not throw (the run is waiting for an answer).
    virtual void WaitingForServer(int seconds) { (void)seconds; }
    // Called as each step ends, whether it ran or not: after its
    // placeholders and before its count line. A step that ran has committed
    // by then (in a dry run: completed); a step that fails is not reported.
    virtual void StepEnded(const StepOutcome&) {}
    // The folder where a run that commits makes a verified copy of the
    // practice (TDbConnection::BackUpInto) once it holds the repair lock and
    // before its first step begins; empty for none. Asked once, when the
    // first ticked step begins: a run without steps makes no copy.
    virtual std::string CopyFolder() { return {}; }
    // The copy's path, once it is made and verified and before the first step runs.
    virtual void PracticeCopied(const std::string&) {}

    // Called once, as a run that checked the practice's structure completes
    // (after the last count line). Damage that stops the run comes as the
    // run's error instead.
    virtual void StructureChecked(const StructureOutcome&) {}
};

enum class RepairMode {
    Commit,  // each pass commits when it completes, or leaves no trace when it fails
    DryRun,  // the same run, rolled back at its end: nothing changes
};
