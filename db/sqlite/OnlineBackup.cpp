#include "db/sqlite/OnlineBackup.h"

#include "db/DbDateTime.h"
#include "db/DbError.h"
#include "db/FilePaths.h"
#include "db/PathResolver.h"
#include "db/SqlLexer.h"
#include "db/sqlite/CopyStructureCheck.h"
#include "db/sqlite/SqliteHandle.h"
#include "db/sqlite/SqliteSession.h"

#include <cstdint>
#include <cstdio>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Room kept beyond the files themselves for each file's journal while it is
// written (the journal of a copy into an empty file holds little more than
// its header) and the folder's entries.
constexpr std::uintmax_t kReservePerFile = 64 * 1024;

std::string SizeInWords(std::uintmax_t bytes)
{
    if (bytes < 1000 * 1000) return std::to_string((bytes + 999) / 1000) + " KB";
    char text[32];
    if (bytes < 1000ull * 1000 * 1000)
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    else
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / 1e9);
    return text;
}

fs::path FolderForCopies(const std::string& folder)
{
    const fs::path place = ResolveExistingPath(folder);
    std::error_code error;
    if (!fs::is_directory(place, error)) throw DbError(folder + " is not a folder");
    return place;
}

void RequireSpaceForCopy(const fs::path& place, const std::string& folder, const std::vector<fs::path>& files)
{
    std::uintmax_t needed = 0;
    std::error_code error;
    for (const fs::path& file : files) {
        needed += fs::file_size(file, error) + kReservePerFile;
        if (error) throw DbError("Cannot read " + Utf8FromPath(file) + ": " + error.message());
    }
    const fs::space_info space = fs::space(place, error);
    if (error) throw DbError("Cannot tell the free space of " + folder + ": " + error.message());
    if (space.available < needed)
        throw DbError("There is not enough free space in " + folder + " for a copy of the practice: it needs " +
                      SizeInWords(needed) + ", and " + SizeInWords(space.available) + " are free");
}

// "PRACTICE1-2024-05-01-143005": the practice's folder and the local time.
std::string CopyName(const fs::path& practiceFolder)
{
    std::string name = Utf8FromPath(practiceFolder.filename());
    if (name.empty() || name == "." || name == "..") name = "practice";
    std::string stamp = DbDateTime::now().toIso();  // "2024-05-01 14:30:05"
    std::string compact;
    for (const char c : stamp)
        if (c != ':') compact += c == ' ' ? '-' : c;
    return name + "-" + compact;
}

// A new folder of that name, or of that name with "-2", "-3"... after it:
// an existing entry is never used.
fs::path MakeCopyFolder(const fs::path& place, const std::string& name)
{
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::string candidate = attempt == 1 ? name : name + "-" + std::to_string(attempt);
        const fs::path folder = place / PathFromUtf8(candidate);
        std::error_code error;
        if (fs::create_directory(folder, error)) return folder;
        if (error) throw DbError("Cannot make the folder " + Utf8FromPath(folder) + ": " + error.message());
    }
    throw DbError("Cannot find a free name for the copy in " + Utf8FromPath(place));
}

// The copy's folder, removed with everything in it unless kept.
class PartialCopy {
public:
    explicit PartialCopy(fs::path folder) : FFolder(std::move(folder)) {}
    ~PartialCopy()
    {
        if (!FKept) RemoveTree(FFolder);
    }
    PartialCopy(const PartialCopy&) = delete;
    PartialCopy& operator=(const PartialCopy&) = delete;

    const fs::path& Folder() const { return FFolder; }
    void Keep() { FKept = true; }

private:
    fs::path FFolder;
    bool FKept = false;
};

// The rows of each counted table the database holds, by the table's name as stored.
using RowCounts = std::vector<std::pair<std::string, std::string>>;

