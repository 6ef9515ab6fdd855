#include "db/sqlite/ReadOnlyOverlay.h"

#include "db/sqlite/ForwardingVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <new>

namespace {

const char* const kVfsName = "tolvane-read-only-overlay";

// The unit the written bytes are kept in: the smallest page the engine
// knows, so a page it writes is always whole units.
constexpr sqlite3_int64 kBlock = 512;
using Block = std::array<char, kBlock>;

// The usual VFS, which every call ends in.
sqlite3_vfs* Usual = nullptr;

// What the engine wrote to one database file, in front of the file: each
// byte of the file as the engine sees it comes from a block written here,
// else from the file (as far as it still shows through), else is zero.
class Overlay {
public:
    explicit Overlay(sqlite3_file* file) : FFile(file) { Reset(); }

    sqlite3_int64 Size() const { return FSize; }
    int Read(char* out, sqlite3_int64 amount, sqlite3_int64 offset);
    int Write(const char* in, sqlite3_int64 amount, sqlite3_int64 offset);
    void Truncate(sqlite3_int64 size);
    // Forgets everything written: the file shows as it stands.
    int Reset();

private:
    // `amount` bytes from `offset` as the file shows them through, zeros beyond.
    int ReadThrough(char* out, sqlite3_int64 amount, sqlite3_int64 offset) const;
    Block BlockAt(sqlite3_int64 index) const;

    sqlite3_file* FFile;
    std::map<sqlite3_int64, Block> FBlocks;  // by index
    sqlite3_int64 FSize = 0;                 // as the engine sees the file
    sqlite3_int64 FShowing = 0;              // how much of the file shows through (less after a truncation)
};

int Overlay::Reset()
{
    FBlocks.clear();
    sqlite3_int64 size = 0;
    const int rc = FFile->pMethods->xFileSize(FFile, &size);
    FSize = FShowing = rc == SQLITE_OK ? size : 0;
    return rc;
}

int Overlay::ReadThrough(char* out, sqlite3_int64 amount, sqlite3_int64 offset) const
{
    std::memset(out, 0, static_cast<std::size_t>(amount));
    const sqlite3_int64 shown = std::min(amount, FShowing - offset);
    if (shown <= 0) return SQLITE_OK;
    const int rc = FFile->pMethods->xRead(FFile, out, static_cast<int>(shown), offset);
    return rc == SQLITE_IOERR_SHORT_READ ? SQLITE_OK : rc;  // the file shrank: zeros, as filled in
}

Block Overlay::BlockAt(sqlite3_int64 index) const
{
    if (auto found = FBlocks.find(index); found != FBlocks.end()) return found->second;
    Block block{};
    ReadThrough(block.data(), kBlock, index * kBlock);
    return block;
}

int Overlay::Read(char* out, sqlite3_int64 amount, sqlite3_int64 offset)
{
    const sqlite3_int64 inFile = std::clamp<sqlite3_int64>(FSize - offset, 0, amount);
    std::memset(out + inFile, 0, static_cast<std::size_t>(amount - inFile));
    if (const int rc = ReadThrough(out, inFile, offset); rc != SQLITE_OK) return rc;
    const sqlite3_int64 end = offset + inFile;
    for (auto block = FBlocks.lower_bound(offset / kBlock); block != FBlocks.end(); ++block) {
        const sqlite3_int64 start = block->first * kBlock;
        if (start >= end) break;
        const sqlite3_int64 from = std::max(start, offset);
        const sqlite3_int64 to = std::min(start + kBlock, end);
        std::memcpy(out + (from - offset), block->second.data() + (from - start), static_cast<std::size_t>(to - from));
    }
    return inFile < amount ? SQLITE_IOERR_SHORT_READ : SQLITE_OK;
}

int Overlay::Write(const char* in, sqlite3_int64 amount, sqlite3_int64 offset)
{
    try {
        for (sqlite3_int64 index = offset / kBlock; index * kBlock < offset + amount; ++index) {
            const sqlite3_int64 start = index * kBlock;
            const sqlite3_int64 from = std::max(start, offset);
            const sqlite3_int64 to = std::min(start + kBlock, offset + amount);
            Block block = to - from == kBlock ? Block{} : BlockAt(index);
            std::memcpy(block.data() + (from - start), in + (from - offset), static_cast<std::size_t>(to - from));
            FBlocks.insert_or_assign(index, block);
        }
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
    FSize = std::max(FSize, offset + amount);
    return SQLITE_OK;
}

void Overlay::Truncate(sqlite3_int64 size)
{
    FBlocks.erase(FBlocks.lower_bound((size + kBlock - 1) / kBlock), FBlocks.end());
    if (auto last = FBlocks.find(size / kBlock); last != FBlocks.end()) {
        const std::size_t kept = static_cast<std::size_t>(size % kBlock);
        std::fill(last->second.begin() + static_cast<std::ptrdiff_t>(kept), last->second.end(), '\0');
    }
    FShowing = std::min(FShowing, size);
    FSize = size;
}

// A database file opened through the overlay: this, then the usual VFS's
// file right behind it (the engine allocates both as one block).
struct OverlayFile {
    sqlite3_file base;
    sqlite3_file* file = nullptr;
    std::unique_ptr<Overlay> overlay;
    int level = SQLITE_LOCK_NONE;  // the lock as the engine asked for it
};

constexpr std::size_t kFileOffset =
    (sizeof(OverlayFile) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

OverlayFile& Own(sqlite3_file* file) { return *reinterpret_cast<OverlayFile*>(file); }
sqlite3_file* FileOf(sqlite3_file* file) { return Own(file).file; }
const sqlite3_io_methods& MethodsOf(sqlite3_file* file) { return *FileOf(file)->pMethods; }

int OverlayClose(sqlite3_file* file)
{
    const int rc = MethodsOf(file).xClose(FileOf(file));
    Own(file).~OverlayFile();
    return rc;
}

int OverlayRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    return Own(file).overlay->Read(static_cast<char*>(buffer), amount, offset);
}

int OverlayWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    return Own(file).overlay->Write(static_cast<const char*>(buffer), amount, offset);
}

int OverlayTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    Own(file).overlay->Truncate(size);
    return SQLITE_OK;
}

