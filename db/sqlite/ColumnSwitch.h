// The column switch on the local server (the statement: db/ColumnSwitchStatement.h).
// The switch renames the column when the two names differ and gives it the
// new type. Only integer and Autoinc switch into each other; giving a column
// the type it has changes nothing; any other type change is refused before
// anything is done. The switch runs as one unit (a savepoint, so it also
// works inside a transaction and rolls back with it), keeps every row, index
// and constraint, and copies nothing: its cost does not depend on the number
// of rows.
#pragma once

#include "db/ColumnSwitchStatement.h"

#include <sqlite3.h>

#include <string>

// Carries out the switch on `table` (its name as created) in `schema`.
void RunColumnSwitch(sqlite3* db, const std::string& schema, const std::string& table, const ColumnSwitch& change);