RowCounts CountRows(sqlite3* db, const std::vector<std::string>& tables)
{
    RowCounts counts;
    for (const std::string& table : tables) {
        Statement find(db, "SELECT name FROM main.sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
        find.bind(1, std::string_view(table));
        if (!find.step()) continue;
        const std::string name = find.columnText(0);
        Statement count(db, "SELECT count(*) FROM main." + QuoteName(name));
        count.step();
        counts.emplace_back(name, count.columnText(0));
    }
    return counts;
}

void CompareRowCounts(const RowCounts& original, const RowCounts& copied, const std::string& copyPath)
{
    if (original == copied) return;
    for (std::size_t i = 0; i < original.size(); ++i) {
        const std::string inCopy = i < copied.size() && copied[i].first == original[i].first ? copied[i].second : "no";
        if (inCopy != original[i].second)
            throw DbError("The copy " + copyPath + " does not hold what the practice holds: " + original[i].first +
                          " has " + original[i].second + " rows in the practice and " + inCopy + " in the copy");
    }
    throw DbError("The copy " + copyPath + " holds tables the practice does not");
}

void RunOnlineBackup(sqlite3* from, sqlite3* to, const fs::path& source, const fs::path& copy)
{
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) ThrowEngineError(to);
    // Every page in one step: the whole file within the read transaction at hand.
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    const std::string copying = "Cannot copy " + Utf8FromPath(source) + " to " + Utf8FromPath(copy) + ": ";
    if (stepped != SQLITE_DONE) throw EngineError(from, stepped, copying + sqlite3_errstr(stepped));
    if (finished != SQLITE_OK) throw EngineError(to, finished, copying + sqlite3_errmsg(to));
}

// The copy's file, made empty, and no more open to others than the file it
// copies (the engine makes new files readable by everyone the umask lets).
SqlitePtr CreateCopyFile(const fs::path& source, const fs::path& copy)
{
    SqlitePtr file;
    try {
        file = OpenSqlite(copy, true);
    } catch (const DbError& error) {
        throw DbError("Cannot create " + Utf8FromPath(copy) + ": " + error.what());
    }
    std::error_code error;
    const fs::perms sourcePermissions = fs::status(source, error).permissions();
    if (!error) fs::permissions(copy, sourcePermissions & fs::perms::all, error);
    if (error)
        throw DbError("Cannot give " + Utf8FromPath(copy) + " the permissions of its practice: " + error.message());
    return file;
}

// Copies one database file and verifies the copy.
void CopyDatabaseFile(const fs::path& source, const fs::path& copy, const std::vector<std::string>& countedTables)
{
    SqlitePtr from = OpenSqlite(source);
    SqliteSession::Configure(from.get());  // waits for a file another program is busy writing
    // The counts and the copy in one read transaction: both see the file at
    // one moment, whatever other programs write meanwhile.
    ExecSql(from.get(), "BEGIN");
    const RowCounts original = CountRows(from.get(), countedTables);
    {
        SqlitePtr to = CreateCopyFile(source, copy);
        RunOnlineBackup(from.get(), to.get(), source, copy);
    }
    ExecSql(from.get(), "COMMIT");

    const std::string copyPath = Utf8FromPath(copy);
    SqlitePtr written = OpenSqlite(copy);
    CheckStructureOfCopy(written.get(), copyPath);
    CompareRowCounts(original, CountRows(written.get(), countedTables), copyPath);
}

}  // namespace

std::string BackUpLocalPractice(const LocalPracticeFiles& practice, const std::string& folder,
                                const std::vector<std::string>& countedTables)
{
    const fs::path place = FolderForCopies(folder);
    RequireSpaceForCopy(place, folder, practice.files);
    PartialCopy copy(MakeCopyFolder(place, CopyName(practice.folder)));
    try {
        for (const fs::path& file : practice.files)
            CopyDatabaseFile(file, copy.Folder() / file.filename(), countedTables);
        SyncFolder(copy.Folder());
        SyncFolder(place);
    } catch (const DbError& error) {
        throw DbError("The copy of the practice in " + folder +
                      " failed, and what was made of it was removed: " + error.what());
    }
    copy.Keep();
    return Utf8FromPath(practice.isDictionary ? copy.Folder() / practice.files.front().filename() : copy.Folder());
}
