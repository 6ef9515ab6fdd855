// The repair lock of a practice on the server (db/RepairLock.h): an advisory
// lock held by the session. The server keeps advisory locks per database, so
// the lock is the practice's; it ends with the session, also when the
// program dies or the link breaks.
#pragma once

#include "db/postgres/PgLink.h"

#include <string>

// Takes the lock; false when another session holds it. Throws the server's
// error when the statement fails.
bool TryServerRepairLock(PgLink& link, bool fenced);
// Releases the lock this session holds.
void ReleaseServerRepairLock(PgLink& link, bool fenced);
// Who holds the lock, as a sentence for the user ("It is held by a run from
// the workstation at 10.1.2.3 whose session has been idle for 12 s; ..."),
// or the empty text when the server does not tell (another role's session,
// or the lock was let go meanwhile).
std::string ServerRepairLockHolder(PgLink& link, bool fenced);
