#include "db/PathResolver.h"

#include "db/AsciiText.h"
#include "db/DbError.h"
#include "db/FilePaths.h"

#include <vector>

namespace fs = std::filesystem;

namespace {

// The path with both separators read as separators on every platform.
fs::path AsNativePath(const std::string& path)
{
    std::string native = path;
    for (char& c : native) {
        if (c == '\\' || c == '/') c = static_cast<char>(fs::path::preferred_separator);
    }
    return PathFromUtf8(native);
}

// Where resolution starts: the path's root, or the working directory for a
// relative path (as the operating system reads one).
fs::path StartOf(const fs::path& written, const std::string& wholePath)
{
    if (written.has_root_path()) return written.root_path();
    std::error_code error;
    fs::path workingDirectory = fs::current_path(error);
    if (error) throw DbConnectError("Path not found: " + wholePath);  // the working directory is gone
    return workingDirectory;
}

// Asks the operating system, which follows symbolic links and reads "." and "..".
bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

// Why the system cannot reach `path`, in the user's words, when the reason
// is more than a missing entry: a loop of symbolic links on the way, or a
// file where the path needs a folder.
void RequireReachable(const fs::path& path, const std::string& wholePath)
{
    std::error_code error;
    [[maybe_unused]] const fs::file_status found = fs::status(path, error);
    if (error == std::errc::too_many_symbolic_link_levels) {
        throw DbConnectError("Cannot open " + wholePath + ": the symbolic links at " + Utf8FromPath(path) +
                             " lead round in a loop");
    }
    // Linux says "not a directory"; Windows only that the path is not found.
    std::error_code parentError;
    if (error == std::errc::not_a_directory || (error && fs::is_regular_file(path.parent_path(), parentError))) {
        throw DbConnectError("Cannot open " + wholePath + ": " + Utf8FromPath(path.parent_path()) +
                             " is a file, not a folder");
    }
}

bool IsDotOrDotDot(const fs::path& name) { return name == "." || name == ".."; }

// The entries of `directory` whose names equal `name` ignoring letter case.
std::vector<fs::path> EntriesIgnoringCase(const fs::path& directory, const std::string& name)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        if (EqualsIgnoringCase(Utf8FromPath(it->path().filename()), name))
            found.push_back(directory / it->path().filename());
    }
    return found;
}

// One step from `directory` to `name`: as written when the system finds that,
// otherwise the one entry whose name differs only in letter case.
fs::path Descend(const fs::path& directory, const fs::path& name, const std::string& wholePath)
{
    fs::path exact = directory / name;
    if (Exists(exact)) return exact;
    RequireReachable(exact, wholePath);
    if (IsDotOrDotDot(name)) throw DbConnectError("Path not found: " + wholePath);  // no entry to look up
    std::vector<fs::path> found = EntriesIgnoringCase(directory, Utf8FromPath(name));
    if (found.empty()) throw DbConnectError("Path not found: " + wholePath);
    if (found.size() > 1) {
        throw DbConnectError("Ambiguous path " + wholePath + ": " + Utf8FromPath(found[0]) + " and " +
                             Utf8FromPath(found[1]) + " differ only in letter case");
    }
    return found[0];
}

// Resolves `written` component by component; `wholePath` is the path as
// given, for the messages.
fs::path ResolveWritten(const fs::path& written, const std::string& wholePath)
{
    fs::path resolved = StartOf(written, wholePath);
    for (const fs::path& component : written.relative_path()) {
        // An empty component comes from a trailing separator, which names the entry before it.
        if (!component.empty()) resolved = Descend(resolved, component, wholePath);
    }
    if (!Exists(resolved)) {
        RequireReachable(resolved, wholePath);
        throw DbConnectError("Path not found: " + wholePath);
    }
    return resolved;
}

}  // namespace

fs::path ResolveExistingPath(const std::string& path) { return ResolveWritten(AsNativePath(path), path); }

fs::path ResolveExistingPath(const std::string& path, const std::string& shownPath)
{
    return ResolveWritten(AsNativePath(path), shownPath);
}

fs::path ResolveNewPath(const std::string& path)
{
    fs::path written = AsNativePath(path);
    while (!written.empty() && !written.has_filename() && written.has_relative_path()) written = written.parent_path();
    fs::path name = written.filename();
    if (name.empty() || IsDotOrDotDot(name)) throw DbError("Not a name for a new database: " + path);
    fs::path parent = written.parent_path();
    fs::path resolved = ResolveWritten(parent, Utf8FromPath(parent));
    std::error_code error;
    if (!fs::is_directory(resolved, error)) {
        throw DbError("Cannot create " + path + ": " + Utf8FromPath(parent) + " is a file, not a folder");
    }
    fs::path target = resolved / name;
    if (Exists(target) || !EntriesIgnoringCase(resolved, Utf8FromPath(name)).empty()) {
        throw DbError("Already exists: " + path);
    }
    return target;
}
