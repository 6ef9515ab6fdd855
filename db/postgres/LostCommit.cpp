/*
 * Finds out over a second connection how a commit ended whose answer was lost, and words the
 * finding as an exception. WhatBecameOf connects again with the broken link's own settings, asks
 * for the transaction's status and, while that is still "in progress", ends its server process and
 * asks once more. A connection or query that fails comes back as null or as the empty text, and
 * both lead to CommitOutcome::Unknown rather than to a guess.
 */
#include "db/postgres/LostCommit.h"

#include "db/DbError.h"
#include "db/postgres/ConnectEnvironment.h"
#include "db/postgres/PgHandle.h"

#include <memory>
#include <vector>

namespace {

struct ConninfoDeleter {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

// A new session with every setting the lost one was made with (its
// server, login, TLS, waits and keepalives), or null.
PgConnPtr Reconnect(PGconn* lost)
{
    // The keys and values gathered below point into this array, so it has to outlive the connect
    // call. Its last entry has a null keyword, which ends the loop.
    const std::unique_ptr<PQconninfoOption, ConninfoDeleter> options(PQconninfo(lost));
    if (!options) return nullptr;
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (const PQconninfoOption* option = options.get(); option->keyword; ++option) {
        if (!option->val) continue;
        keys.push_back(option->keyword);
        values.push_back(option->val);
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    const ConnectEnvironment withoutPgVariables;
    PgConnPtr conn(PQconnectdbParams(keys.data(), values.data(), 0));
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK) return nullptr;
    return conn;
}

// The first value of a one-row answer, or the empty text.
std::string Ask(PGconn* conn, const char* sql, const std::vector<std::string>& parameters)
{
    std::vector<const char*> values;
    for (const std::string& parameter : parameters) values.push_back(parameter.c_str());
    PgResultPtr result(
        PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
    // A NULL status, which the server gives for a transaction too old for it to remember, reads
    // the same as a failed query: empty.
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) != 1) return {};
    return PQgetisnull(result.get(), 0, 0) ? std::string() : PQgetvalue(result.get(), 0, 0);
}

const char* const kStatusQuery = "SELECT txid_status($1::bigint)";

// Ends the lost session's server process if it still runs the noted
// transaction, waiting up to 5 s for it to end.
const char* const kEndQuery = "SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity "
                              "WHERE pid = $1::integer AND backend_xid::text = ($2::bigint % 4294967296)::text";

CommitOutcome OutcomeOf(const std::string& status)
{
    if (status == "committed") return CommitOutcome::Kept;
    if (status == "aborted") return CommitOutcome::RolledBack;
    return CommitOutcome::Unknown;
}

}  // namespace

CommitOutcome WhatBecameOf(PGconn* lost, const NotedCommit& noted)
{
    if (noted.transactionId.empty()) return CommitOutcome::Unknown;
    const PgConnPtr conn = Reconnect(lost);
    if (!conn) return CommitOutcome::Unknown;
    const std::vector<std::string> transaction = {noted.transactionId};
    std::string status = Ask(conn.get(), kStatusQuery, transaction);
    if (status == "in progress") {
        // The noted id is wider than 32 bits and backend_xid is not, hence the remainder in the
        // query: 4294967301 is compared as 5. The process number alone would not do, since another
        // session may have it by now.
        Ask(conn.get(), kEndQuery, {std::to_string(noted.serverProcess), noted.transactionId});
        // Whatever the ending answered, only the new status counts: the transaction may have
        // committed in the meantime, and one still in progress comes out as Unknown.
        status = Ask(conn.get(), kStatusQuery, transaction);
    }
    return OutcomeOf(status);
}

void ThrowLostCommit(CommitOutcome outcome, const std::string& cause)
{
    const std::string lost = "The connection to the server was lost (" + cause + ") ";
    switch (outcome) {
    case CommitOutcome::Kept:
        throw DbCommitKept(lost + "as the step was committed; the server kept the step, and the run ends here");
    case CommitOutcome::RolledBack: throw DbError(lost + "as the step was committed; the server rolled the step back");
    // Unknown leaves the switch for the throw below, so no outcome returns to the caller.
    case CommitOutcome::Unknown: break;
    }
    throw DbError(lost + "as the step was committed, and the server could not be reached again to tell whether "
                         "it kept the step: it may have; tolvane-cli check will tell");
}
