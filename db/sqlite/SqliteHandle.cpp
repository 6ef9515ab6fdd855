#include "db/sqlite/SqliteHandle.h"

#include "db/DbError.h"
#include "db/FilePaths.h"
#include "db/SqlLexer.h"
#include "db/sqlite/PathLength.h"

namespace {

const int kStatementJournalInMemory = 1024 * 1024;  // bytes

// True when what follows the first statement is only semicolons, spaces and comments.
bool NothingMoreToRun(std::string_view rest)
{
    for (const SqlToken& token : TokenizeSql(rest)) {
        if (!token.isSymbol(';')) return false;
    }
    return true;
}

}  // namespace

std::string SqliteFileName(const std::filesystem::path& file) { return Utf8FromPath(file); }

namespace {

// The engine keeps no statistics of its memory use: nothing here reads them,
// and keeping them takes a lock on every allocation. A statement's journal
// (the pages it changed, kept until it ends so that a failing statement
// undoes itself) stays in memory up to 1 MiB rather than SQLite's 64 KiB:
// an insert of 64 rows would otherwise write it to a temporary file, tens
// of thousands of writes when a pass inserts every parent of a practice.
// The engine takes this only before its first use in the process, and
// ignores it afterwards.
int ConfigureEngine()
{
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, kStatementJournalInMemory);
}

void ConfigureEngineOnce() { [[maybe_unused]] static const int configured = ConfigureEngine(); }

}  // namespace

namespace {

SqlitePtr OpenSqliteWith(const std::filesystem::path& file, int accessFlags, const char* vfs)
{
    ConfigureEngineOnce();
    if (file != ":memory:") {
        if (auto tooLong = PathTooLong(file)) throw DbConnectError(*tooLong);
    }
    sqlite3* raw = nullptr;
    // A link is only ever used by one thread at a time, so the engine need
    // not lock it on every call.
    int flags = accessFlags | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(SqliteFileName(file).c_str(), &raw, flags, vfs);
    SqlitePtr db(raw);
    if (rc != SQLITE_OK) {
        throw DbConnectError(raw ? sqlite3_errmsg(raw) : "out of memory");
    }
    sqlite3_extended_result_codes(raw, 1);
    return db;
}

}  // namespace

SqlitePtr OpenSqlite(const std::filesystem::path& file, bool create, const char* vfs)
{
    return OpenSqliteWith(file, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), vfs);
}

SqlitePtr OpenSqliteForReading(const std::filesystem::path& file)
{
    return OpenSqliteWith(file, SQLITE_OPEN_READONLY, nullptr);
}

DbError EngineError(sqlite3* db, int code, const std::string& message)
{
    const int primary = code & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        // Say which file: the user must find the program that holds it.
        const char* file = sqlite3_db_filename(db, "main");
        if (file && *file) return DbError(message + ": " + file + " is in use by another program");
    }
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return DbError(message, DbErrorKind::Damage);
    return DbError(message, primary == SQLITE_CONSTRAINT ? DbErrorKind::Constraint : DbErrorKind::Other);
}

void ThrowEngineError(sqlite3* db) { throw EngineError(db, sqlite3_extended_errcode(db), sqlite3_errmsg(db)); }

void ExecSql(sqlite3* db, const std::string& sql)
{
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) ThrowEngineError(db);
}

Statement::Statement(sqlite3* db, std::string_view sql, bool persistent) : FDb(db)
{
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    unsigned flags = persistent ? SQLITE_PREPARE_PERSISTENT : 0;
    int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), flags, &raw, &tail);
    FStmt.reset(raw);
    if (rc != SQLITE_OK) ThrowEngineError(db);
    if (!raw) throw DbError("the statement is empty");
    std::string_view rest(tail, static_cast<std::size_t>(sql.data() + sql.size() - tail));
    if (!NothingMoreToRun(rest)) throw DbError("only one statement can be run at a time");
    for (int index = 1; index <= sqlite3_bind_parameter_count(raw); ++index) {
        const char* name = sqlite3_bind_parameter_name(raw, index);
        FParameterNames.push_back(name && *name ? std::string(name + 1) : std::string());
    }
}

