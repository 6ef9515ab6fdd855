#include "repair/PassTransaction.h"

RunTransaction::RunTransaction(TDbConnection& connection, RepairMode mode, std::function<void()> onceLocked)
    : FConnection(connection), FDryRun(mode == RepairMode::DryRun), FOnceLocked(std::move(onceLocked))
{
}

void RunTransaction::Begin()
{
    EndIfLinkLost();
    if (!FRepairLock) {
        FRepairLock.emplace(FConnection);
        if (FOnceLocked) FOnceLocked();
    }
    if (!FDryRun || FRehearsal) return;
    FRehearsal.emplace(FConnection, TransactionKind::Rehearsal);
}

void RunTransaction::Finish()
{
    EndIfLinkLost();
    if (FRehearsal) {
        FRehearsal->Rollback();
        FRehearsal.reset();
    }
    FRepairLock.reset();
}

PassTransaction::PassTransaction(RunTransaction& run, TDbConnection& connection) : FRun(run), FConnection(connection) {}

void PassTransaction::Begin()
{
    if (FTransaction) return;
    FRun.Begin();
    FTransaction.emplace(FConnection);
}

void PassTransaction::Commit()
{
    if (!FTransaction) return;
    try {
        FTransaction->Commit();
    } catch (const DbCommitKept& kept) {
        FRun.NoteKeptWithLinkLost(kept);
    }
    FTransaction.reset();
}
