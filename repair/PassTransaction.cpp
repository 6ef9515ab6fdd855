/*
 * Nests the transactions of a run: each pass has its own, inside an outer one that a dry run rolls
 * back and a real run holds until the structure check answers. A pass calls RunTransaction::Begin
 * before opening its own transaction, so the lock and any outer transaction exist by then. Once a
 * real run is settled, no outer transaction is opened and a pass's commit stands by itself. A
 * commit kept despite a lost link is noted, and thrown at the next Begin or Finish.
 */
#include "repair/PassTransaction.h"

RunTransaction::RunTransaction(TDbConnection& connection, RepairMode mode, RunStructureCheck& check,
                               std::function<void()> onceLocked)
    : FConnection(connection), FDryRun(mode == RepairMode::DryRun), FCheck(check), FOnceLocked(std::move(onceLocked))
{
}

void RunTransaction::Begin()
{
    EndIfLinkLost();
    FCheck.Start();
    Settle(false);  // a check answered already stops the run before anything begins
    if (!FRepairLock) {
        FRepairLock.emplace(FConnection);
        if (FOnceLocked) FOnceLocked();
    }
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
    // Repeats the failure on each later call, so a caller that caught the first error cannot go on
    // as if the run were settled.
    if (FHeldLost) throw DbError("The steps held until the structure check's answer were rolled back");
    if (!wait && !FCheck.Answered()) return false;
    // Has to come before CommitHeld: when it throws for damage, the passes held are still
    // uncommitted.
    FCheck.RefuseIfDamaged(FCommitted);
    if (FHeld) CommitHeld();
    FSettled = true;
    return true;
}

// The passes held are committed together; when that fails, they are lost
// with it (rolled back) and never told as committed.
void RunTransaction::CommitHeld()
{
    try {
        FHeld->Commit();
    } catch (const DbCommitKept& kept) {
        NoteKeptWithLinkLost(kept);  // the passes held are kept: told, then the run ends
    } catch (...) {
        FHeld.reset();
        FHeldSteps.clear();
        FHeldLost = true;
        throw;
    }
    FHeld.reset();
    FCommitted.insert(FCommitted.end(), FHeldSteps.begin(), FHeldSteps.end());
    FHeldSteps.clear();
}

// Commits nothing: passes still held are kept only if Settle has committed them before. The
// rehearsal is rolled back before the lock goes, so a second run cannot start while it is still
// open.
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
