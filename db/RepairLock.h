// The repair lock: one repair run at a time on a practice. A run holds it
// from its first pass to its end (a dry run too); a run that finds it held
// by another fails at once with RepairLockedMessage, having changed nothing.
//
// Each engine keeps it where a run that dies cannot leave it behind: the
// remote server as a session-level advisory lock of the practice's database,
// the local server as an operating-system lock on the data dictionary file
// (db/sqlite/RepairLockFile.h). Either goes with the link or the process.
#pragma once

#include "db/TDbConnection.h"

inline constexpr const char* RepairLockedMessage =
    "Another Tolvane run is repairing this practice; wait for it to finish and run again.";

// The repair lock held as long as this guard: taken when it is made (or
// refused with a DbError), released when it goes.
class DbRepairLock {
public:
    explicit DbRepairLock(TDbConnection& connection) : FConnection(connection) { FConnection.LockForRepair(); }
    ~DbRepairLock() { FConnection.UnlockForRepair(); }
    DbRepairLock(const DbRepairLock&) = delete;
    DbRepairLock& operator=(const DbRepairLock&) = delete;

private:
    TDbConnection& FConnection;
};
