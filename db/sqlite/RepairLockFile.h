// The repair lock of a data dictionary on the local server (db/RepairLock.h):
// an operating-system lock on one byte of the file, which the system
// releases when the program ends, however it ends.
//
// SQLite locks a database file on the bytes 0x40000000 to 0x400001FF and
// never reads or writes the page that holds them (with pages of 1 KiB or
// more, as in every file the engine makes). The repair lock is the byte
// right after them, 0x40000200: no SQLite lock ever meets it, and a lock
// there never stands in the way of reading or writing the file, even where
// locks are mandatory.
//
// On Linux it is an open-file-description lock (F_OFD_SETLK), which belongs
// to the descriptor opened for it rather than to the program: SQLite closing
// a descriptor of its own does not drop it. The other way round, closing any
// descriptor of the file would drop the record locks SQLite holds on it in
// this program; so the descriptor is opened once per file and kept open
// until the program ends, and two runs in one program are told apart beside
// it. On Windows it is LockFileEx on the same byte.
//
// A run that cannot change the practice (the program may only read the file,
// or the run only rehearses) gets a shared lock: such runs do not keep each
// other out, but keep out a run that can (and are kept out by it).
#pragma once

#include <string>

class RepairLockHandle;

class RepairLockFile {
public:
    // Takes the lock on the database file `path`, shared when `shared` is
    // set or the file cannot be written, or throws a DbError with
    // RepairLockedMessage when another run holds it.
    RepairLockFile(const std::string& path, bool shared);
    ~RepairLockFile();
    RepairLockFile(const RepairLockFile&) = delete;
    RepairLockFile& operator=(const RepairLockFile&) = delete;

private:
    RepairLockHandle& FHandle;
};
