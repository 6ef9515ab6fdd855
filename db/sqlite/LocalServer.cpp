#include "db/sqlite/LocalServer.h"

#include "db/ConnectPath.h"
#include "db/DbError.h"
#include "db/EngineSessions.h"
#include "db/PathResolver.h"
#include "db/sqlite/DictionaryLogin.h"
#include "db/sqlite/FreeTables.h"
#include "db/sqlite/SqliteSession.h"

namespace fs = std::filesystem;

namespace {

SqlitePtr OpenDictionary(const std::string& path)
{
    fs::path file = ResolveExistingPath(path);
    std::error_code error;
    if (!fs::is_regular_file(file, error)) throw DbConnectError("Not a data dictionary file: " + path);
    SqlitePtr db = OpenSqlite(file);
    SqliteSession::Configure(db.get());
    return db;
}

}  // namespace

SqlitePtr OpenDictionaryLink(const std::string& path, const DbLogin& login)
{
    SqlitePtr db = OpenDictionary(path);
    try {
        CheckDictionaryLogin(db.get(), login, path);
    } catch (const DbConnectError&) {
        throw;
    } catch (const DbError& error) {  // e.g. "file is not a database"
        throw DbConnectError(error.what());
    }
    return db;
}

std::unique_ptr<DbSession> OpenLocalSession(const std::string& connectPath, const DbLogin& login)
{
    if (NamesDataDictionary(connectPath))
        return std::make_unique<SqliteSession>(OpenDictionaryLink(connectPath, login), std::nullopt);
    fs::path directory = ResolveExistingPath(connectPath);
    std::error_code error;
    if (!fs::is_directory(directory, error)) throw DbConnectError("Not a directory of free tables: " + connectPath);
    SqlitePtr db = OpenSqlite(":memory:");
    SqliteSession::Configure(db.get());
    return std::make_unique<SqliteSession>(std::move(db), FreeTableDirectory(directory));
}

void CreateLocalDatabase(const std::string& connectPath)
{
    fs::path target = ResolveNewPath(connectPath);
    if (!NamesDataDictionary(connectPath)) {
        std::error_code error;
        if (!fs::create_directory(target, error))
            throw DbError("Cannot create " + connectPath + ": " + error.message());
        return;
    }
    SqlitePtr db = OpenSqlite(target, true);
    ExecSql(db.get(), "PRAGMA user_version = 0");
}

void AddDictionaryUser(const std::string& dictionaryPath, const std::string& userName, const std::string& password)
{
    if (!NamesDataDictionary(dictionaryPath)) throw DbError("Only a data dictionary has users: " + dictionaryPath);
    SqlitePtr db = OpenDictionary(dictionaryPath);
    StoreDictionaryUser(db.get(), userName, password);
}
