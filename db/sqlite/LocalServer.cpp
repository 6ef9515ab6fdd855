#include "db/sqlite/LocalServer.h"

#include "db/ConnectPath.h"
#include "db/DbError.h"
#include "db/EngineSessions.h"
#include "db/FilePaths.h"
#include "db/PathResolver.h"
#include "db/sqlite/DictionaryLogin.h"
#include "db/sqlite/FileStructureCheck.h"
#include "db/sqlite/FreeTables.h"
#include "db/sqlite/ReadOnlyOverlay.h"
#include "db/sqlite/SqliteSession.h"

namespace fs = std::filesystem;

namespace {

// A journal another program left beside the file (it ended while writing)
// stops a link that only reads: until a program that may write the file
// plays the journal back, the file is not whole.
std::string LeftJournalMessage(const fs::path& journal)
{
    return Utf8FromPath(journal) +
           " stands beside the practice: a program that was writing to it ended before it finished, and the "
           "practice is not whole until a program that may write it opens it (tolvane-cli fix, or the "
           "practice-management program) and puts it back as it was. A check or dry run only reads the "
           "practice and leaves it alone";
}

// The link of a check or dry run keeps its journal in memory, and reads the
// file once at once, where a journal left beside it shows.
void StartReadingOnly(sqlite3* db, const fs::path& file)
{
    try {
        ExecSql(db, "PRAGMA journal_mode = MEMORY");
        ExecSql(db, "PRAGMA schema_version");
    } catch (const DbError& caught) {
        fs::path journal = file;
        journal += "-journal";
        std::error_code error;
        if ((sqlite3_extended_errcode(db) & 0xff) == SQLITE_CANTOPEN && fs::exists(journal, error))
            throw DbConnectError(LeftJournalMessage(journal));
        throw DbConnectError(caught.what(), caught.kind());  // e.g. "file is not a database", of the kind Damage
    }
}

SqlitePtr OpenDictionary(const std::string& path, DbAccess access = DbAccess::Write)
{
    fs::path file = ResolveExistingPath(path);
    std::error_code error;
    if (!fs::is_regular_file(file, error)) throw DbConnectError("Not a data dictionary file: " + path);
    const bool rehearsing = access == DbAccess::Rehearse;
    SqlitePtr db = OpenSqlite(file, false, rehearsing ? ReadOnlyOverlayVfs() : nullptr);
    SqliteSession::Configure(db.get());
    if (rehearsing) StartReadingOnly(db.get(), file);
    return db;
}

}  // namespace

SqlitePtr OpenDictionaryLink(const std::string& path, const DbLogin& login, DbAccess access)
{
    SqlitePtr db = OpenDictionary(path, access);
    try {
        CheckDictionaryLogin(db.get(), login, path);
    } catch (const DbConnectError&) {
        throw;
    } catch (const DbError& error) {  // e.g. "file is not a database", of the kind Damage
        throw DbConnectError(error.what(), error.kind());
    }
    return db;
}

std::unique_ptr<DbSession> OpenLocalSession(const std::string& connectPath, const DbLogin& login, DbAccess access)
{
    if (NamesDataDictionary(connectPath))
        return std::make_unique<SqliteSession>(OpenDictionaryLink(connectPath, login, access), std::nullopt, access);
    fs::path directory = ResolveExistingPath(connectPath);
    std::error_code error;
    if (!fs::is_directory(directory, error)) throw DbConnectError("Not a directory of free tables: " + connectPath);
    SqlitePtr db = OpenSqlite(":memory:");
    SqliteSession::Configure(db.get());
    return std::make_unique<SqliteSession>(std::move(db), FreeTableDirectory(directory));
}

std::unique_ptr<DbStructureCheck> StartLocalStructureCheck(const std::string& connectPath, DbCheckDepth depth)
{
    if (!NamesDataDictionary(connectPath)) return std::make_unique<AnsweredStructureCheck>(std::vector<DbDamage>{});
    return StartFileStructureCheck(ResolveExistingPath(connectPath), depth);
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
