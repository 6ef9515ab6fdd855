/*
 * Turns the count of open levels into SQL text and keeps the error that ended the transaction. A
 * statement is built from FDepth as it stands, so it must be asked for before entered() or left()
 * changes the count.
 */
#include "db/TransactionLevels.h"

namespace {

// The savepoint that holds the level begun at `depth` (1 for the first inside the outermost).
std::string SavepointName(int depth) { return "nested_" + std::to_string(depth); }

}  // namespace

std::string TransactionLevels::beginStatement(const std::string& outermost) const
{
    return FDepth == 0 ? outermost : "SAVEPOINT " + SavepointName(FDepth);
}

std::string TransactionLevels::commitStatement() const
{
    // At depth 2 this releases nested_1, the name beginStatement gave while the depth was still 1.
    return FDepth == 1 ? std::string("COMMIT") : "RELEASE SAVEPOINT " + SavepointName(FDepth - 1);
}

std::string TransactionLevels::rollbackStatement() const
{
    const std::string name = SavepointName(FDepth - 1);
    // Rolling back to a savepoint leaves it standing, so it is released too.
    return FDepth == 1 ? std::string("ROLLBACK") : "ROLLBACK TO SAVEPOINT " + name + "; RELEASE SAVEPOINT " + name;
}

bool TransactionLevels::left()
{
    if (--FDepth > 0) return false;
    FLost.reset();
    return true;
}

void TransactionLevels::checkCanCommit() const
{
    if (FDepth == 0) throw DbError("There is no transaction to commit");
}

void TransactionLevels::checkCanRollBack() const
{
    if (FDepth == 0) throw DbError("There is no transaction to roll back");
}

void TransactionLevels::checkCanRehearse() const
{
    if (FDepth > 0) throw DbError("A rehearsal must be the outermost transaction");
}

void TransactionLevels::refuseIfLost() const
{
    if (FLost) throw *FLost;
}

const DbError& TransactionLevels::lose(const DbError& reason)
{
    FLost = reason;
    return *FLost;
}
