// Small practices for tests: an empty data dictionary or root data directory
// made from the reference schema in a temporary folder, and short ways to
// write rows and read them back as text.
#pragma once

#include "db/TDbConnection.h"
#include "demo/PracticeSchema.h"
#include "demo/RowInserter.h"
#include "tests/support/TempDir.h"

#include <string>
#include <utility>
#include <vector>

using Rows = std::vector<std::vector<std::string>>;
using ColumnValues = std::vector<std::pair<std::string, CellValue>>;

// Runs one statement; its lines are the text's lines.
void ExecSql(TDbConnection& connection, const std::string& sql);

// Every row of a query's result, each field as the query object reads it as text.
Rows SelectRows(TDbConnection& connection, const std::string& sql);

// Inserts one row: the named columns get the values (NULL, integer or text),
// the others their defaults.
void InsertRow(TDbConnection& connection, const std::string& table, const ColumnValues& values);

// A practice folder of its own: MWDDF.ADD with the empty practice tables,
// and a connection to it that connects on first use.
class PracticeFixture {
public:
    PracticeFixture();

    const std::filesystem::path& Folder() const { return FDir.path(); }
    const std::string& DictionaryPath() const { return FDictionaryPath; }
    TDbConnection& Connection() { return FConnection; }

    void Exec(const std::string& sql) { ExecSql(FConnection, sql); }
    Rows Select(const std::string& sql) { return SelectRows(FConnection, sql); }
    void Insert(const std::string& table, const ColumnValues& values) { InsertRow(FConnection, table, values); }

private:
    TempDir FDir;
    std::string FDictionaryPath;
    TDbConnection FConnection{"PracticeFixture"};
};
