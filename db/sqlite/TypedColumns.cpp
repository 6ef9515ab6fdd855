/*
 * Turns the declared column types of a table into temporary triggers that check what is written.
 * The declared type picks a rule, the rule's SQL is filled in with the column's name, and the
 * conditions of all typed columns are joined into one trigger for inserts and one for updates,
 * which call an SQL function that fails the statement. A second pair of triggers then turns empty
 * texts into NULL. The function has to be registered on the link before a checked table is written
 * to.
 */
#include "db/sqlite/TypedColumns.h"

#include "db/AsciiText.h"
#include "db/SqlLexer.h"
#include "db/sqlite/SqliteHandle.h"
#include "db/sqlite/TableColumns.h"

#include <string_view>
#include <vector>

namespace {

const char* const RefuseFunction = "tolvane_refuse_value";

// What each typed column accepts. Dates are read with a modifier so that the
// engine settles impossible days (2023-02-29 becomes 2023-03-01): only a real
// date reads back as itself. {v} stands for the value written. The type
// name is the declared type without its width and letter case ignored.
struct TypeRule {
    // Lower case and without blanks, since RuleFor compares each with the whole result of
    // TypeName.
    std::vector<std::string_view> typeNames;
    const char* holds;     // for the refusal message
    const char* accepts;   // SQL over {v}, NULL aside
    bool emptyTextIsNull;  // '' is stored as NULL instead of being refused
};

// The date rules compare with IS because date() gives NULL for text it cannot read: with = the
// whole condition would be NULL, the trigger would not fire and the value would slip through. Only
// the full form passes: '09:30' reads back from time() as '09:30:00' and is refused. In an integer
// column 1.5 fails on its type and 2147483648 on the range.
const TypeRule TypeRules[] = {
    {{"integer", "int", "smallint", "shortint", "autoinc"},
     "whole numbers from -2147483648 to 2147483647",
     "typeof({v}) = 'integer' AND {v} BETWEEN -2147483648 AND 2147483647",
     true},
    {{"logical", "boolean"}, "logical values (True or False)", "typeof({v}) = 'integer' AND {v} IN (0, 1)", false},
    {{"numeric", "decimal", "money", "curdouble", "double", "real", "float"},
     "numbers",
     "typeof({v}) IN ('integer', 'real')",
     true},
    {{"date"}, "dates (YYYY-MM-DD)", "typeof({v}) = 'text' AND date({v}, '+0 days') IS {v}", true},
    {{"timestamp", "datetime", "modtime"},
     "dates and times (YYYY-MM-DD HH:MM:SS)",
     "typeof({v}) = 'text' AND datetime({v}, '+0 days') IS {v}",
     true},
    {{"time"}, "times (HH:MM:SS)", "typeof({v}) = 'text' AND time({v}) IS {v}", true},
};

// "numeric(10,2)" -> "numeric", "Autoinc" -> "autoinc".
std::string TypeName(std::string_view declaredType)
{
    std::string name;
    for (char c : AsciiLower(declaredType.substr(0, declaredType.find('(')))) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') name += c;
    }
    return name;
}

// The name must match whole, so a type that no rule lists, such as char, gives null and its column
// goes unchecked.
const TypeRule* RuleFor(std::string_view declaredType)
{
    const std::string name = TypeName(declaredType);
    for (const TypeRule& rule : TypeRules) {
        for (std::string_view typeName : rule.typeNames) {
            if (name == typeName) return &rule;
        }
    }
    return nullptr;
}

std::string Replaced(std::string text, std::string_view placeholder, const std::string& value)
{
    // The search resumes behind the inserted value, so a column whose own name contains the
    // placeholder is not expanded again and the loop ends.
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
    return text;
}

// For NULL this is false and not NULL, because typeof then gives 'null'; the conditions built on
// it stay definite.
std::string EmptyText(const std::string& v) { return "(typeof(" + v + ") = 'text' AND " + v + " = '')"; }

struct TypedColumn {
    std::string name;
    // Points into TypeRules, which lasts as long as the program.
    const TypeRule* rule;

