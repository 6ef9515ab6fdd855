// A fresh empty data dictionary in a temporary folder, a connection to it,
// and short ways to run statements and read results.
#pragma once

#include "db/DbError.h"
#include "db/TDbConnection.h"
#include "db/TDbQuery.h"
#include "db/sqlite/LocalServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

// Runs a statement on `connection`.
inline void Exec(TDbConnection& connection, std::vector<std::string> lines)
{
    TDbQuery query("exec", connection, std::move(lines));
    query.ExecSQL();
}

// One column of every row of a query, as text.
inline std::vector<std::string> Column(TDbConnection& connection, std::vector<std::string> lines,
                                       const std::string& column)
{
    TDbQuery query("read", connection, std::move(lines));
    query.Open();
    std::vector<std::string> values;
    for (query.First(); !query.Eof(); query.Next()) values.push_back(query.FieldAsText(column));
    return values;
}

// The text of the error `action` raises, or "no error".
template <typename Action>
std::string ErrorOf(Action action)
{
    try {
        action();
    } catch (const DbError& error) {
        return error.what();
    }
    return "no error";
}

// Runs SQL on a file with the plain engine, as another program would (no
// checks, no collation of its own).
inline void RawSql(const std::string& file, const std::string& sql)
{
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(raw);
}

class DictionaryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CreateLocalDatabase(path);
        db.SetConnectPath(path);
    }

    TempDir dir;
    std::string path = dir.file("MWDDF.ADD");
    TDbConnection db{"datapath"};
};
