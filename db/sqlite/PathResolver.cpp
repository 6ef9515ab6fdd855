/*
 * Turns a connect path as written into one the file system accepts, walking from its root one
 * component at a time and carrying the spelling found so far into the next step. A new path reuses
 * that walk for its parent and then checks that its last component is free.
 */
#include "db/sqlite/PathResolver.h"

#include "db/DbError.h"
#include "db/SqlLexer.h"

#include <vector>

namespace fs = std::filesystem;

namespace {

// The path with both separators read as separators on every platform.
fs::path AsNativePath(const std::string& path) {
    std::string native = path;
    for (char& c : native) {
        // Without this, a POSIX system would take "DATA\X.ADD" as one file name rather than two
        // components.
        if (c == '\\' || c == '/') c = static_cast<char>(fs::path::preferred_separator);
    }
    return fs::path(native);
}

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// The entries of `directory` whose names equal `name` ignoring letter case.
std::vector<fs::path> EntriesIgnoringCase(const fs::path& directory, const std::string& name) {
    std::vector<fs::path> found;
    std::error_code error;
    // An empty directory stands for the current one. A directory that cannot be read ends the
    // loop, so its entries count as not found.
    for (fs::directory_iterator it(directory.empty() ? fs::path(".") : directory, error), end; !error && it != end;
         it.increment(error)) {
        if (EqualsIgnoringCase(it->path().filename().string(), name)) found.push_back(directory / it->path().filename());
    }
    return found;
}

// One step down from `directory` to the entry named `name`.
fs::path Descend(const fs::path& directory, const fs::path& name, const std::string& wholePath) {
    fs::path exact = directory / name;
    // Trying the written spelling first also saves listing the directory.
    if (Exists(exact)) return exact;
    std::vector<fs::path> found = EntriesIgnoringCase(directory, name.string());
    if (found.empty()) throw DbConnectError("Path not found: " + wholePath);
    if (found.size() > 1) {
        throw DbConnectError("Ambiguous path " + wholePath + ": " + found[0].string() + " and " + found[1].string() +
                             " differ only in letter case");
    }
    return found[0];
}

}  // namespace

fs::path ResolveExistingPath(const std::string& path) {
    fs::path written = AsNativePath(path);
    fs::path resolved = written.root_path();
    for (const fs::path& component : written.relative_path()) {
        if (component.empty() || component == ".") continue;
        resolved = component == ".." ? resolved.parent_path() : Descend(resolved, component, path);
    }
    // Covers paths with no component to descend into, such as a bare root.
    if (!Exists(resolved.empty() ? fs::path(".") : resolved)) throw DbConnectError("Path not found: " + path);
    return resolved;
}

fs::path ResolveNewPath(const std::string& path) {
    fs::path written = AsNativePath(path);
    while (!written.empty() && !written.has_filename() && written.has_relative_path()) written = written.parent_path();
    fs::path name = written.filename();
    // A bare root such as "/" has no last component and ends here.
    if (name.empty()) throw DbError("Not a name for a new database: " + path);
    fs::path parent = written.parent_path();
    fs::path resolved = parent.empty() ? fs::path() : ResolveExistingPath(parent.string()) ;
    fs::path target = resolved / name;
    // With "Data.add" present, "DATA.ADD" is refused too; otherwise a later lookup of "data.add"
    // would be ambiguous.
    if (Exists(target) || EntriesIgnoringCase(resolved, name.string()).size() > 0) {
        throw DbError("Already exists: " + path);
    }
    return target;
}
