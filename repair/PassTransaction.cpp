#include "repair/PassTransaction.h"

#include "db/TDbConnection.h"

namespace {

// Used only while an error is already on its way to the user: a failed
// rollback must not replace it. The engine rolls back whatever is left when
// the connection closes.
void RollbackQuietly(TDbConnection& connection)
{
    try {
        connection.Rollback();
    } catch (...) {
    }
}

}  // namespace

RunTransaction::RunTransaction(TDbConnection& connection, RepairMode mode)
    : FConnection(connection), FDryRun(mode == RepairMode::DryRun)
{
}

RunTransaction::~RunTransaction()
{
    if (FBegun)
        RollbackQuietly(FConnection);
}

void RunTransaction::Begin()
{
    if (!FDryRun || FBegun)
        return;
    FConnection.BeginRehearsal();
    FBegun = true;
}

void RunTransaction::Finish()
{
    if (!FBegun)
        return;
    FBegun = false;
    FConnection.Rollback();
}

PassTransaction::PassTransaction(RunTransaction& run, TDbConnection& connection)
    : FRun(run), FConnection(connection)
{
}

PassTransaction::~PassTransaction()
{
    if (FOpen)
        RollbackQuietly(FConnection);
}

void PassTransaction::Begin()
{
    if (FOpen)
        return;
    FRun.Begin();
    FConnection.BeginTransaction();
    FOpen = true;
}

void PassTransaction::Commit()
{
    if (!FOpen)
        return;
    FConnection.Commit();
    FOpen = false;
}
