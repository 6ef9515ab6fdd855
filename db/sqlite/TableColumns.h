// What the engine's catalogue says about a table: its exact name and its
// columns with their declared types.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

struct TableColumn {
    std::string name;
    std::string declaredType;
};

// The table's name as created, found regardless of letter case in `schema`
// ("main" or a free table's schema); nothing when there is no such table.
std::optional<std::string> FindTable(sqlite3* db, const std::string& schema, const std::string& table);

std::vector<TableColumn> ReadTableColumns(sqlite3* db, const std::string& schema, const std::string& table);

// The column whose name equals `name` regardless of letter case. Throws
// DbError "no such column: <name>" when there is none.
TableColumn FindColumn(const std::vector<TableColumn>& columns, const std::string& name);
