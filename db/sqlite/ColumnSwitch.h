// The column switch statement of the engine's dialect:
//
//   Alter Table <table> Alter Column <old name> <new name> <type>
//
// Names bare, bracketed or double-quoted; keywords in any letter case; any
// white space (CR LF line ends included) between the words. The switch
// renames the column when the two names differ and gives it the new type.
// Only integer and Autoinc switch into each other; giving a column the type it
// has changes nothing; any other type change is refused before anything is
// done. The switch runs as one unit (a savepoint, so it also works inside a
// transaction and rolls back with it), keeps every row, index and constraint,
// and copies nothing: its cost does not depend on the number of rows.
#pragma once

#include "db/SqlLexer.h"

#include <sqlite3.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ColumnSwitch {
    std::string table;
    std::string oldName;
    std::string newName;
    std::string newType;
};

// The switch the statement asks for, or nothing when the statement is not a
// column switch. Throws DbError for a column switch that is not well formed.
std::optional<ColumnSwitch> ParseColumnSwitch(std::string_view sql, const std::vector<SqlToken>& tokens);

// Carries out the switch on `table` (its name as created) in `schema`.
void RunColumnSwitch(sqlite3* db, const std::string& schema, const std::string& table, const ColumnSwitch& change);
