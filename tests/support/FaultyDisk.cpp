#include "tests/support/FaultyDisk.h"

#include "db/sqlite/ForwardingVfs.h"

#include <sqlite3.h>

namespace {

const char* const ShimName = "tolvane-faulty-disk";

// The VFS the shim passes every call on to: the default one before the shim.
sqlite3_vfs* Real = nullptr;

// A file opened through the shim: the shim's methods, then the real file's
// handle right behind it (the engine allocates both as one block).
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* RealFile(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file)->real; }
const sqlite3_io_methods& RealMethods(sqlite3_file* file) { return *RealFile(file)->pMethods; }

int WriteFailure() { return FaultyDisk::Installed().Fault() == DiskFault::Full ? SQLITE_FULL : SQLITE_IOERR_WRITE; }

// The file methods: writes, syncs and truncations may fail, the rest passes through.

int ShimClose(sqlite3_file* file) { return RealMethods(file).xClose(RealFile(file)); }

int ShimRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    return RealMethods(file).xRead(RealFile(file), buffer, amount, offset);
}

int ShimWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    if (FaultyDisk::Installed().WriteFails()) return WriteFailure();
    return RealMethods(file).xWrite(RealFile(file), buffer, amount, offset);
}

int ShimTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    if (FaultyDisk::Installed().SyncOrTruncateFails()) return SQLITE_IOERR_TRUNCATE;
    return RealMethods(file).xTruncate(RealFile(file), size);
}

int ShimSync(sqlite3_file*, int)
{
    return FaultyDisk::Installed().SyncOrTruncateFails() ? SQLITE_IOERR_FSYNC : SQLITE_OK;
}

int ShimFileSize(sqlite3_file* file, sqlite3_int64* size) { return RealMethods(file).xFileSize(RealFile(file), size); }
int ShimLock(sqlite3_file* file, int level) { return RealMethods(file).xLock(RealFile(file), level); }
int ShimUnlock(sqlite3_file* file, int level) { return RealMethods(file).xUnlock(RealFile(file), level); }

int ShimCheckReservedLock(sqlite3_file* file, int* reserved)
{
    return RealMethods(file).xCheckReservedLock(RealFile(file), reserved);
}

int ShimFileControl(sqlite3_file* file, int operation, void* argument)
{
    return RealMethods(file).xFileControl(RealFile(file), operation, argument);
}

int ShimSectorSize(sqlite3_file* file) { return RealMethods(file).xSectorSize(RealFile(file)); }

int ShimDeviceCharacteristics(sqlite3_file* file) { return RealMethods(file).xDeviceCharacteristics(RealFile(file)); }

// Shared memory and memory mapping belong to version 2 and 3 of the methods;
// a real file of an older version has none.
int ShimShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** memory)
{
    if (RealMethods(file).iVersion < 2) return SQLITE_IOERR_SHMMAP;
    return RealMethods(file).xShmMap(RealFile(file), region, size, extend, memory);
}

int ShimShmLock(sqlite3_file* file, int offset, int count, int flags)
{
    if (RealMethods(file).iVersion < 2) return SQLITE_IOERR_SHMLOCK;
    return RealMethods(file).xShmLock(RealFile(file), offset, count, flags);
}

void ShimShmBarrier(sqlite3_file* file)
{
    if (RealMethods(file).iVersion >= 2) RealMethods(file).xShmBarrier(RealFile(file));
}

int ShimShmUnmap(sqlite3_file* file, int deleteFlag)
{
    if (RealMethods(file).iVersion < 2) return SQLITE_OK;
    return RealMethods(file).xShmUnmap(RealFile(file), deleteFlag);
}

int ShimFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** pages)
{
    *pages = nullptr;  // no mapping: the engine reads through xRead
    if (RealMethods(file).iVersion < 3) return SQLITE_OK;
    return RealMethods(file).xFetch(RealFile(file), offset, amount, pages);
}

int ShimUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page)
{
    if (RealMethods(file).iVersion < 3) return SQLITE_OK;
    return RealMethods(file).xUnfetch(RealFile(file), offset, page);
}

const sqlite3_io_methods ShimMethods = {
    3,
    ShimClose,
    ShimRead,
    ShimWrite,
    ShimTruncate,
    ShimSync,
    ShimFileSize,
    ShimLock,
    ShimUnlock,
    ShimCheckReservedLock,
    ShimFileControl,
    ShimSectorSize,
    ShimDeviceCharacteristics,
    ShimShmMap,
    ShimShmLock,
    ShimShmBarrier,
    ShimShmUnmap,
    ShimFetch,
    ShimUnfetch,
};

// The file system methods: all passed on to the real VFS (ForwardingVfs), the files wrapped.

int ShimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* shim = reinterpret_cast<ShimFile*>(file);
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    int rc = Real->xOpen(Real, name, shim->real, flags, outFlags);
    // The engine closes a file whose methods are set, even when the open failed.
    shim->base.pMethods = shim->real->pMethods ? &ShimMethods : nullptr;
    return rc;
}

sqlite3_vfs MakeShim()
{
    sqlite3_vfs shim = ForwardingVfs(ShimName, Real, static_cast<int>(sizeof(ShimFile)) + Real->szOsFile);
    shim.xOpen = ShimOpen;
    return shim;
}

}  // namespace

FaultyDisk& FaultyDisk::Installed()
{
    static FaultyDisk disk;
    static sqlite3_vfs shim = [] {
        sqlite3_initialize();
        Real = sqlite3_vfs_find(nullptr);
        return MakeShim();
    }();
    static const bool registered = sqlite3_vfs_register(&shim, 1) == SQLITE_OK;
    (void)registered;
    return disk;
}

void FaultyDisk::Arm(const DiskFaultPlan& plan)
{
    FPlan = plan;
    FArmed = true;
    FOperations = 0;
    FFired = false;
}

void FaultyDisk::Disarm() { FArmed = false; }

bool FaultyDisk::Fails(bool counted)
{
    if (!FArmed || !counted) return false;
    ++FOperations;
    const bool fails = FOperations == FPlan.failAt || (FPlan.persists && FFired);
    FFired = FFired || fails;
    return fails;
}
