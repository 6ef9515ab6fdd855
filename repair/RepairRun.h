// The repair run: the six steps in their fixed order, each running its pass
// when its option is ticked, and the five status lines. Front ends (the main
// window, tolvane-cli) supply the options, show the lines and process pending
// events between rows (RepairFrontEnd.h).
#pragma once

#include "db/StructureCheck.h"
#include "repair/RepairFrontEnd.h"

#include <exception>
#include <memory>
#include <optional>

class DbError;
class HeldNotices;
class RunStructureCheck;
class RunTransaction;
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
    //
    // With its first pass the run starts the structure check of the
    // practice (RunStructureCheck.h, PassTransaction.h), which runs beside
    // the passes; nothing is committed for good, nor told to the front end,
    // before its answer. Damage in what the run reads or writes ends the run
    // with a DamagedPracticeError (DamagedPractice.h) and nothing changed;
    // so does damage a step meets later, naming the steps committed before.
    // Damage elsewhere is told to the front end (StructureChecked) as the
    // run ends.
    void Execute(RepairFrontEnd& frontEnd, RepairMode mode = RepairMode::Commit);

    // How deep the structure check goes (quick unless told otherwise). A
    // thorough check runs also when no step does. No depth: no check, which
    // only the benchmark asks for, to tell what the check costs.
    void SetStructureCheck(std::optional<DbCheckDepth> depth) { FCheckDepth = depth; }

private:
    struct Passes;
    void RunSteps(RunTransaction& run, HeldNotices& notices, RepairFrontEnd& frontEnd);
    void EndAfterError(const std::exception& error, RunTransaction& run, HeldNotices& notices);
    DbDamage DamageMet(const DbError& error);
    void ReportStructure(RunStructureCheck& check, const RunTransaction& run, RepairFrontEnd& frontEnd);

    TDbConnection& FDatapath;
    std::unique_ptr<Passes> FPasses;
    std::optional<DbCheckDepth> FCheckDepth = DbCheckDepth::Quick;
};
