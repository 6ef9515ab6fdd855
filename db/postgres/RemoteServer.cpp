#include "db/postgres/RemoteServer.h"

#include "db/ConnectPath.h"
#include "db/DbError.h"
#include "db/EngineSessions.h"
#include "db/ErrorText.h"
#include "db/FilePaths.h"
#include "db/PathResolver.h"
#include "db/PrintableText.h"
#include "db/postgres/ConnectEnvironment.h"
#include "db/postgres/PgSession.h"
#include "db/postgres/ServerDictionary.h"

#include <filesystem>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The settings every session gets. work_mem lets the orphan searches'
// "not in (Select key From parent)" hash the parent's keys in memory for
// practices of a million rows; below that the server would compare row by
// row. With hashed DISTINCT off, a search's distinct rows come sorted (from
// an index, or sorted after the few orphans are picked out), in the order the
// local server finds them through its indexes: where a pass keeps the first
// of several rows, it keeps the same one on both servers.
}  // namespace

std::string ServerSessionOptions()
{
    return "-c lock_timeout=" + std::to_string(ServerLockWaitSeconds) +
           "s -c work_mem=128MB -c enable_hashagg=off -c DateStyle=ISO,YMD"
           " -c tcp_keepalives_idle=10 -c tcp_keepalives_interval=5 -c tcp_keepalives_count=3"
           " -c tcp_user_timeout=30000 -c idle_in_transaction_session_timeout=30s";
}

namespace {

std::string ServerPlace(const ServerDictionary& dictionary)
{
    return "database " + ShownValue(dictionary.database) + " on " + ShownValue(dictionary.host) + " port " +
           dictionary.port;
}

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
// chose the server and the database.
DbConnectError ConnectFailure(PGconn* conn, const ServerDictionary& dictionary, const fs::path& file)
{
    const std::string failure = "Cannot connect to " + ServerPlace(dictionary) + ": " + LinkMessage(conn);
    if (LoginRefused(conn)) return DbConnectError(failure, DbErrorKind::Login);
    return DbConnectError(WithNextSentence(failure, "The server dictionary " + Utf8FromPath(file) +
                                                        " names the server and the database"));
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

bool NamesServerDictionary(const std::string& connectPath)
{
    if (!NamesDataDictionary(connectPath)) return false;
    try {
        fs::path file = ResolveExistingPath(connectPath);
        std::error_code error;
        return fs::is_regular_file(file, error) && IsServerDictionaryFile(file);
    } catch (const DbError&) {
        return false;
    }
}

std::string ServerPlaceOf(const std::string& dictionaryPath)
{
    return ServerPlace(ReadServerDictionary(ResolveExistingPath(dictionaryPath), dictionaryPath));
}

std::unique_ptr<DbSession> OpenRemoteSession(const std::string& dictionaryPath, const DbLogin& login)
{
    const fs::path file = ResolveExistingPath(dictionaryPath);
    const ServerDictionary dictionary = ReadServerDictionary(file, dictionaryPath);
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
    if (PQstatus(conn.get()) != CONNECTION_OK) throw ConnectFailure(conn.get(), dictionary, file);
    PQsetNoticeReceiver(conn.get(), IgnoreNotice, nullptr);
    return std::make_unique<PgSession>(std::move(conn));
}
