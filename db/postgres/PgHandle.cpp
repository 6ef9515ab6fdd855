#include "db/postgres/PgHandle.h"

#include "db/ErrorText.h"
#include "db/postgres/RemoteServer.h"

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

// libpq's messages end in a line end and may run over several lines, each
// line after the first indented. An indented line that starts with a capital
// letter is a sentence of its own ("Connection refused", then "Is the server
// running on that host and accepting TCP/IP connections?"); any other goes on
// with the sentence before it ("This probably means the server terminated
// abnormally", then "before or while processing the request.").
std::string WithLine(const std::string& message, const std::string& line)
{
    if (line.empty()) return message;
    const bool sentence = line.front() >= 'A' && line.front() <= 'Z';
    return sentence ? WithNextSentence(message, line) : message + (message.empty() ? "" : " ") + line;
}

// libpq's TLS layer repeats the socket's own error after libpq has said it
// ("could not receive data from server: Connection timed out", then "SSL
// SYSCALL error: Connection timed out"): the second says nothing new.
bool RepeatsTheSocketsError(const std::string& message, const std::vector<std::string>& said)
{
    const std::string tls = "SSL SYSCALL error: ";
    if (!message.starts_with(tls)) return false;
    const std::string cause = ": " + message.substr(tls.size());
    return std::any_of(said.begin(), said.end(), [&](const std::string& earlier) { return earlier.ends_with(cause); });
}

// The text of a link may hold the same message more than once (one per
// attempt to connect, as sslmode prefer makes two; a lost link seen by two
// calls): each is said once, on one line, each of its sentences and of the
// messages ended by the full-stop rule of every message (db/ErrorText.h).
std::string OneLine(const std::string& text)
{
    std::vector<std::string> messages;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const bool goesOn = !messages.empty() && (line.starts_with('\t') || line.starts_with(' '));
        const std::string collapsed = Collapsed(line);
        if (goesOn)
            messages.back() = WithLine(messages.back(), collapsed);
        else
            messages.push_back(collapsed);
    }
    std::vector<std::string> said;
    for (const std::string& message : messages) {
        if (!message.empty() && std::find(said.begin(), said.end(), message) == said.end() &&
            !RepeatsTheSocketsError(message, said))
            said.push_back(message);
    }
    std::string line;
    for (const std::string& message : said) line = WithNextSentence(line, message);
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
    return "The connection to the server was lost (" + (cause.empty() ? "the server gave no answer" : cause) +
           "): the server rolls back the step under way and lets go of this run within " +
           std::to_string(ServerDropSeconds) + " s, when a new run may start.";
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
