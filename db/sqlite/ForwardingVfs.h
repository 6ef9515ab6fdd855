// An engine file system (VFS) that hands every call on to another: the base
// of a VFS that changes only some of them (ReadOnlyOverlay.h; the tests'
// failing disk). The VFS it hands them to is its pAppData.
#pragma once

#include <sqlite3.h>

// A VFS named `name` whose every method calls the same method of `to`, with
// files of `fileSize` bytes; the caller replaces the methods it changes
// (xOpen at least, to wrap the files).
sqlite3_vfs ForwardingVfs(const char* name, sqlite3_vfs* to, int fileSize);
