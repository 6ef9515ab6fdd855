/*
 * Looks up a table and its columns in SQLite's catalogue, then picks one column out of that list
 * by name. Nothing is cached, so each call sees the schema as it stands.
 */
#include "db/sqlite/TableColumns.h"

#include "db/AsciiText.h"
#include "db/DbError.h"
#include "db/SqlLexer.h"
#include "db/sqlite/SqliteHandle.h"

std::optional<std::string> FindTable(sqlite3* db, const std::string& schema, const std::string& table)
{
    // A schema name cannot be a bound parameter, so it is quoted into the text, while the table
    // name is bound.
    Statement find(db, "SELECT name FROM " + QuoteName(schema) +
                           ".sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    find.bind(1, std::string_view(table));
    if (!find.step()) return std::nullopt;
    return find.columnText(0);
}

std::vector<TableColumn> ReadTableColumns(sqlite3* db, const std::string& schema, const std::string& table)
{
    // An unknown table gives no rows here, hence an empty list and no error.
    Statement info(db, "SELECT name, type FROM pragma_table_info(?1, ?2)");
    info.bind(1, std::string_view(table));
    info.bind(2, std::string_view(schema));
    std::vector<TableColumn> columns;
    while (info.step()) columns.push_back({info.columnText(0), info.columnText(1)});
    return columns;
}

TableColumn FindColumn(const std::vector<TableColumn>& columns, const std::string& name)
{
    for (const TableColumn& column : columns) {
        if (EqualsIgnoringCase(column.name, name)) return column;
    }
    throw DbError("no such column: " + name);
}
