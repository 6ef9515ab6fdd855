// Ownership of libpq's two handles, a server link and a result, released
// however the scope that holds them is left, and the errors they carry.
#pragma once

#include "db/DbError.h"

#include <libpq-fe.h>

#include <memory>
#include <string>

struct PgConnCloser {
    void operator()(PGconn* conn) const { PQfinish(conn); }
};
using PgConnPtr = std::unique_ptr<PGconn, PgConnCloser>;

struct PgResultCloser {
    void operator()(PGresult* result) const { PQclear(result); }
};
using PgResultPtr = std::unique_ptr<PGresult, PgResultCloser>;

// SQLSTATE codes the engine acts on.
namespace PgState {
inline constexpr const char* IndeterminateType = "42P18";   // could not determine data type of parameter $n
inline constexpr const char* AmbiguousParameter = "42P08";  // the same, where the server meets $n first
inline constexpr const char* LockTimeout = "55P03";         // canceling statement due to lock timeout
inline constexpr const char* UndefinedColumn = "42703";
inline constexpr const char* UndefinedTable = "42P01";
inline constexpr const char* SequenceUsedUp = "2200H";  // nextval: reached maximum value of sequence "s" (n)
}  // namespace PgState

bool Succeeded(const PGresult* result);
// The result's SQLSTATE, empty when it has none.
std::string StateOf(const PGresult* result);

class PgError;
// The error a failed result reports: the server's primary message, of the
// kind Constraint for the class 23 (integrity constraint violation). Without
// a result it is libpq's message for the link; when the link is broken, the
// message says so.
PgError ResultError(PGconn* conn, const PGresult* result);

// libpq's message for the link, on one line without its trailing line end,
// each of the messages it gathered said once.
std::string LinkMessage(PGconn* conn);

// The message of every failure of a link that broke, in one sentence that
// says what happened and what is left: "The connection to the server was
// lost (" what libpq or the server said of it "): the server rolls back the
// step under way and lets go of this run within 45 s, when a new run may
// start." (A commit whose answer is lost is told apart: LostCommit.h.)
std::string LostLinkMessage(const std::string& cause);

// An error the server reported for a command, with its SQLSTATE.
class PgError : public DbError {
public:
    PgError(const DbError& error, std::string state) : DbError(error), FState(std::move(state)) {}
    const std::string& state() const { return FState; }

private:
    std::string FState;
};
