// The repair run: the six steps in their fixed order, each running its pass
// when its option is ticked, and the five status lines. Front ends (the main
// window, tolvane-cli) supply the options, show the lines and process pending
// events between rows.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class TDbConnection;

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
};

enum class RepairMode {
    Commit,  // each pass commits when it completes, or leaves no trace when it fails
    DryRun,  // the same run, rolled back at its end: nothing changes
};

class RepairRun {
public:
    explicit RepairRun(TDbConnection& datapath);
    ~RepairRun();
    RepairRun(const RepairRun&) = delete;
    RepairRun& operator=(const RepairRun&) = delete;

    // Runs the ticked steps in order. An error ends the run at once and
    // propagates: steps not reached are skipped and their lines not written.
    // Each search is preceded by the check of the parent key it reads, inside
    // the pass's transaction and before anything else of the pass: a key that
    // holds no value in some row ends the run with a ParentKeyError
    // (ParentKeyCheck.h), and the pass leaves nothing, as with any error.
    void Execute(RepairFrontEnd& frontEnd, RepairMode mode = RepairMode::Commit);

private:
    struct Passes;
    TDbConnection& FDatapath;
    std::unique_ptr<Passes> FPasses;
};
