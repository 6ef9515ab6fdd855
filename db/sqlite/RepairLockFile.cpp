#include "db/sqlite/RepairLockFile.h"

#include "db/DbError.h"
#include "db/RepairLock.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#ifdef _WIN32
#include "db/FilePaths.h"

#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#ifndef F_OFD_SETLK
#error "The repair lock needs open-file-description locks (Linux 3.15 or later)"
#endif
#endif

namespace {

// The byte after SQLite's locks (0x40000000 and the 511 bytes after it).
constexpr std::uint32_t kRepairLockByte = 0x40000000u + 512u;

std::string CannotLock(const std::string& path, const std::string& reason)
{
    return "Cannot lock " + path + " for the repair run: " + reason;
}

}  // namespace

// A database file opened for its repair lock: for writing, or for reading
// where it cannot be written (then the lock is shared).
class RepairLockHandle {
public:
    explicit RepairLockHandle(const std::string& path);
    ~RepairLockHandle();
    RepairLockHandle(const RepairLockHandle&) = delete;
    RepairLockHandle& operator=(const RepairLockHandle&) = delete;

    // False when another program holds the lock.
    bool tryLock(bool shared);
    void unlock() noexcept;

    bool heldHere = false;  // by a run of this program

private:
    std::string FPath;
    bool FWritable = true;
#ifdef _WIN32
    HANDLE FHandle = INVALID_HANDLE_VALUE;
#else
    int FDescriptor = -1;
#endif
};

#ifdef _WIN32

namespace {

// The same file reached by two paths is two keys; the locks of two handles
// exclude each other all the same.
std::string FileKey(const std::string& path) { return path; }

HANDLE OpenForLock(const std::wstring& path, DWORD access)
{
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

OVERLAPPED LockedByte()
{
    OVERLAPPED at{};
    at.Offset = kRepairLockByte;
    return at;
}

}  // namespace

RepairLockHandle::RepairLockHandle(const std::string& path) : FPath(path)
{
    const std::wstring wide = PathFromUtf8(path).wstring();
    FHandle = OpenForLock(wide, GENERIC_READ | GENERIC_WRITE);
    if (FHandle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        FWritable = false;
        FHandle = OpenForLock(wide, GENERIC_READ);
    }
    if (FHandle == INVALID_HANDLE_VALUE)
        throw DbError(CannotLock(path, "Windows error " + std::to_string(GetLastError())));
}

RepairLockHandle::~RepairLockHandle() { CloseHandle(FHandle); }

bool RepairLockHandle::tryLock(bool shared)
{
    OVERLAPPED at = LockedByte();
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (FWritable && !shared ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (LockFileEx(FHandle, flags, 0, 1, 0, &at)) return true;
    if (GetLastError() == ERROR_LOCK_VIOLATION) return false;
    throw DbError(CannotLock(FPath, "Windows error " + std::to_string(GetLastError())));
}

void RepairLockHandle::unlock() noexcept
{
    OVERLAPPED at = LockedByte();
    UnlockFileEx(FHandle, 0, 1, 0, &at);
}

#else

namespace {

// The file's device and inode: the same file under any path is one key.
std::string FileKey(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) throw DbError(CannotLock(path, std::strerror(errno)));
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

struct flock LockedByte(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kRepairLockByte;
    lock.l_len = 1;
    return lock;
}

}  // namespace

RepairLockHandle::RepairLockHandle(const std::string& path) : FPath(path)
{
    FDescriptor = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (FDescriptor < 0 && (errno == EACCES || errno == EROFS)) {
        FWritable = false;
        FDescriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (FDescriptor < 0) throw DbError(CannotLock(path, std::strerror(errno)));
}

RepairLockHandle::~RepairLockHandle() { close(FDescriptor); }

bool RepairLockHandle::tryLock(bool shared)
{
    struct flock lock = LockedByte(FWritable && !shared ? F_WRLCK : F_RDLCK);
    if (fcntl(FDescriptor, F_OFD_SETLK, &lock) == 0) return true;
    if (errno == EAGAIN || errno == EACCES) return false;
    throw DbError(CannotLock(FPath, std::strerror(errno)));
}

void RepairLockHandle::unlock() noexcept
{
    struct flock lock = LockedByte(F_UNLCK);
    fcntl(FDescriptor, F_OFD_SETLK, &lock);
}

#endif

namespace {

// Every file this program has locked, by FileKey, open until the program ends.
std::map<std::string, std::unique_ptr<RepairLockHandle>>& OpenedFiles()
{
    static std::map<std::string, std::unique_ptr<RepairLockHandle>> files;
    return files;
}

std::mutex& OpenedFilesMutex()
{
    static std::mutex mutex;
    return mutex;
}

RepairLockHandle& TakeLock(const std::string& path, bool shared)
{
    const std::lock_guard<std::mutex> guard(OpenedFilesMutex());
    std::unique_ptr<RepairLockHandle>& handle = OpenedFiles()[FileKey(path)];
    if (!handle) handle = std::make_unique<RepairLockHandle>(path);
    if (handle->heldHere || !handle->tryLock(shared)) throw DbError(RepairLockedMessage);
    handle->heldHere = true;
    return *handle;
}

}  // namespace

RepairLockFile::RepairLockFile(const std::string& path, bool shared) : FHandle(TakeLock(path, shared)) {}

RepairLockFile::~RepairLockFile()
{
    const std::lock_guard<std::mutex> guard(OpenedFilesMutex());
    FHandle.unlock();
    FHandle.heldHere = false;
}
