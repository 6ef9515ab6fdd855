#include "db/sqlite/PathLength.h"

#include "db/sqlite/SqliteHandle.h"

#include <sqlite3.h>

#include <cstddef>
#include <string_view>

namespace {

// The longest suffix the engine appends to a database's path for a file of its own.
constexpr std::string_view kJournalSuffix = "-journal";

// A path short enough for a message: its beginning and its end.
std::string Shortened(const std::string& path)
{
    const std::size_t head = 60;
    const std::size_t tail = 100;
    if (path.size() <= head + tail + 3) return path;
    return path.substr(0, head) + "..." + path.substr(path.size() - tail);
}

// The path as the engine will take it, or as written when the engine cannot make it whole.
std::string FullPath(const std::filesystem::path& file)
{
    const std::string path = SqliteFileName(file);
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    std::string full(static_cast<std::size_t>(vfs->mxPathname) + 1, '\0');
    if (vfs->xFullPathname(vfs, path.c_str(), vfs->mxPathname + 1, full.data()) != SQLITE_OK) return path;
    return full.c_str();
}

// The most bytes a database file's full path may have.
std::size_t LongestDatabasePath()
{
    return static_cast<std::size_t>(sqlite3_vfs_find(nullptr)->mxPathname) - kJournalSuffix.size();
}

}  // namespace

std::optional<std::string> PathTooLong(const std::filesystem::path& file)
{
    const std::string path = FullPath(file);
    const std::size_t longest = LongestDatabasePath();
    if (path.size() <= longest) return std::nullopt;
    return "Cannot open " + Shortened(path) + ": its path is " + std::to_string(path.size()) +
           " bytes long, and the local server opens paths of at most " + std::to_string(longest) + " bytes";
}