int OverlaySync(sqlite3_file*, int) { return SQLITE_OK; }  // nothing of it reaches the disk

int OverlayFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    *size = Own(file).overlay->Size();
    return SQLITE_OK;
}

// On the file only the shared lock: the levels above it, which the engine
// takes to write, are counted here alone.
int OverlayLock(sqlite3_file* file, int level)
{
    OverlayFile& own = Own(file);
    if (own.level == SQLITE_LOCK_NONE) {
        if (const int rc = MethodsOf(file).xLock(FileOf(file), SQLITE_LOCK_SHARED); rc != SQLITE_OK) return rc;
    }
    own.level = std::max(own.level, level);
    return SQLITE_OK;
}

// What was written lives as long as the engine holds the file: once it lets
// it go, another program may change the file, and the engine reads it afresh.
int OverlayUnlock(sqlite3_file* file, int level)
{
    OverlayFile& own = Own(file);
    own.level = std::min(own.level, level);
    if (level != SQLITE_LOCK_NONE) return SQLITE_OK;
    const int rc = MethodsOf(file).xUnlock(FileOf(file), SQLITE_LOCK_NONE);
    own.overlay->Reset();
    return rc;
}

int OverlayCheckReservedLock(sqlite3_file* file, int* reserved)
{
    return MethodsOf(file).xCheckReservedLock(FileOf(file), reserved);
}

int OverlayFileControl(sqlite3_file* file, int operation, void* argument)
{
    switch (operation) {
    case SQLITE_FCNTL_LOCKSTATE: *static_cast<int*>(argument) = Own(file).level; return SQLITE_OK;
    // Hints about writing the file, which is never written.
    case SQLITE_FCNTL_SIZE_HINT:
    case SQLITE_FCNTL_CHUNK_SIZE:
    case SQLITE_FCNTL_SYNC:
    case SQLITE_FCNTL_COMMIT_PHASETWO:
    case SQLITE_FCNTL_OVERWRITE: return SQLITE_OK;
    default: return MethodsOf(file).xFileControl(FileOf(file), operation, argument);
    }
}

int OverlaySectorSize(sqlite3_file* file) { return MethodsOf(file).xSectorSize(FileOf(file)); }

int OverlayDeviceCharacteristics(sqlite3_file* file)
{
    return MethodsOf(file).xDeviceCharacteristics(FileOf(file)) & ~SQLITE_IOCAP_BATCH_ATOMIC;
}

// Version 1: no shared memory (no WAL) and no memory mapping, so every page
// the engine reads comes through OverlayRead.
const sqlite3_io_methods OverlayMethods = {
    1,
    OverlayClose,
    OverlayRead,
    OverlayWrite,
    OverlayTruncate,
    OverlaySync,
    OverlayFileSize,
    OverlayLock,
    OverlayUnlock,
    OverlayCheckReservedLock,
    OverlayFileControl,
    OverlaySectorSize,
    OverlayDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

int OpenDatabaseFile(sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* own = new (file) OverlayFile{};
    own->file = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kFileOffset);
    const int reading =
        (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE)) | SQLITE_OPEN_READONLY;
    int rc = Usual->xOpen(Usual, name, own->file, reading, nullptr);
    if (rc == SQLITE_OK) {
        try {
            own->overlay = std::make_unique<Overlay>(own->file);
        } catch (const std::bad_alloc&) {
            rc = SQLITE_NOMEM;
        }
    }
    if (rc != SQLITE_OK) {
        if (own->file->pMethods) own->file->pMethods->xClose(own->file);
        own->~OverlayFile();
        file->pMethods = nullptr;
        return rc;
    }
    own->base.pMethods = &OverlayMethods;
    if (outFlags) *outFlags = flags;  // the engine writes as it asked to
    return SQLITE_OK;
}

// The database file comes through the overlay. A journal beside it may only
// be looked at (the engine reads its first byte to tell whether it is
// left over), never opened to be played back; no journal of the link's own
// is ever made (it keeps it in memory). Temporary files are the usual VFS's.
int OverlayOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    if (flags & SQLITE_OPEN_MAIN_DB) return OpenDatabaseFile(name, file, flags, outFlags);
    const int besideTheFile = SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL;
    if ((flags & besideTheFile) && !(flags & SQLITE_OPEN_READONLY)) {
        file->pMethods = nullptr;
        return SQLITE_CANTOPEN;
    }
    return Usual->xOpen(Usual, name, file, flags, outFlags);
}

int OverlayDelete(sqlite3_vfs*, const char*, int) { return SQLITE_IOERR_DELETE; }

sqlite3_vfs MakeOverlayVfs()
{
    sqlite3_vfs vfs = ForwardingVfs(kVfsName, Usual, static_cast<int>(kFileOffset) + Usual->szOsFile);
    vfs.xOpen = OverlayOpen;
    vfs.xDelete = OverlayDelete;
    return vfs;
}

}  // namespace

const char* ReadOnlyOverlayVfs()
{
    static sqlite3_vfs vfs = [] {
        sqlite3_initialize();
        Usual = sqlite3_vfs_find(nullptr);
        return MakeOverlayVfs();
    }();
    [[maybe_unused]] static const int registered = sqlite3_vfs_register(&vfs, 0);
    return kVfsName;
}
