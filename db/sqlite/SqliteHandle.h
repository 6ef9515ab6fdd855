// Ownership of the engine's two handles: a database link and a prepared
// statement. Both are released however the scope that holds them is left.
#pragma once

#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/DbValue.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqlitePtr = std::unique_ptr<sqlite3, SqliteCloser>;

// Opens an existing database file (or ":memory:") for reading and writing; the
// engine never creates the file unless `create` is set. `vfs` names the
// engine's file system for it, the usual one when null. Throws DbConnectError.
SqlitePtr OpenSqlite(const std::filesystem::path& file, bool create = false, const char* vfs = nullptr);
// The same for reading only: the link never writes, nor rolls back a journal another program left.
SqlitePtr OpenSqliteForReading(const std::filesystem::path& file);
std::string SqliteFileName(const std::filesystem::path& file);  // the path as the engine takes it

// Runs statements without parameters or result. Throws DbError with the engine's message.
void ExecSql(sqlite3* db, const std::string& sql);

[[noreturn]] void ThrowEngineError(sqlite3* db);
// The engine's error `code` (a result code, extended or not) with its message:
// a refusal by a constraint and a damaged file are told apart from every
// other error, and a database busy with another program names its file.
DbError EngineError(sqlite3* db, int code, const std::string& message);

// Runs `work` inside a savepoint named `name`: all of it takes effect or none.
// Works inside a transaction as well as outside one.
template <typename Work>
void RunInSavepoint(sqlite3* db, const std::string& name, Work work)
{
    ExecSql(db, "SAVEPOINT " + name);
    try {
        work();
    } catch (...) {
        std::string undo = "ROLLBACK TO " + name + "; RELEASE " + name;
        sqlite3_exec(db, undo.c_str(), nullptr, nullptr, nullptr);
        throw;
    }
    ExecSql(db, "RELEASE " + name);
}

// A prepared statement of one link.
class Statement {
public:
    // Prepares the first statement of `sql`; more than one statement is an error.
    Statement(sqlite3* db, std::string_view sql, bool persistent = false);

    // Steps once: true while a row is at hand, false when the statement is done.
    bool step();
    // Ready to run again, all parameters back to NULL.
    void reset();

    // Whether the statement only reads.
    bool readOnly() const { return sqlite3_stmt_readonly(FStmt.get()) != 0; }

    int parameterCount() const { return static_cast<int>(FParameterNames.size()); }
    // The parameter's name without its leading ':', empty for a nameless one (index from 1).
    const std::string& parameterName(int index) const { return FParameterNames[static_cast<std::size_t>(index) - 1]; }
    // A text value is bound where it stands: it must stay unchanged until the statement is reset.
    void bind(int index, const DbValue& value);
    void bind(int index, std::string_view text);  // bound as a copy

    int columnCount() const { return sqlite3_column_count(FStmt.get()); }
    std::string columnName(int column) const;
    std::string columnDeclaredType(int column) const;
    // The names and declared types of all columns, shared from one run to
    // the next as long as the engine reports the same ones (a statement the
    // engine prepared afresh after a schema change may report others).
    std::shared_ptr<const DbColumns> columns();
    DbValue column(int column) const;
    // Adds the column's value to the result, a text straight from the engine's buffer.
    void appendColumn(int column, DbResult& result) const;
    std::string columnText(int column) const;

private:
    bool columnsAre(const DbColumns& known) const;

    struct Finalizer {
        void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
    };
    sqlite3* FDb;
    std::unique_ptr<sqlite3_stmt, Finalizer> FStmt;
    std::vector<std::string> FParameterNames;  // read once: a statement is bound again and again
    std::shared_ptr<const DbColumns> FColumns;
    int FColumnsPrepared = 0;  // how often the engine had prepared the statement afresh when FColumns were read
};
