#include "db/postgres/ServerRepairLock.h"

#include "db/postgres/RemoteServer.h"

#include <cstdlib>
#include <string>

namespace {

// The key of the repair lock among the database's advisory locks: the
// letters "TolvaneR" read as one 64-bit number.
const std::string kRepairLockKey = "6084200877297395026";

// The same key as the server lists it among its locks: the high and the
// low 32 bits, with objsubid 1 for a lock taken with one 64-bit key.
const std::string kHolderQuery =
    "SELECT coalesce(host(a.client_addr), ''), a.state, "
    "floor(extract(epoch FROM now() - a.state_change))::bigint "
    "FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
    "WHERE l.locktype = 'advisory' AND l.granted AND l.classid = 1416588406 AND l.objid = 1634624850 "
    "AND l.objsubid = 1 AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database())";

std::string WhereFrom(const std::string& address)
{
    return address.empty() ? "from the server itself" : "from the workstation at " + address;
}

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

std::string ServerRepairLockHolder(PgLink& link, bool fenced)
{
    PgResultPtr answer = link.exchangeOne(QueryCommand(kHolderQuery), fenced);
    // A session of another role is listed without its state: nothing to tell.
    if (PQntuples(answer.get()) != 1 || PQgetisnull(answer.get(), 0, 1)) return {};
    const std::string state = PQgetvalue(answer.get(), 0, 1);
    const std::string from = WhereFrom(PQgetvalue(answer.get(), 0, 0));
    if (state == "active") return "It is held by a run " + from + ", at work now.";
    const long long idle = std::strtoll(PQgetvalue(answer.get(), 0, 2), nullptr, 10);
    return "It is held by a run " + from + " whose session has been idle for " + std::to_string(idle) +
           " s; the server ends the session of a workstation that has gone away within " +
           std::to_string(ServerDropSeconds) + " s.";
}
