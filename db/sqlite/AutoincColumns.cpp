/*
 * Turns a column into a self-numbering one by running three CREATE TRIGGER statements made from
 * templates, and takes that back by dropping them. The triggers' presence is the only state kept:
 * one of them is looked up by name to tell whether the column is numbered, and that answer
 * overrides the declared type. Trigger names are built from the table and column names, so
 * installing, finding and dropping must be given the same names.
 */
#include "db/sqlite/AutoincColumns.h"

#include "db/AsciiText.h"
#include "db/AutoincLimit.h"
#include "db/SqlLexer.h"
#include "db/sqlite/SqliteHandle.h"
#include "db/sqlite/TableColumns.h"

namespace {

// The statements that make a column Autoinc. Placeholders: {schema}, {table},
// {column} (quoted names), {name} (trigger name prefix, quoted with the role
// appended), {message} and {usedUp} (quoted texts), {largest} (the largest
// number). Numbering refuses the row, with {usedUp}, when the column holds
// the largest number already (the row itself holds NULL, so max() leaves it
// out; a text another program wrote there is no number and is left aside).
struct TriggerText {
    const char* role;
    const char* sql;
};

// The order matters in one place: HasAutoincTriggers looks for the second entry, the numbering
// one. A column holding 1, 2 and 7 gets 8 next, and an empty one gets 1. The numbering's own
// UPDATE passes the third trigger because the old value is still NULL there.
const TriggerText Triggers[] = {
    {"refuse insert", "CREATE TRIGGER {schema}.{name} BEFORE INSERT ON {table} WHEN NEW.{column} IS NOT NULL\n"
                      "BEGIN SELECT RAISE(ABORT, {message}); END"},
    {"number", "CREATE TRIGGER {schema}.{name} AFTER INSERT ON {table} WHEN NEW.{column} IS NULL\n"
               "BEGIN SELECT RAISE(ABORT, {usedUp}) FROM (SELECT max({column}) AS largest FROM {table})\n"
               " WHERE typeof(largest) = 'integer' AND largest >= {largest};\n"
               " UPDATE {table} SET {column} = (SELECT coalesce(max({column}), 0) + 1 FROM {table})\n"
               " WHERE rowid = NEW.rowid; END"},
    {"refuse update", "CREATE TRIGGER {schema}.{name} BEFORE UPDATE OF {column} ON {table}\n"
                      " WHEN OLD.{column} IS NOT NULL AND NEW.{column} IS NOT OLD.{column}\n"
                      "BEGIN SELECT RAISE(ABORT, {message}); END"},
};

std::string TriggerName(const std::string& table, const std::string& column, const char* role)
{
    return "autoinc:" + table + ":" + column + ":" + role;
}

// The search goes on behind the inserted value, so a value that contains its own placeholder
// cannot make the loop endless.
void Replace(std::string& text, const std::string& placeholder, const std::string& value)
{
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

std::string RefusalMessage(const std::string& table, const std::string& column)
{
    return "Column \"" + column + "\" of " + table + " is Autoinc: its values are assigned by the engine";
}

}  // namespace

bool HasAutoincTriggers(sqlite3* db, const std::string& schema, const std::string& table, const std::string& column)
{
    // NOCASE, as SQLite takes table and column names in any letter case while the trigger keeps
    // the case it was made with.
    Statement find(db, "SELECT count(*) FROM " + QuoteName(schema) +
                           ".sqlite_master WHERE type = 'trigger' AND name = ?1 COLLATE NOCASE");
    find.bind(1, std::string_view(TriggerName(table, column, Triggers[1].role)));
    find.step();
    return std::get<std::int64_t>(find.column(0)) > 0;
}

void InstallAutoincTriggers(sqlite3* db, const std::string& schema, const std::string& table, const std::string& column)
{
    // Each trigger is a statement of its own; RunColumnSwitch wraps the call in a savepoint so
    // that a failure leaves none behind.
    for (const TriggerText& trigger : Triggers) {
        std::string sql = trigger.sql;
        Replace(sql, "{schema}", QuoteName(schema));
        Replace(sql, "{name}", QuoteName(TriggerName(table, column, trigger.role)));
        Replace(sql, "{table}", QuoteName(table));
        Replace(sql, "{column}", QuoteName(column));
        Replace(sql, "{message}", QuoteText(RefusalMessage(table, column)));
        Replace(sql, "{usedUp}", QuoteText(AutoincUsedUpMessage(table, column)));
        Replace(sql, "{largest}", std::to_string(kLargestAutoincNumber));
        ExecSql(db, sql);
    }
}

void DropAutoincTriggers(sqlite3* db, const std::string& schema, const std::string& table, const std::string& column)
{
    for (const TriggerText& trigger : Triggers) {
        ExecSql(db, "DROP TRIGGER IF EXISTS " + QuoteName(schema) + "." +
                        QuoteName(TriggerName(table, column, trigger.role)));
    }
}

void InstallDeclaredAutoincColumns(sqlite3* db, const std::string& schema, const std::string& table)
{
    for (const TableColumn& column : ReadTableColumns(db, schema, table)) {
        // A second trigger of the same name would be an error, hence the check. Run this only on a
        // table just made: a column switched to integer is still declared Autoinc and would be
        // numbered again.
        if (EqualsIgnoringCase(column.declaredType, AutoincTypeName) &&
            !HasAutoincTriggers(db, schema, table, column.name)) {
            InstallAutoincTriggers(db, schema, table, column.name);
        }
    }
}

std::string EffectiveColumnType(sqlite3* db, const std::string& schema, const std::string& table,
                                const std::string& column, const std::string& declaredType)
{
    // The triggers are asked first because a switch leaves the declaration alone: a column
    // declared integer with triggers is Autoinc, one declared Autoinc without them is integer.
    if (HasAutoincTriggers(db, schema, table, column)) return AutoincTypeName;
    if (EqualsIgnoringCase(declaredType, AutoincTypeName)) return "integer";
    return AsciiLower(declaredType);
}
