#include "db/postgres/RemoteServer.h"

#include "db/ConnectPath.h"
#include "db/DbError.h"
#include "db/postgres/PgSession.h"
#include "db/postgres/ServerDictionary.h"
#include "db/sqlite/PathResolver.h"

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
std::string SessionOptions()
{
    return "-c lock_timeout=" + std::to_string(ServerLockWaitSeconds) +
           "s -c work_mem=128MB -c enable_hashagg=off -c DateStyle=ISO,YMD";
}

std::string ServerPlace(const ServerDictionary& dictionary)
{
    return "database " + dictionary.database + " on " + dictionary.host + " port " + dictionary.port;
}

}  // namespace

bool NamesServerDictionary(const std::string& connectPath)
{
    if (!NamesDataDictionary(connectPath)) return false;
    try {
        fs::path file = ResolveExistingPath(connectPath);
        std::error_code error;
        return fs::is_regular_file(file, error) && IsServerDictionaryFile(file.string());
    } catch (const DbError&) {
        return false;
    }
}

std::unique_ptr<DbSession> OpenRemoteSession(const std::string& dictionaryPath, const DbLogin& login)
{
    const ServerDictionary dictionary =
        ReadServerDictionary(ResolveExistingPath(dictionaryPath).string(), dictionaryPath);
    const std::string options = SessionOptions();
    const std::string connectWait = std::to_string(ServerConnectWaitSeconds);
    const std::vector<std::pair<const char*, const char*>> settings = {
        {"host", dictionary.host.c_str()},
        {"port", dictionary.port.c_str()},
        {"dbname", dictionary.database.c_str()},
        {"user", login.userName.c_str()},
        {"password", login.password.c_str()},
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
    std::vector<const char*> keys;
    std::vector<const char*> values;
    for (const auto& [key, value] : settings) {
        keys.push_back(key);
        values.push_back(value);
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PgConnPtr conn(PQconnectdbParams(keys.data(), values.data(), 0));
    if (!conn) throw DbConnectError("Cannot connect to " + ServerPlace(dictionary) + ": out of memory");
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        throw DbConnectError("Cannot connect to " + ServerPlace(dictionary) + ": " + LinkMessage(conn.get()));
    }
    return std::make_unique<PgSession>(std::move(conn));
}
