/*
 * Writes a column switch as two statement lines and reads one back from its tokens, whose offsets
 * must refer to the same text passed beside them.
 */
#include "db/ColumnSwitchStatement.h"

#include "db/DbError.h"

namespace {

const char* const SwitchForm = "Alter Column expects: Alter Table <table> Alter Column <old name> <new name> <type>";

}  // namespace

std::vector<std::string> ColumnSwitchLines(const std::string& table, const std::string& column, SwitchTo type)
{
    const std::string name = "[" + column + "]";
    const char* const typeName = type == SwitchTo::Integer ? "integer" : "Autoinc";
    return {"Alter Table " + table, "Alter Column " + name + " " + name + " " + typeName};
}

std::optional<ColumnSwitch> ParseColumnSwitch(std::string_view sql, const std::vector<SqlToken>& tokens)
{
    // Closing semicolons are left out of the count, so they cannot end up in the type.
    std::size_t count = tokens.size();
    while (count > 0 && tokens[count - 1].isSymbol(';')) --count;
    // These four tokens separate nullopt from an error: once the second "alter" is seen, a
    // malformed rest throws.
    bool isSwitch = count >= 4 && tokens[0].isKeyword("alter") && tokens[1].isKeyword("table") && tokens[2].isName() &&
                    tokens[3].isKeyword("alter");
    if (!isSwitch) return std::nullopt;
    if (count < 8 || !tokens[4].isKeyword("column") || !tokens[5].isName() || !tokens[6].isName()) {
        throw DbError(SwitchForm);
    }
    // The type is cut from the text, first token to last, so char(10) keeps its own spelling.
    const SqlToken& firstType = tokens[7];
    const SqlToken& lastType = tokens[count - 1];
    std::size_t typeEnd = lastType.offset + lastType.length;
    return ColumnSwitch{tokens[2].value, tokens[5].value, tokens[6].value,
                        std::string(sql.substr(firstType.offset, typeEnd - firstType.offset))};
}
