// Each repair pass is all or nothing: it runs inside one transaction that is
// committed when the pass completes and rolled back when any of its
// statements fails. In a dry run, every pass runs inside one further
// transaction around the whole run, which is rolled back at its end and
// whose changes never reach the file. Every run holds the practice's repair
// lock (db/RepairLock.h) from its first pass to its end, so that a second
// run on the practice ends at once, before it changes anything.
//
// The structure check of the practice (RunStructureCheck.h) starts with the
// first pass and runs beside the passes. Nothing is committed for good
// before its answer: until it is in, the passes that complete are held in
// one transaction around them, kept off the file, and committed together
// once the answer says the file is whole; damage rolls them all back, and
// the file is as it was.
#pragma once

#include "db/DbError.h"
#include "db/DbTransaction.h"
#include "db/RepairLock.h"
#include "repair/RepairFrontEnd.h"
#include "repair/RunStructureCheck.h"

#include <functional>
#include <optional>
#include <vector>

// What the whole run holds: the repair lock, the structure check and, in a
// dry run, the transaction around the run; until the check has answered, the
// transaction holding the passes completed so far.
class RunTransaction {
public:
    // A dry run left without Finish (after an error) is rolled back all the
    // same, and so are passes still held; the lock is released however the
    // run ends. `onceLocked` runs on the first Begin, as soon as the lock is held and
    // before any transaction begins; when it fails, the run has begun nothing.
    RunTransaction(TDbConnection& connection, RepairMode mode, RunStructureCheck& check,
                   std::function<void()> onceLocked = {});

    void Begin();  // begins once, on the first pass, so a run without passes touches nothing
    // After a pass of `step` has completed: counts it among the passes held
    // until the check answers, or committed at once.
    void PassCompleted(RepairStep step);
    // Once the check has answered (at once when `wait`, or else only if it
    // has), stands by the passes held: throws DamagedPracticeError for damage
    // in what the run works on (the passes held are rolled back), or commits
    // them. Returns whether the run is settled: nothing of it is held.
    bool Settle(bool wait);
    // The steps committed for good so far.
    const std::vector<RepairStep>& Committed() const { return FCommitted; }
    void Finish();

    // A pass whose commit the engine kept although the link went with its
    // answer: the pass is reported as done, and the run ends before the next.
    void NoteKeptWithLinkLost(const DbCommitKept& kept) { FKeptWithLinkLost.emplace(kept); }
    void EndIfLinkLost() const
    {
        if (FKeptWithLinkLost) throw *FKeptWithLinkLost;
    }

private:
    void CommitHeld();

    TDbConnection& FConnection;
    bool FDryRun;
    RunStructureCheck& FCheck;
    std::optional<DbCommitKept> FKeptWithLinkLost;
    std::function<void()> FOnceLocked;
    std::optional<DbRepairLock> FRepairLock;  // released after the rehearsal has ended
    std::optional<DbTransaction<TDbConnection>> FRehearsal;
    std::optional<DbTransaction<TDbConnection>> FHeld;  // the passes completed before the check's answer
    bool FSettled = false;                              // the check has answered that the run may go on
    bool FHeldLost = false;                             // the passes held were rolled back with an error
    std::vector<RepairStep> FHeldSteps;
    std::vector<RepairStep> FCommitted;
};

// The transaction around one pass. Begin is called when the pass first
// touches the database; a pass never begun commits nothing.
class PassTransaction {
public:
    // A pass that did not reach Commit is rolled back when this goes.
    explicit PassTransaction(RunTransaction& run, TDbConnection& connection);

    void Begin();
    void Commit();

private:
    RunTransaction& FRun;
    TDbConnection& FConnection;
    std::optional<DbTransaction<TDbConnection>> FTransaction;
};
