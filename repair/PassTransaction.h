// Each repair pass is all or nothing: it runs inside one transaction that is
// committed when the pass completes and rolled back when any of its
// statements fails. In a dry run, every pass runs inside one further
// transaction around the whole run, which is rolled back at its end and
// whose changes never reach the file.
#pragma once

#include "repair/RepairRun.h"

class TDbConnection;

// The transaction around the whole run; only a dry run has one.
class RunTransaction {
public:
    RunTransaction(TDbConnection& connection, RepairMode mode);
    ~RunTransaction();  // a dry run is rolled back here, also after an error
    RunTransaction(const RunTransaction&) = delete;
    RunTransaction& operator=(const RunTransaction&) = delete;

    void Begin();  // begins once, on the first pass, so a run without passes touches nothing
    void Finish();

private:
    TDbConnection& FConnection;
    bool FDryRun;
    bool FBegun = false;
};

// The transaction around one pass. Begin is called when the pass first
// touches the database; a pass never begun commits nothing.
class PassTransaction {
public:
    explicit PassTransaction(RunTransaction& run, TDbConnection& connection);
    ~PassTransaction();  // rolls back a pass that did not reach Commit
    PassTransaction(const PassTransaction&) = delete;
    PassTransaction& operator=(const PassTransaction&) = delete;

    void Begin();
    void Commit();

private:
    RunTransaction& FRun;
    TDbConnection& FConnection;
    bool FOpen = false;
};
