#include "db/sqlite/ColumnSwitch.h"

#include "db/AsciiText.h"
#include "db/DbError.h"
#include "db/sqlite/AutoincColumns.h"
#include "db/sqlite/SqliteHandle.h"
#include "db/sqlite/TableColumns.h"

namespace {

const char* const SwitchForm = "Alter Column expects: Alter Table <table> Alter Column <old name> <new name> <type>";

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

std::optional<ColumnSwitch> ParseColumnSwitch(std::string_view sql, const std::vector<SqlToken>& tokens)
{
    std::size_t count = tokens.size();
    while (count > 0 && tokens[count - 1].isSymbol(';')) --count;
    bool isSwitch = count >= 4 && tokens[0].isKeyword("alter") && tokens[1].isKeyword("table") && tokens[2].isName() &&
                    tokens[3].isKeyword("alter");
    if (!isSwitch) return std::nullopt;
    if (count < 8 || !tokens[4].isKeyword("column") || !tokens[5].isName() || !tokens[6].isName()) {
        throw DbError(SwitchForm);
    }
    const SqlToken& firstType = tokens[7];
    const SqlToken& lastType = tokens[count - 1];
    std::size_t typeEnd = lastType.offset + lastType.length;
    return ColumnSwitch{tokens[2].value, tokens[5].value, tokens[6].value,
                        std::string(sql.substr(firstType.offset, typeEnd - firstType.offset))};
}

void RunColumnSwitch(sqlite3* db, const std::string& schema, const std::string& table, const ColumnSwitch& change)
{
    TableColumn column = FindColumn(ReadTableColumns(db, schema, table), change.oldName);
    std::string currentType = EffectiveColumnType(db, schema, table, column.name, column.declaredType);
    bool wasAutoinc = IsAutoinc(currentType);
    bool toAutoinc = IsAutoinc(change.newType);
    bool sameType = NormalType(currentType) == NormalType(change.newType);
    bool switchable = (wasAutoinc && IsInteger(change.newType)) || (IsInteger(currentType) && toAutoinc);
    if (!sameType && !switchable) {
        throw DbError("Cannot change column \"" + column.name + "\" of " + table + " from " + currentType + " to " +
                      change.newType + ": only integer and Autoinc columns switch into each other");
    }
    bool rename = !EqualsIgnoringCase(column.name, change.newName);
    RunInSavepoint(db, "column_switch", [&] {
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