bool Statement::step()
{
    int rc = sqlite3_step(FStmt.get());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    std::string message = sqlite3_errmsg(FDb);
    sqlite3_reset(FStmt.get());
    throw EngineError(FDb, rc, message);
}

void Statement::reset()
{
    sqlite3_reset(FStmt.get());
    sqlite3_clear_bindings(FStmt.get());
}

void Statement::bind(int index, std::string_view text)
{
    sqlite3_bind_text(FStmt.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void Statement::bind(int index, const DbValue& value)
{
    sqlite3_stmt* stmt = FStmt.get();
    if (auto text = std::get_if<std::string>(&value)) {
        sqlite3_bind_text(stmt, index, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
    } else if (auto number = std::get_if<std::int64_t>(&value)) {
        sqlite3_bind_int64(stmt, index, *number);
    } else if (auto real = std::get_if<double>(&value)) {
        sqlite3_bind_double(stmt, index, *real);
    } else {
        sqlite3_bind_null(stmt, index);
    }
}

std::string Statement::columnName(int column) const
{
    const char* name = sqlite3_column_name(FStmt.get(), column);
    return name ? name : "";
}

std::string Statement::columnDeclaredType(int column) const
{
    const char* type = sqlite3_column_decltype(FStmt.get(), column);
    return type ? type : "";
}

DbValue Statement::column(int column) const
{
    sqlite3_stmt* stmt = FStmt.get();
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: return std::int64_t{sqlite3_column_int64(stmt, column)};
    case SQLITE_FLOAT: return sqlite3_column_double(stmt, column);
    case SQLITE_NULL: return std::monostate{};
    default: return columnText(column);
    }
}

bool Statement::columnsAre(const DbColumns& known) const
{
    const int count = columnCount();
    if (known.names.size() != static_cast<std::size_t>(count)) return false;
    for (int column = 0; column < count; ++column) {
        const char* name = sqlite3_column_name(FStmt.get(), column);
        const char* type = sqlite3_column_decltype(FStmt.get(), column);
        const auto at = static_cast<std::size_t>(column);
        if (known.names[at] != (name ? name : "") || known.types[at] != (type ? type : "")) return false;
    }
    return true;
}

std::shared_ptr<const DbColumns> Statement::columns()
{
    // Only a statement prepared afresh can report other columns; the engine
    // counts how often it did that.
    const int prepared = sqlite3_stmt_status(FStmt.get(), SQLITE_STMTSTATUS_REPREPARE, 0);
    if (FColumns && (prepared == FColumnsPrepared || columnsAre(*FColumns))) {
        FColumnsPrepared = prepared;
        return FColumns;
    }
    FColumnsPrepared = prepared;
    auto columns = std::make_shared<DbColumns>();
    for (int column = 0; column < columnCount(); ++column) {
        columns->names.push_back(columnName(column));
        columns->types.push_back(columnDeclaredType(column));
    }
    FColumns = std::move(columns);
    return FColumns;
}

// The column's value is taken once and read from there: each sqlite3_column_
// call checks the column and the statement's state anew.
void Statement::appendColumn(int column, DbResult& result) const
{
    sqlite3_value* value = sqlite3_column_value(FStmt.get(), column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: return result.appendInteger(sqlite3_value_int64(value));
    case SQLITE_FLOAT: return result.appendReal(sqlite3_value_double(value));
    case SQLITE_NULL: return result.appendNull();
    default: break;
    }
    const void* data = sqlite3_value_blob(value);
    int size = sqlite3_value_bytes(value);
    result.appendText(data ? std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size))
                           : std::string_view());
}

std::string Statement::columnText(int column) const
{
    sqlite3_stmt* stmt = FStmt.get();
    const void* data = sqlite3_column_blob(stmt, column);
    int size = sqlite3_column_bytes(stmt, column);
    return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
}
