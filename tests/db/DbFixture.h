// A fresh empty data dictionary in a temporary folder, a connection to it,
// and short ways to run statements and read results.
#pragma once

#include "db/DbError.h"
#include "db/TDbConnection.h"
#include "db/TDbQuery.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Runs a statement on `connection`.
inline void Exec(TDbConnection& connection, std::vector<std::string> lines) {
    TDbQuery query("exec", connection, std::move(lines));
    query.ExecSQL();
}

// One column of every row of a query, as text.
inline std::vector<std::string> Column(TDbConnection& connection, std::vector<std::string> lines,
                                       const std::string& column) {
    TDbQuery query("read", connection, std::move(lines));
    query.Open();
    std::vector<std::string> values;
    for (query.First(); !query.Eof(); query.Next()) values.push_back(query.FieldAsText(column));
    return values;
}

// The text of the error `action` raises, or "no error".
template <typename Action>
std::string ErrorOf(Action action) {
    try {
        action();
    } catch (const DbError& error) {
        return error.what();
    }
    return "no error";
}

class DictionaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateLocalDatabase(path);
        db.SetConnectPath(path);
    }

    TempDir dir;
    std::string path = dir.file("MWDDF.ADD");
    TDbConnection db{"datapath"};
};
