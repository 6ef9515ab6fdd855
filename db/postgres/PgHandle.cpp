#include "db/postgres/PgHandle.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

// The blanks, line ends and tabs of `text` as one blank each, none at the ends.
std::string Collapsed(const std::string& text)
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

// libpq's messages end in a line end and may run over several indented
// lines. The text of a link may hold the same message more than once (one
// per attempt to connect, as sslmode prefer makes two; a lost link seen by
// two calls): each is said once, on one line.
std::string OneLine(const std::string& text)
{
    std::vector<std::string> messages;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const bool goesOn = !messages.empty() && (line.starts_with('\t') || line.starts_with(' '));
        if (goesOn)
            messages.back() += "\n" + line;
        else
            messages.push_back(line);
    }
    std::vector<std::string> said;
    for (const std::string& message : messages) {
        std::string collapsed = Collapsed(message);
        if (!collapsed.empty() && std::find(said.begin(), said.end(), collapsed) == said.end())
            said.push_back(std::move(collapsed));
    }
    std::string line;
    for (const std::string& message : said) line += (line.empty() ? "" : " ") + message;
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

std::string LostLinkMessage(const std::string& cause)
{
    return "The connection to the server was lost: " + (cause.empty() ? "the server gave no answer" : cause);
}

PgError ResultError(PGconn* conn, const PGresult* result)
{
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    std::string message = primary ? primary : (result ? OneLine(PQresultErrorMessage(result)) : "");
    if (message.empty()) message = LinkMessage(conn);
    if (message.empty()) message = "the server gave no answer";
    if (PQstatus(conn) == CONNECTION_BAD) message = LostLinkMessage(message);
    const std::string state = StateOf(result);
    return PgError(DbError(message, state.starts_with("23") ? DbErrorKind::Constraint : DbErrorKind::Other), state);
}
