#include "db/postgres/ServerRepairLock.h"

#include <string>

namespace {

// The key of the repair lock among the database's advisory locks: the
// letters "TolvaneR" read as one 64-bit number.
const std::string kRepairLockKey = "6084200877297395026";

}  // namespace

bool TryServerRepairLock(PgLink& link, bool fenced)
{
    PgResultPtr answer = link.exchangeOne(QueryCommand("SELECT pg_try_advisory_lock(" + kRepairLockKey + ")"), fenced);
    return PQntuples(answer.get()) == 1 && PQgetvalue(answer.get(), 0, 0)[0] == 't';
}

void ReleaseServerRepairLock(PgLink& link, bool fenced)
{
    link.exchangeOne(QueryCommand("SELECT pg_advisory_unlock(" + kRepairLockKey + ")"), fenced);
}
