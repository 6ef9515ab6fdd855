#include "db/postgres/RemoteServer.h"

#include "db/ConnectPath.h"
#include "db/DbError.h"
#include "db/EngineSessions.h"
#include "db/ErrorText.h"
#include "db/FilePaths.h"
#include "db/PathResolver.h"
#include "db/PrintableText.h"
#include "db/postgres/PgSession.h"
#include "db/postgres/ServerConnection.h"
#include "db/postgres/ServerDictionary.h"

#include <filesystem>

namespace fs = std::filesystem;

// The settings every session gets. work_mem lets the orphan searches'
// "not in (Select key From parent)" hash the parent's keys in memory for
// practices of a million rows; below that the server would compare row by
// row. With hashed DISTINCT off, a search's distinct rows come sorted (from
// an index, or sorted after the few orphans are picked out), in the order the
// local server finds them through its indexes: where a pass keeps the first
// of several rows, it keeps the same one on both servers.
std::string ServerSessionOptions()
{
    return "-c lock_timeout=" + std::to_string(ServerLockWaitSeconds) +
           "s -c work_mem=128MB -c enable_hashagg=off -c DateStyle=ISO,YMD"
           " -c tcp_keepalives_idle=10 -c tcp_keepalives_interval=5 -c tcp_keepalives_count=3"
           " -c tcp_user_timeout=30000 -c idle_in_transaction_session_timeout=30s";
}

std::string ServerPlace(const ServerDictionary& dictionary)
{
    return "database " + ShownValue(dictionary.database) + " on " + ShownValue(dictionary.host) + " port " +
           dictionary.port;
}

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
    return std::make_unique<PgSession>(ConnectToServer(dictionary, login, Utf8FromPath(file)));
}