    std::string value(const char* row) const { return std::string(row) + "." + QuoteName(name); }
    // SQL that is true when the value must be refused. An empty text passes here if the rule
    // stores it as NULL, since it is still in place when the BEFORE trigger runs; in a logical
    // column it is refused.
    std::string refused(const char* row) const
    {
        const std::string v = value(row);
        std::string empty = rule->emptyTextIsNull ? " OR " + EmptyText(v) : "";
        return "NOT (" + v + " IS NULL OR (" + Replaced(rule->accepts, "{v}", v) + ")" + empty + ")";
    }
    // Checks a value only when the update changes it, so a row with an odd value stored earlier
    // can still have its other columns edited. IS NOT also sees a change from or to NULL, where <>
    // would give NULL.
    std::string refusedOnUpdate() const
    {
        return "(NEW." + QuoteName(name) + " IS NOT OLD." + QuoteName(name) + " AND " + refused("NEW") + ")";
    }
    std::string emptyText(const char* row) const { return EmptyText(value(row)); }
};

std::vector<TypedColumn> TypedColumnsOf(sqlite3* db, const std::string& schema, const std::string& table)
{
    std::vector<TypedColumn> typed;
    for (const TableColumn& column : ReadTableColumns(db, schema, table)) {
        if (const TypeRule* rule = RuleFor(column.declaredType)) typed.push_back({column.name, rule});
    }
    return typed;
}

// The triggers of all schemas share the link's temporary schema, so the name carries the schema
// too; otherwise equal table names in two schemas would clash.
std::string TriggerName(const std::string& schema, const std::string& table, const char* role)
{
    return QuoteName("typed:" + schema + ":" + table + ":" + role);
}

std::string Joined(const std::vector<std::string>& parts, const char* separator)
{
    std::string joined;
    for (const std::string& part : parts) joined += (joined.empty() ? "" : separator) + part;
    return joined;
}

// BEFORE INSERT or BEFORE UPDATE: refuses the first value not of its column's type.
std::string RefusalTrigger(const std::string& schema, const std::string& table, const std::vector<TypedColumn>& columns,
                           bool onUpdate)
{
    std::vector<std::string> conditions;
    std::string body;
    for (const TypedColumn& column : columns) {
        const std::string refused = onUpdate ? column.refusedOnUpdate() : column.refused("NEW");
        conditions.push_back(refused);
        // One SELECT per column, in column order. Its WHERE lets the function run only for a
        // refused value, and the error it raises ends the statement, so the message names the
        // first offending column.
        body += " SELECT " + std::string(RefuseFunction) + "(" + QuoteText(table) + ", " + QuoteText(column.name) +
                ", " + QuoteText(column.rule->holds) + ", NEW." + QuoteName(column.name) + ") WHERE " + refused + ";\n";
    }
    return "CREATE TEMP TRIGGER " + TriggerName(schema, table, onUpdate ? "refuse update" : "refuse insert") +
           (onUpdate ? " BEFORE UPDATE ON " : " BEFORE INSERT ON ") + QuoteName(schema) + "." + QuoteName(table) +
           "\nWHEN " + Joined(conditions, " OR ") + "\nBEGIN\n" + body + "END";
}

// AFTER INSERT or AFTER UPDATE: an empty text in a number or date column becomes NULL.
std::string EmptyToNullTrigger(const std::string& schema, const std::string& table,
                               const std::vector<TypedColumn>& columns, bool onUpdate)
{
    // SQLite triggers cannot assign to NEW, so the stored row is updated afterwards. That UPDATE
    // sets off the update triggers in turn: NULL passes the refusal, and as all empty texts were
    // cleared at once, the WHEN of the AFTER UPDATE trigger no longer holds.
    std::vector<std::string> conditions;
    std::vector<std::string> assignments;
    for (const TypedColumn& column : columns) {
        if (!column.rule->emptyTextIsNull) continue;
        conditions.push_back(column.emptyText("NEW"));
        const std::string name = QuoteName(column.name);
        // Each such column is assigned, but only an empty text changes: a row holding '' and 5
        // becomes NULL and 5.
        assignments.push_back(std::string(name)
                                  .append(" = CASE WHEN ")
                                  .append(EmptyText(name))
                                  .append(" THEN NULL ELSE ")
                                  .append(name)
                                  .append(" END"));
    }
    if (conditions.empty()) return {};
    // Inside a trigger the table is named without its schema; the temporary
    // schema has no table of that name, so the name reaches the table itself.
    return "CREATE TEMP TRIGGER " + TriggerName(schema, table, onUpdate ? "empty update" : "empty insert") +
           (onUpdate ? " AFTER UPDATE ON " : " AFTER INSERT ON ") + QuoteName(schema) + "." + QuoteName(table) +
           "\nWHEN " + Joined(conditions, " OR ") + "\nBEGIN UPDATE " + QuoteName(table) + " SET " +
           Joined(assignments, ", ") + " WHERE rowid = NEW.rowid; END";
}

