/*
 * Compares the column's effective type with the wanted one, refuses what cannot be switched before
 * touching anything, then drops triggers, renames and installs triggers inside one savepoint. The
 * declaration keeps its old type; the triggers alone carry the change.
 */
#include "db/sqlite/ColumnSwitch.h"

#include "db/AsciiText.h"
#include "db/DbError.h"
#include "db/sqlite/AutoincColumns.h"
#include "db/sqlite/SqliteHandle.h"
#include "db/sqlite/TableColumns.h"

namespace {

// Letter case and white space do not tell types apart: "Char (10)" is "char(10)".
std::string NormalType(std::string_view type)
{
    std::string normal;
    for (char c : AsciiLower(type)) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') normal += c;
    }
    return normal;
}

bool IsAutoinc(const std::string& type) { return NormalType(type) == AsciiLower(AutoincTypeName); }

bool IsInteger(const std::string& type)
{
    std::string normal = NormalType(type);
    return normal == "integer" || normal == "int";
}

}  // namespace

void RunColumnSwitch(sqlite3* db, const std::string& schema, const std::string& table, const ColumnSwitch& change)
{
    TableColumn column = FindColumn(ReadTableColumns(db, schema, table), change.oldName);
    std::string currentType = EffectiveColumnType(db, schema, table, column.name, column.declaredType);
    bool wasAutoinc = IsAutoinc(currentType);
    bool toAutoinc = IsAutoinc(change.newType);
    // Autoinc to Autoinc counts as the same type but still rebuilds the triggers below, which a
    // rename needs, as their names and messages hold the column's name.
    bool sameType = NormalType(currentType) == NormalType(change.newType);
    bool switchable = (wasAutoinc && IsInteger(change.newType)) || (IsInteger(currentType) && toAutoinc);
    if (!sameType && !switchable) {
        throw DbError("Cannot change column \"" + column.name + "\" of " + table + " from " + currentType + " to " +
                      change.newType + ": only integer and Autoinc columns switch into each other");
    }
    // Names that differ only in letter case count as equal, so "Id" to "ID" renames nothing.
    bool rename = !EqualsIgnoringCase(column.name, change.newName);
    RunInSavepoint(db, "column_switch", [&] {
        // Dropped before the rename, while the old column name still leads to the trigger names.
        if (wasAutoinc) DropAutoincTriggers(db, schema, table, column.name);
        std::string name = column.name;
        if (rename) {
            ExecSql(db, "ALTER TABLE " + QuoteName(schema) + "." + QuoteName(table) + " RENAME COLUMN " +
                            QuoteName(column.name) + " TO " + QuoteName(change.newName));
            name = change.newName;
        }
        if (toAutoinc) InstallAutoincTriggers(db, schema, table, name);
    });
}
