// Small practices for tests: an empty practice made from the reference
// schema, either a data dictionary in a temporary folder (the local server)
// or a database on the test run's PostgreSQL cluster named by a server
// dictionary in that folder (the remote server); and short ways to write
// rows and read them back as text.
#pragma once

#include "db/TDbConnection.h"
#include "demo/PracticeSchema.h"
#include "demo/RowInserter.h"
#include "tests/support/TempDir.h"

#include <ostream>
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

enum class PracticeEngine { Local, Server };

// The engine by name in test messages.
inline void PrintTo(PracticeEngine engine, std::ostream* out)
{
    *out << (engine == PracticeEngine::Local ? "the local server" : "the remote server");
}

// A practice folder of its own: MWDDF.ADD with the empty practice tables (or
// naming a database with them), and a connection to it that connects on
// first use.
class PracticeFixture {
public:
    explicit PracticeFixture(PracticeEngine engine = PracticeEngine::Local);

    PracticeEngine Engine() const { return FEngine; }

    const std::filesystem::path& Folder() const { return FDir.path(); }
    const std::string& DictionaryPath() const { return FDictionaryPath; }
    TDbConnection& Connection() { return FConnection; }

    void Exec(const std::string& sql) { ExecSql(FConnection, sql); }
    Rows Select(const std::string& sql) { return SelectRows(FConnection, sql); }
    void Insert(const std::string& table, const ColumnValues& values) { InsertRow(FConnection, table, values); }

    // Runs statements as they are written, past the engine's dialect: SQLite's
    // own on the local server, PostgreSQL's as the cluster's superuser on the
    // remote one (for what a practice may hold that the dialect cannot write,
    // such as triggers).
    void ExecNative(const std::string& sql);

private:
    PracticeEngine FEngine;
    std::string FDatabase;  // on the server
    TempDir FDir;
    std::string FDictionaryPath;
    TDbConnection FConnection{"PracticeFixture"};
};
