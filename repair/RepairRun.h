// The repair run: the six steps in their fixed order, each running its pass
// when its option is ticked, and the five status lines. Front ends (the main
// window, tolvane-cli) supply the options, show the lines and process pending
// events between rows (RepairFrontEnd.h).
#pragma once

#include "repair/RepairFrontEnd.h"

#include <memory>

class TDbConnection;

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
    // A dry run first makes sure it may make the inserts it rehearses
    // (RehearsalRights.h), before any search.
    void Execute(RepairFrontEnd& frontEnd, RepairMode mode = RepairMode::Commit);

private:
    struct Passes;
    TDbConnection& FDatapath;
    std::unique_ptr<Passes> FPasses;
};
