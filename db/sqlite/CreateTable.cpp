/*
 * Steps through the leading tokens and gives up at the first that does not fit, so CREATE TEMP
 * TABLE yields nothing.
 */
#include "db/sqlite/CreateTable.h"

std::optional<CreateTableName> ParseCreateTable(const std::vector<SqlToken>& tokens)
{
    std::size_t at = 0;
    auto next = [&](const char* keyword) {
        bool found = at < tokens.size() && tokens[at].isKeyword(keyword);
        if (found) ++at;
        return found;
    };
    if (!next("create") || !next("table")) return std::nullopt;
    if (next("if") && !(next("not") && next("exists"))) return std::nullopt;
    if (at >= tokens.size() || !tokens[at].isName()) return std::nullopt;
    CreateTableName name{{}, tokens[at].value, tokens[at].offset};
    if (at + 2 < tokens.size() && tokens[at + 1].isSymbol('.') && tokens[at + 2].isName()) {
        // For main.visits the first name turns out to be the schema; the offset stays at main.
        name.schema = name.table;
        name.table = tokens[at + 2].value;
    }
    return name;
}
