// Each repair pass is all or nothing: it runs inside one transaction that is
// committed when the pass completes and rolled back when any of its
// statements fails. In a dry run, every pass runs inside one further
// transaction around the whole run, which is rolled back at its end and
// whose changes never reach the file.
#pragma once

#include "db/DbTransaction.h"
#include "repair/RepairRun.h"

#include <optional>

// The transaction around the whole run; only a dry run has one.
class RunTransaction {
public:
    // A dry run left without Finish (after an error) is rolled back all the same.
    RunTransaction(TDbConnection& connection, RepairMode mode);

    void Begin();  // begins once, on the first pass, so a run without passes touches nothing
    void Finish();

private:
    TDbConnection& FConnection;
    bool FDryRun;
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
