/*
 * Builds an engine file system whose methods pass each call to a second one, found through
 * pAppData. ForwardingVfs fills the method table. Each forwarder then hands the target its own
 * structure as first argument, so the target finds its own pAppData there. No state is kept
 * besides that pointer, so the target must outlive the result.
 */
#include "db/sqlite/ForwardingVfs.h"

namespace {

sqlite3_vfs* To(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

int ForwardOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    // The target sets the methods of `file` itself, so later reads and writes bypass this table
    // unless a replaced xOpen wraps them.
    return To(vfs)->xOpen(To(vfs), name, file, flags, outFlags);
}

int ForwardDelete(sqlite3_vfs* vfs, const char* name, int syncDir) { return To(vfs)->xDelete(To(vfs), name, syncDir); }

int ForwardAccess(sqlite3_vfs* vfs, const char* name, int flags, int* result)
{
    return To(vfs)->xAccess(To(vfs), name, flags, result);
}

int ForwardFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    return To(vfs)->xFullPathname(To(vfs), name, size, out);
}

void* ForwardDlOpen(sqlite3_vfs* vfs, const char* name) { return To(vfs)->xDlOpen(To(vfs), name); }
void ForwardDlError(sqlite3_vfs* vfs, int size, char* message) { To(vfs)->xDlError(To(vfs), size, message); }

void (*ForwardDlSym(sqlite3_vfs* vfs, void* library, const char* symbol))(void)
{
    return To(vfs)->xDlSym(To(vfs), library, symbol);
}

void ForwardDlClose(sqlite3_vfs* vfs, void* library) { To(vfs)->xDlClose(To(vfs), library); }
int ForwardRandomness(sqlite3_vfs* vfs, int size, char* out) { return To(vfs)->xRandomness(To(vfs), size, out); }
int ForwardSleep(sqlite3_vfs* vfs, int microseconds) { return To(vfs)->xSleep(To(vfs), microseconds); }
int ForwardCurrentTime(sqlite3_vfs* vfs, double* now) { return To(vfs)->xCurrentTime(To(vfs), now); }
int ForwardGetLastError(sqlite3_vfs* vfs, int size, char* out) { return To(vfs)->xGetLastError(To(vfs), size, out); }

int ForwardCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now)
{
    sqlite3_vfs* to = To(vfs);
    // A version 1 target has no such field, so the version is tested before the pointer is read.
    // The fallback turns Julian days into milliseconds: 2440587.5 days gives 210866760000000.
    if (to->iVersion >= 2 && to->xCurrentTimeInt64) return to->xCurrentTimeInt64(to, now);
    double days = 0;
    const int rc = to->xCurrentTime(to, &days);
    *now = static_cast<sqlite3_int64>(days * 86400000.0);
    return rc;
}

}  // namespace

sqlite3_vfs ForwardingVfs(const char* name, sqlite3_vfs* to, int fileSize)
{
    sqlite3_vfs vfs{};
    vfs.iVersion = 2;
    vfs.szOsFile = fileSize;
    vfs.mxPathname = to->mxPathname;
    // Only the pointer is kept: the name must stay valid as long as the VFS is in use.
    vfs.zName = name;
    vfs.pAppData = to;
    vfs.xOpen = ForwardOpen;
    vfs.xDelete = ForwardDelete;
    vfs.xAccess = ForwardAccess;
    vfs.xFullPathname = ForwardFullPathname;
    vfs.xDlOpen = ForwardDlOpen;
    vfs.xDlError = ForwardDlError;
    vfs.xDlSym = ForwardDlSym;
    vfs.xDlClose = ForwardDlClose;
    vfs.xRandomness = ForwardRandomness;
    vfs.xSleep = ForwardSleep;
    vfs.xCurrentTime = ForwardCurrentTime;
    vfs.xGetLastError = ForwardGetLastError;
    vfs.xCurrentTimeInt64 = ForwardCurrentTimeInt64;
    return vfs;
}