// Only prepares the query and never steps it: for a WITHOUT ROWID table, SQLite already rejects
// the name rowid at that point.
bool HasRowid(sqlite3* db, const std::string& schema, const std::string& table)
{
    try {
        Statement probe(db, "SELECT rowid FROM " + QuoteName(schema) + "." + QuoteName(table) + " LIMIT 0");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void DropTypeChecks(sqlite3* db, const std::string& schema, const std::string& table)
{
    // These roles must match the ones the two trigger builders pass to TriggerName; a trigger left
    // behind would make the next CREATE fail on its name.
    for (const char* role : {"refuse insert", "refuse update", "empty insert", "empty update"}) {
        ExecSql(db, "DROP TRIGGER IF EXISTS temp." + TriggerName(schema, table, role));
    }
}

// A value as the message shows it: a text in quotes, a number as written.
std::string ShownValue(sqlite3_value* value)
{
    const unsigned char* text = sqlite3_value_text(value);
    std::string shown = text ? reinterpret_cast<const char*>(text) : "";
    return sqlite3_value_type(value) == SQLITE_TEXT ? QuoteText(shown) : shown;
}

// The arguments come in the order RefusalTrigger writes them: table, column, what the column
// holds, value. SQLite copies the message, so the local string may go.
void RefuseValue(sqlite3_context* context, int, sqlite3_value** args)
{
    auto text = [&](int at) {
        const unsigned char* value = sqlite3_value_text(args[at]);
        return std::string(value ? reinterpret_cast<const char*>(value) : "");
    };
    const std::string message =
        ShownValue(args[3]) + " is refused: " + text(0) + "." + QuoteName(text(1)) + " holds " + text(2);
    sqlite3_result_error(context, message.c_str(), static_cast<int>(message.size()));
}

}  // namespace

void RegisterTypeCheckFunction(sqlite3* db)
{
    // The 4 is the number of arguments the triggers pass; a call with another number would not
    // find the function.
    sqlite3_create_function_v2(db, RefuseFunction, 4, SQLITE_UTF8, nullptr, RefuseValue, nullptr, nullptr, nullptr);
}

void InstallTypeChecks(sqlite3* db, const std::string& schema, const std::string& table)
{
    // Dropped even when no typed column is left, so that a changed table does not keep checks for
    // its former columns.
    DropTypeChecks(db, schema, table);
    const std::vector<TypedColumn> columns = TypedColumnsOf(db, schema, table);
    // Without typed columns the trigger's WHEN would be empty, which is not valid SQL.
    if (columns.empty()) return;
    ExecSql(db, RefusalTrigger(schema, table, columns, false));
    ExecSql(db, RefusalTrigger(schema, table, columns, true));
    // The remaining triggers find their row by rowid, so a table without one gets the refusals
    // alone.
    if (!HasRowid(db, schema, table)) return;
    for (bool onUpdate : {false, true}) {
        const std::string trigger = EmptyToNullTrigger(schema, table, columns, onUpdate);
        if (!trigger.empty()) ExecSql(db, trigger);
    }
}

void InstallTypeChecksOfSchema(sqlite3* db, const std::string& schema)
{
    // SQLite's own tables take no triggers. The underscore is escaped because LIKE takes it for
    // any character, and a table named sqlites would be skipped as well.
    Statement tables(db, "SELECT name FROM " + QuoteName(schema) +
                             ".sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite~_%' ESCAPE '~'");
    // The names are gathered first, so that the catalogue is not being read while triggers are
    // dropped and created.
    std::vector<std::string> names;
    while (tables.step()) names.push_back(tables.columnText(0));
    for (const std::string& table : names) InstallTypeChecks(db, schema, table);
}
