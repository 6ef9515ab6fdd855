// What a rehearsed run (a check, a dry run) needs beyond reading the
// practice. It inserts each placeholder as the repair does, inside a
// transaction that it always rolls back, so that it finds and counts exactly
// what the repair would insert. On the local server those inserts stay in
// memory (the connection only rehearses: TDbConnection::SetAccess), so
// reading the file suffices; on a server they run there, rolled back with
// the rehearsal, and need the right to insert into the tables of the steps
// that run. The rights are asked for before the run's first search, so that
// a login without them learns at once which one it lacks, and why.
#pragma once

#include "repair/RepairFrontEnd.h"

#include <stdexcept>

class TDbConnection;

class MissingRightError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raises MissingRightError, naming the tables, when the login may not insert
// into the table of a ticked step.
void RequireRehearsalRights(TDbConnection& connection, RepairFrontEnd& frontEnd);
