/*
 * Keeps a map from lower-case table names to files and attaches those files to a session's link on
 * demand. Statements come in through attachNamedTables, single tables through schemaOf or
 * createTableFile, and all of them end in attach, which first has makeRoom detach older files when
 * the engine's limit is reached. FAttached mirrors what is attached, so one object must serve one
 * link.
 */
#include "db/sqlite/FreeTables.h"

#include "db/AsciiText.h"
#include "db/DbError.h"
#include "db/FilePaths.h"
#include "db/sqlite/PathLength.h"
#include "db/sqlite/SqliteHandle.h"
#include "db/sqlite/TypedColumns.h"

#include <algorithm>

namespace fs = std::filesystem;

FreeTableDirectory::FreeTableDirectory(fs::path directory) : FDirectory(std::move(directory)) { rescan(); }

// Only adds entries: a table already known keeps its schema name and path, which an attached file
// still depends on.
void FreeTableDirectory::rescan()
{
    std::error_code error;
    for (fs::directory_iterator it(FDirectory, error), end; !error && it != end; it.increment(error)) {
        const fs::path& file = it->path();
        if (!EqualsIgnoringCase(Utf8FromPath(file.extension()), FileSuffix)) continue;
        std::string stem = Utf8FromPath(file.stem());
        std::string key = AsciiLower(stem);
        // The engine reserves "main" and "temp" for its own schemas. Of two files whose names
        // differ only in case, the first one read wins.
        if (key == "main" || key == "temp" || FFiles.count(key)) continue;
        FFiles[key] = TableFile{stem, file};
    }
    // A folder that cannot be read is named, rather than taken for one without tables.
    if (error) throw DbConnectError("Cannot read the folder " + Utf8FromPath(FDirectory) + ": " + error.message());
}

std::vector<fs::path> FreeTableDirectory::tableFiles() const
{
    std::vector<fs::path> files;
    for (const auto& [key, table] : FFiles) files.push_back(table.file);
    return files;
}

bool FreeTableDirectory::isAttached(const std::string& key) const
{
    return std::find(FAttached.begin(), FAttached.end(), key) != FAttached.end();
}

void FreeTableDirectory::attachNamedTables(sqlite3* db, const std::vector<SqlToken>& tokens)
{
    // All names are gathered before the first attach, so that making room for one table cannot
    // detach another the same statement needs.
    std::vector<std::string> named;
    for (const SqlToken& token : tokens) {
        // Any name counts, even a column or alias that happens to match a file; at worst a file is
        // attached needlessly.
        if (!token.isName()) continue;
        std::string key = AsciiLower(token.value);
        if (FFiles.count(key) && std::find(named.begin(), named.end(), key) == named.end()) named.push_back(key);
    }
    for (const std::string& key : named) {
        if (!isAttached(key)) attach(db, FFiles[key], named);
    }
}

std::string FreeTableDirectory::schemaOf(sqlite3* db, const std::string& table)
{
    std::string key = AsciiLower(table);
    if (!FFiles.count(key)) rescan();
    auto found = FFiles.find(key);
    if (found == FFiles.end()) return {};
    // Only this table is protected, so the call may detach others.
    if (!isAttached(key)) attach(db, found->second, {key});
    return found->second.schema;
}

void FreeTableDirectory::attach(sqlite3* db, const TableFile& table, const std::vector<std::string>& keep)
{
    // Checked before making room, so a path that is refused costs no other table its place.
    if (auto tooLong = PathTooLong(table.file)) throw DbError(*tooLong);
    makeRoom(db, keep);
    ExecSql(db, "ATTACH " + QuoteText(SqliteFileName(table.file)) + " AS " + QuoteName(table.schema));
    // Recorded only once ATTACH has succeeded, since a failure throws before this.
    FAttached.push_back(AsciiLower(table.schema));
    InstallTypeChecksOfSchema(db, table.schema);  // a detached file's checks went with it
}

// Detaches the oldest tables not in `keep` until one more file fits.
void FreeTableDirectory::makeRoom(sqlite3* db, const std::vector<std::string>& keep)
{
    // A value of -1 reads the limit without changing it.
    int limit = sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, -1);
    auto it = FAttached.begin();
    // With a limit of 10 and ten attached, the oldest is kept if the statement names it and the
    // second oldest goes. The position never moves back, as everything before it is in `keep`.
    while (static_cast<int>(FAttached.size()) >= limit) {
        while (it != FAttached.end() && std::find(keep.begin(), keep.end(), *it) != keep.end()) ++it;
        if (it == FAttached.end()) {
            throw DbError("A statement can name at most " + std::to_string(limit) + " free tables");
        }
        ExecSql(db, "DETACH " + QuoteName(FFiles[*it].schema));
        it = FAttached.erase(it);
    }
}

std::string FreeTableDirectory::createTableFile(sqlite3* db, const std::string& table, bool& created)
{
    std::string key = AsciiLower(table);
    if (!FFiles.count(key)) rescan();
    created = !FFiles.count(key);
    if (created) {
        fs::path file = FDirectory / (table + FileSuffix);
        // The returned link is dropped at once, which closes the file before it is attached below.
        OpenSqlite(file, true);  // the empty file is an empty database
        FFiles[key] = TableFile{table, file};
    }
    if (!isAttached(key)) attach(db, FFiles[key], {key});
    return FFiles[key].schema;
}

void FreeTableDirectory::removeTableFile(sqlite3* db, const std::string& schema)
{
    // Detaching comes first because the link holds the file open. The map entry goes last, as
    // `found` still supplies the path to delete.
    std::string key = AsciiLower(schema);
    auto found = FFiles.find(key);
    if (found == FFiles.end()) return;
    if (isAttached(key)) {
        sqlite3_exec(db, ("DETACH " + QuoteName(schema)).c_str(), nullptr, nullptr, nullptr);
        FAttached.erase(std::find(FAttached.begin(), FAttached.end(), key));
    }
    std::error_code ignored;
    fs::remove(found->second.file, ignored);
    FFiles.erase(found);
}
