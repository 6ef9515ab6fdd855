/*
 * Turns the schema scripts into databases, and takes the practice tables away again. The practice
 * script is the single source for all of it: it is split into statements, and the leading tokens
 * of each decide whether it belongs to the tables, the search indexes or the drop list. A change
 * to the script therefore reaches creation and removal alike.
 */
#include "demo/PracticeSchema.h"

#include "db/DbTransaction.h"
#include "db/FilePaths.h"
#include "db/SqlLexer.h"
#include "db/TDbConnection.h"
#include "db/sqlite/LocalServer.h"
#include "demo/RowInserter.h"
#include "demo/SqlScript.h"

#include <filesystem>

namespace {

// Only "Create Index" counts. In "Create Unique Index" the second token is Unique, so the keys
// stay with the tables and are built even when the search indexes are left for later.
bool IsSearchIndex(const std::string& statement)
{
    const auto tokens = TokenizeSql(statement);
    return tokens.size() > 1 && tokens[0].isKeyword("Create") && tokens[1].isKeyword("Index");
}

// The statements of the practice schema that build search indexes, or all the others.
std::vector<std::string> PracticeStatements(bool searchIndexes)
{
    std::vector<std::string> selected;
    for (std::string& statement : SplitSqlScript(PracticeSchemaScript()))
        if (IsSearchIndex(statement) == searchIndexes) selected.push_back(std::move(statement));
    return selected;
}

// "Drop Table" statements for the tables the practice schema creates, each
// table named as the schema names it.
std::vector<std::string> DropTableStatements()
{
    std::vector<std::string> drops;
    for (const std::string& statement : SplitSqlScript(PracticeSchemaScript())) {
        const auto tokens = TokenizeSql(statement);
        // The name is cut from the statement's own text by the token's position, so any quotes
        // around it are kept.
        if (tokens.size() > 2 && tokens[0].isKeyword("Create") && tokens[1].isKeyword("Table"))
            drops.push_back("Drop Table " + statement.substr(tokens[2].offset, tokens[2].length));
    }
    return drops;
}

}  // namespace

void CreatePracticeDictionary(const std::string& dictionaryPath, SearchIndexes indexes)
{
    CreateLocalDatabase(dictionaryPath);
    TDbConnection connection("PracticeDictionary");
    connection.SetConnectPath(dictionaryPath);
    CreatePracticeTables(connection, indexes);
}

void CreatePracticeTables(TDbConnection& dictionary, SearchIndexes indexes)
{
    DbTransaction transaction(dictionary);
    RunSqlStatements(dictionary, PracticeStatements(false), "PracticeSchema");
    // Runs inside the transaction opened above, so tables and indexes are committed together.
    if (indexes == SearchIndexes::WithTables) CreateSearchIndexes(dictionary);
    transaction.Commit();
}

void DropPracticeTables(TDbConnection& dictionary)
{
    DbTransaction transaction(dictionary);
    RunSqlStatements(dictionary, DropTableStatements(), "PracticeSchema");
    transaction.Commit();
}

// Opens no transaction of its own, which lets CreatePracticeTables call it within one. The tables
// must exist already.
void CreateSearchIndexes(TDbConnection& dictionary)
{
    RunSqlStatements(dictionary, PracticeStatements(true), "PracticeSchema");
}

void CreateRootDataDirectory(const std::string& directory, const std::vector<PracticeListEntry>& practices)
{
    // A folder that is already there, such as the one CreateDemoRoot prepared, is used as it is
    // and only gets the list's table.
    if (!std::filesystem::exists(PathFromUtf8(directory))) CreateLocalDatabase(directory);
    TDbConnection connection("RootDataDirectory");
    connection.SetConnectPath(directory);
    RunSqlScript(connection, PracticeListSchemaScript(), "PracticeListSchema");

    RowInserter list(connection, "MWDBLIST", {"Dataset Name", "Data Path"});
    for (const PracticeListEntry& practice : practices) list.Insert({practice.datasetName, practice.dataPath});
}
