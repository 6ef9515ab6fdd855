#include "db/postgres/PgHandle.h"

#include <cstring>

namespace {

// libpq's messages end in a line end and may run over several indented lines.
std::string OneLine(const std::string& text)
{
    std::string line;
    bool blank = false;
    for (char c : text) {
        if (c == '\n' || c == '\t' || c == ' ') {
            blank = true;
            continue;
        }
        if (blank && !line.empty()) line += ' ';
        blank = false;
        line += c;
    }
    return line;
}

}  // namespace

bool Succeeded(const PGresult* result)
{
    if (!result) return false;
    ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY ||
           status == PGRES_PIPELINE_SYNC;
}

std::string StateOf(const PGresult* result)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return state ? state : "";
}

std::string LinkMessage(PGconn* conn) { return OneLine(PQerrorMessage(conn)); }

PgError ResultError(PGconn* conn, const PGresult* result)
{
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string message = primary ? primary : (result ? OneLine(PQresultErrorMessage(result)) : "");
    if (message.empty()) message = LinkMessage(conn);
    if (message.empty()) message = "the server gave no answer";
    if (PQstatus(conn) == CONNECTION_BAD) message = "The connection to the server was lost: " + message;
    const std::string state = StateOf(result);
    return PgError(DbError(message, state.starts_with("23") ? DbErrorKind::Constraint : DbErrorKind::Other), state);
}
