/*
 * Builds Create Table and Create Index statements as plain text from a TableLayout, without
 * touching an engine. ColumnDefinition writes one column, QuotedList the column lists of the keys,
 * and the two public builders join these parts. Table and index names pass through StoredName
 * before quoting, so a table is named alike in its Create Table and in its indexes.
 */
#include "db/LayoutStatements.h"

#include "db/AsciiText.h"
#include "db/SqlLexer.h"

namespace {

bool IsBareName(const std::string& name)
{
    // An empty name or one that starts with a digit is not bare, so StoredName leaves its letter
    // case alone: "2Go" stays "2Go", while "MWCAS" becomes "mwcas".
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
    }
    return true;
}

std::string Quoted(const std::string& name) { return QuoteName(StoredName(name)); }

std::string QuotedList(const std::vector<std::string>& columns)
{
    std::string list;
    for (const std::string& column : columns) list += (list.empty() ? "" : ", ") + QuoteName(column);
    return list;
}

// A logical column's default of 1 or 0, as the local server holds logical
// values, is True or False in the dialect; any other default as it is.
std::string DefaultText(const LaidOutColumn& column)
{
    if (EqualsIgnoringCase(column.type, "logical")) {
        if (column.defaultValue == "1") return "True";
        if (column.defaultValue == "0") return "False";
    }
    return column.defaultValue;
}

// A column without a declared type holds whatever it is given: a text.
std::string TypeText(const LaidOutColumn& column) { return column.type.empty() ? "memo" : column.type; }

// The parts come in a fixed order: name, type, Not Null, Default. A logical column that is not
// null and defaults to "0" ends in "logical Not Null Default False". An empty default text means
// that no Default is written.
std::string ColumnDefinition(const LaidOutColumn& column)
{
    std::string definition = QuoteName(column.name) + " " + TypeText(column);
    if (column.notNull) definition += " Not Null";
    if (!column.defaultValue.empty()) definition += " Default " + DefaultText(column);
    return definition;
}

}  // namespace

std::string StoredName(const std::string& name) { return IsBareName(name) ? AsciiLower(name) : name; }

std::string CreateTableStatement(const TableLayout& table)
{
    std::string statement = "Create Table " + Quoted(table.name) + " (";
    std::string parts;
    for (const LaidOutColumn& column : table.columns) parts += (parts.empty() ? "" : ", ") + ColumnDefinition(column);
    // The key clauses start with a comma of their own, so the table needs at least one column
    // before them.
    if (!table.primaryKey.empty()) parts += ", Primary Key (" + QuotedList(table.primaryKey) + ")";
    for (const std::vector<std::string>& key : table.uniqueKeys) parts += ", Unique (" + QuotedList(key) + ")";
    return statement + parts + ")";
}

std::vector<std::string> CreateIndexStatements(const TableLayout& table)
{
    std::vector<std::string> statements;
    for (const LaidOutIndex& index : table.indexes) {
        std::string columns;
        // `descending` runs parallel to `columns` and must have an entry for each of them. Columns
        // a and b with b descending give a list of a, then b followed by Desc.
        for (std::size_t at = 0; at < index.columns.size(); ++at)
            columns += (at ? ", " : "") + QuoteName(index.columns[at]) + (index.descending[at] ? " Desc" : "");
        statements.push_back(std::string(index.unique ? "Create Unique Index " : "Create Index ") + Quoted(index.name) +
                             " On " + Quoted(table.name) + " (" + columns + ")");
    }
    return statements;
}

std::string QuotedColumnList(const TableLayout& table)
{
    std::vector<std::string> names;
    for (const LaidOutColumn& column : table.columns) names.push_back(column.name);
    return QuotedList(names);
}
