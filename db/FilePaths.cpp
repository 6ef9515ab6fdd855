/*
 * Converts between UTF-8 text and paths, and creates, removes, swaps and flushes files with the
 * differences between Windows and other systems kept inside. On POSIX systems a new file is
 * durable once SyncFile has written its contents and SyncFolder its name; on Windows SyncFolder
 * does nothing. ExchangeFiles tries the one-step swap where Linux offers it and falls back to
 * renames.
 */
#include "db/FilePaths.h"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

std::filesystem::path PathFromUtf8(std::string_view text)
{
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

void RemoveTree(const std::filesystem::path& path)
{
    std::error_code error;
    // symlink_status looks at the entry itself, so a symbolic link to a folder is removed as a
    // link and the folder it points to keeps its contents.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path, error))) {
        // The names are gathered before anything is deleted, because removing entries while a
        // directory iterator is open may or may not change what it returns.
        std::vector<std::filesystem::path> entries;
        for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
            entries.push_back(it->path());
        for (const std::filesystem::path& entry : entries) RemoveTree(entry);
    }
    std::filesystem::remove(path, error);
}

std::FILE* CreateNewFile(const std::filesystem::path& path)
{
#ifdef _WIN32
    const int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (!file) _close(fd);
#else
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "w");
    if (!file) close(fd);
#endif
    return file;
}

namespace {

// In three renames; a failing one is undone, and so are those before it.
void ExchangeByRenames(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::filesystem::path aside = a;
    aside += ".exchange";
    std::filesystem::rename(a, aside);
    try {
        std::filesystem::rename(b, a);
    } catch (const std::filesystem::filesystem_error&) {
        // The undo uses the overload that does not throw, so the caller gets the error of the
        // rename that failed.
        std::error_code ignored;
        std::filesystem::rename(aside, a, ignored);
        throw;
    }
    try {
        std::filesystem::rename(aside, b);
    } catch (const std::filesystem::filesystem_error&) {
        std::error_code ignored;
        // Here `a` already names what `b` named. It must go back first, which frees the name `a`
        // for the file set aside.
        std::filesystem::rename(a, b, ignored);
        std::filesystem::rename(aside, a, ignored);
        throw;
    }
}

}  // namespace

void ExchangeFiles(const std::filesystem::path& a, const std::filesystem::path& b)
{
#ifdef __linux__
    if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return;
    const int reason = errno;
    // A file system that cannot swap names (some network file systems) is left to the renames.
    if (reason != EINVAL && reason != ENOSYS && reason != ENOTSUP)
        throw std::filesystem::filesystem_error("cannot swap the files", a, b,
                                                std::error_code(reason, std::generic_category()));
#endif
    ExchangeByRenames(a, b);
}

bool SyncFile(std::FILE* file)
{
    // fsync and _commit reach only what the C library has handed to the system, so its buffer is
    // flushed first. ferror also catches a write that failed earlier.
    if (std::fflush(file) != 0 || std::ferror(file)) return false;
#ifdef _WIN32
    return _commit(_fileno(file)) == 0;
#else
    return fsync(fileno(file)) == 0;
#endif
}

void SyncFolder([[maybe_unused]] const std::filesystem::path& folder)
{
#ifndef _WIN32
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
#endif
}
