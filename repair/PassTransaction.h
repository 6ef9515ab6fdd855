// Each repair pass is all or nothing: it runs inside one transaction that is
// committed when the pass completes and rolled back when any of its
// statements fails. In a dry run, every pass runs inside one further
// transaction around the whole run, which is rolled back at its end and
// whose changes never reach the file. Every run holds the practice's repair
// lock (db/RepairLock.h) from its first pass to its end, so that a second
// run on the practice ends at once, before it changes anything.
#pragma once

#include "db/DbError.h"
#include "db/DbTransaction.h"
#include "db/RepairLock.h"
#include "repair/RepairFrontEnd.h"

#include <functional>
#include <optional>

// What the whole run holds: the repair lock and, in a dry run, the
// transaction around the run.
class RunTransaction {
public:
    // A dry run left without Finish (after an error) is rolled back all the
    // same, and the lock is released however the run ends. `onceLocked` runs
    // on the first Begin, as soon as the lock is held and before any
    // transaction begins; when it fails, the run has begun nothing.
    RunTransaction(TDbConnection& connection, RepairMode mode, std::function<void()> onceLocked = {});

    void Begin();  // begins once, on the first pass, so a run without passes touches nothing
    void Finish();

    // A pass whose commit the engine kept although the link went with its
    // answer: the pass is reported as done, and the run ends before the next.
    void NoteKeptWithLinkLost(const DbCommitKept& kept) { FKeptWithLinkLost.emplace(kept); }
    void EndIfLinkLost() const
    {
        if (FKeptWithLinkLost) throw *FKeptWithLinkLost;
    }

private:
    TDbConnection& FConnection;
    bool FDryRun;
    std::optional<DbCommitKept> FKeptWithLinkLost;
    std::function<void()> FOnceLocked;
    std::optional<DbRepairLock> FRepairLock;  // released after the rehearsal has ended
    std::optional<DbTransaction<TDbConnection>> FRehearsal;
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
