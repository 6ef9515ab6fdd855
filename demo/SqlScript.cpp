/*
 * Cuts a script into statements by its tokens and runs them through one query object. Working on
 * tokens rather than characters keeps a ';' inside a quoted text from ending a statement.
 */
#include "demo/SqlScript.h"

#include "db/SqlLexer.h"
#include "db/SqlLines.h"
#include "db/TDbConnection.h"
#include "db/TDbQuery.h"

std::vector<std::string> SplitSqlScript(std::string_view script)
{
    std::vector<std::string> statements;
    const SqlToken* first = nullptr;
    const SqlToken* last = nullptr;
    const auto tokens = TokenizeSql(script);
    for (const SqlToken& token : tokens) {
        if (token.isSymbol(';')) {
            // Runs from the start of the first token to the end of the last: with tokens at
            // offsets 2 to 13, the last one character long, 13 + 1 - 2 gives 12 characters. An
            // empty statement, as in ";;", adds nothing.
            if (first)
                statements.emplace_back(script.substr(first->offset, last->offset + last->length - first->offset));
            first = last = nullptr;
            continue;
        }
        if (!first) first = &token;
        last = &token;
    }
    // The last statement may lack its ';'.
    if (first) statements.emplace_back(script.substr(first->offset, last->offset + last->length - first->offset));
    return statements;
}

void RunSqlStatements(TDbConnection& connection, const std::vector<std::string>& statements,
                      const std::string& queryName)
{
    TDbQuery query(queryName, connection);
    // An exception ends the run, and earlier statements are undone only if the caller opened a
    // transaction.
    for (const std::string& statement : statements) {
        query.SetSql(SqlLines(statement));
        query.ExecSQL();
    }
}

void RunSqlScript(TDbConnection& connection, std::string_view script, const std::string& queryName)
{
    RunSqlStatements(connection, SplitSqlScript(script), queryName);
}
