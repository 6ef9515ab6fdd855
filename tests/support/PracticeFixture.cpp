/*
 * Builds the practice in the constructor by one of two routes, both ending with a dictionary file
 * in the temporary folder and FConnection pointed at it. The SQL helpers work through a connection
 * they are given, while ExecNative goes round FConnection: to the cluster as superuser, or through
 * a short-lived SQLite handle on the same file.
 */
#include "tests/support/PracticeFixture.h"

#include "db/SqlLines.h"
#include "db/TDbQuery.h"
#include "db/postgres/ServerDictionary.h"
#include "practice/DictionaryFileName.h"
#include "tests/support/TestCluster.h"

#include <sqlite3.h>

#include <fstream>
#include <memory>
#include <stdexcept>

void ExecSql(TDbConnection& connection, const std::string& sql)
{
    TDbQuery query("ExecSql", connection, SqlLines(sql));
    query.ExecSQL();
}

Rows SelectRows(TDbConnection& connection, const std::string& sql)
{
    TDbQuery query("SelectRows", connection, SqlLines(sql));
    query.Open();
    Rows rows;
    for (int row = 0; row < query.RecordCount(); ++row) {
        rows.emplace_back();
        for (int column = 0; column < query.FieldCount(); ++column)
            rows.back().push_back(query.CellAsText(row, column));
    }
    return rows;
}

void InsertRow(TDbConnection& connection, const std::string& table, const ColumnValues& values)
{
    std::vector<std::string> columns;
    std::vector<CellValue> row;
    for (const auto& [column, value] : values) {
        columns.push_back(column);
        row.push_back(value);
    }
    // Names and values were filled in the same pass, so they match by position.
    RowInserter(connection, table, columns).Insert(row);
}

PracticeFixture::PracticeFixture(PracticeEngine engine)
    : FEngine(engine), FDictionaryPath(FDir.file(std::string(kDictionaryFileName)))
{
    if (engine == PracticeEngine::Local) {
        CreatePracticeDictionary(FDictionaryPath);
        FConnection.SetConnectPath(FDictionaryPath);
        return;
    }
    FDatabase = TestCluster().CreateDatabase();
    ServerDictionary dictionary;
    dictionary.host = TestCluster().ClientHost();
    dictionary.port = std::to_string(TestCluster().Port());
    dictionary.database = FDatabase;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // connection uses it.
    std::ofstream(FDictionaryPath, std::ios::binary) << ServerDictionaryText(dictionary);
    FConnection.SetConnectPath(FDictionaryPath);
    FConnection.SetUserName(ThrowawayCluster::UserName);
    FConnection.SetPassword(ThrowawayCluster::UserPassword);  // over TCP, where there is no socket
    // This needs the path, user name and password set above, since it is the first use of the
    // connection.
    CreatePracticeTables(FConnection);
}

void PracticeFixture::ExecNative(const std::string& sql)
{
    if (FEngine == PracticeEngine::Server) {
        TestCluster().RunAsSuperuser(sql, FDatabase);
        return;
    }
    sqlite3* db = nullptr;
    const int opened = sqlite3_open(FDictionaryPath.c_str(), &db);
    // SQLite usually hands back a handle even when opening fails, so it is owned before the result
    // is checked.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> owned(db, &sqlite3_close);
    char* message = nullptr;
    if (opened != SQLITE_OK || sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // A failed open leaves no message, so the handle's own error is read; the text is copied
        // before the message is freed.
        const std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        throw std::runtime_error(sql + ": " + text);
    }
}
