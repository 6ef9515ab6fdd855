#include "repair/PassTransaction.h"

RunTransaction::RunTransaction(TDbConnection& connection, RepairMode mode, RunStructureCheck& check)
    : FConnection(connection), FDryRun(mode == RepairMode::DryRun), FCheck(check)
{
}

void RunTransaction::Begin()
{
    FCheck.Start();
    Settle(false);  // a check answered already stops the run before anything begins
    if (!FRepairLock) FRepairLock.emplace(FConnection);
    if (FDryRun && !FRehearsal) FRehearsal.emplace(FConnection, TransactionKind::Rehearsal);
    if (!FDryRun && !FSettled && !FHeld) FHeld.emplace(FConnection, TransactionKind::Held);
}

void RunTransaction::PassCompleted(RepairStep step)
{
    if (FDryRun) return;
    (FHeld ? FHeldSteps : FCommitted).push_back(step);
}

bool RunTransaction::Settle(bool wait)
{
    if (FSettled) return true;
    if (!wait && !FCheck.Answered()) return false;
    FCheck.RefuseIfDamaged(FCommitted);
    FSettled = true;
    if (FHeld) {
        FHeld->Commit();
        FHeld.reset();
        FCommitted.insert(FCommitted.end(), FHeldSteps.begin(), FHeldSteps.end());
        FHeldSteps.clear();
    }
    return true;
}

void RunTransaction::Finish()
{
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
    FTransaction->Commit();
    FTransaction.reset();
}
