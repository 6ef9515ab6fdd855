#include "db/postgres/ServerConnection.h"

#include "db/DbError.h"
#include "db/ErrorText.h"
#include "db/postgres/ConnectEnvironment.h"
#include "db/postgres/RemoteServer.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// A password file libpq can never find: the password is the one presented,
// never one read from ~/.pgpass.
const char* const NoPasswordFile = "/dev/null/no password file";

// The server's notices (a WARNING before it ends the connection, a NOTICE
// of a statement) are not the run's output: a failure is reported once, by
// the error that the engine raises.
void IgnoreNotice(void*, const PGresult*) {}

// The server's message for a password it refused (SQLSTATE 28P01, which
// libpq does not hand on for a connection that failed).
const char* const PasswordRefused = "password authentication failed";

// Whether the server refused the login for its password: none was given
// (libpq had none to send), or the server found it wrong.
bool LoginRefused(PGconn* conn)
{
    if (PQconnectionNeedsPassword(conn)) return true;
    return PQconnectionUsedPassword(conn) &&
           std::string(PQerrorMessage(conn)).find(PasswordRefused) != std::string::npos;
}

// The error of a connection that failed: where it was to lead and what libpq
// said, each of its sentences ended. Unless the login was refused (the
// connection adds where the password came from), it names the file that
// chose the server and the database, where there is one.
DbConnectError ConnectFailure(PGconn* conn, const ServerDictionary& dictionary, const std::string& file)
{
    const std::string failure = "Cannot connect to " + ServerPlace(dictionary) + ": " + LinkMessage(conn);
    if (LoginRefused(conn)) return DbConnectError(failure, DbErrorKind::Login);
    if (file.empty()) return DbConnectError(failure);
    return DbConnectError(
        WithNextSentence(failure, "The server dictionary " + file + " names the server and the database"));
}

PgConnPtr Connect(const std::vector<std::pair<const char*, const char*>>& settings)
{
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (const auto& [key, value] : settings) {
        keys.push_back(key);
        values.push_back(value);
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    const ConnectEnvironment withoutPgVariables;
    return PgConnPtr(PQconnectdbParams(keys.data(), values.data(), 0));
}

}  // namespace

PgConnPtr ConnectToServer(const ServerDictionary& dictionary, const DbLogin& login, const std::string& dictionaryFile)
{
    if (login.userName.empty()) throw DbConnectError("Cannot connect to " + ServerPlace(dictionary) + ": no user name");
    const std::string options = ServerSessionOptions();
    const std::string connectWait = std::to_string(ServerConnectWaitSeconds);
    const std::vector<std::pair<const char*, const char*>> settings = {
        {"host", dictionary.host.c_str()},
        {"port", dictionary.port.c_str()},
        {"dbname", dictionary.database.c_str()},
        {"user", login.userName.c_str()},
        {"password", login.password.c_str()},
        {"passfile", NoPasswordFile},
        {"sslmode", dictionary.sslmode.c_str()},
        {"connect_timeout", connectWait.c_str()},
        {"client_encoding", "UTF8"},
        {"application_name", "Tolvane"},
        {"options", options.c_str()},
        // A server that goes away during a run is noticed within about half a minute.
        {"keepalives", "1"},
        {"keepalives_idle", "10"},
        {"keepalives_interval", "5"},
        {"keepalives_count", "3"},
        {"tcp_user_timeout", "30000"},
    };
    PgConnPtr conn = Connect(settings);
    if (!conn) throw DbConnectError("Cannot connect to " + ServerPlace(dictionary) + ": out of memory");
    if (PQstatus(conn.get()) != CONNECTION_OK) throw ConnectFailure(conn.get(), dictionary, dictionaryFile);
    PQsetNoticeReceiver(conn.get(), IgnoreNotice, nullptr);
    return conn;
}
