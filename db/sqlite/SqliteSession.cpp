#include "db/sqlite/SqliteSession.h"

#include "db/AsciiText.h"
#include "db/DbError.h"
#include "db/DbTransaction.h"
#include "db/FilePaths.h"
#include "db/RepairLock.h"
#include "db/sqlite/AutoincColumns.h"
#include "db/sqlite/CharacterColumns.h"
#include "db/sqlite/ColumnSwitch.h"
#include "db/sqlite/CreateTable.h"
#include "db/sqlite/FileStructureCheck.h"
#include "db/sqlite/InterruptedRollback.h"
#include "db/sqlite/OnlineBackup.h"
#include "db/sqlite/TableColumns.h"
#include "db/sqlite/TypedColumns.h"

namespace {

const int BusyTimeoutMs = 5000;
const std::size_t StatementCacheSize = 64;

// Leaves a cached statement ready for its next use, however a run ends.
class ResetOnExit {
public:
    explicit ResetOnExit(Statement& statement) : FStatement(statement) {}
    ~ResetOnExit() { FStatement.reset(); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    Statement& FStatement;
};

// Parameters match by name regardless of letter case; a name given no value
// binds NULL. A query object hands its parameters over in the order the
// statement first names them, as written, so each is tried at its own
// position first.
void BindByName(Statement& statement, const std::vector<DbNamedValue>& params)
{
    for (int index = 1; index <= statement.parameterCount(); ++index) {
        const std::string& name = statement.parameterName(index);
        if (const auto at = static_cast<std::size_t>(index) - 1; at < params.size() && params[at].name == name) {
            statement.bind(index, params[at].value);
            continue;
        }
        for (const DbNamedValue& param : params) {
            if (EqualsIgnoringCase(param.name, name)) {
                statement.bind(index, param.value);
                break;
            }
        }
    }
}

bool IsMissingTable(const DbError& error) { return std::string_view(error.what()).starts_with("no such table"); }

}  // namespace

SqliteSession::SqliteSession(SqlitePtr db, std::optional<FreeTableDirectory> tables, DbAccess access)
    : FDb(std::move(db)), FAccess(access), FTables(std::move(tables))
{
    if (FTables) return;  // free tables get their checks as they are attached
    FPageCache.emplace(FDb.get());
    InstallTypeChecksOfSchema(FDb.get(), "main");
    // A file opened read-only cannot be upgraded; its comparisons stay as they were.
    FCharactersUpgraded = sqlite3_db_readonly(FDb.get(), "main") == 1 || !NeedsCharacterUpgrade(FDb.get(), "main");
}

SqliteSession::~SqliteSession()
{
    FStatements.clear();
    if (!FLevels.open()) return;
    sqlite3_exec(FDb.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    FinishInterruptedRollback(FDb.get());  // before the link closes: no journal is left behind
}

void SqliteSession::Configure(sqlite3* db)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    RegisterTypeCheckFunction(db);
}

DbResult SqliteSession::query(const std::string& sql, const std::vector<DbNamedValue>& params)
{
    DbResult result;
    run(sql, params, &result);
    return result;
}

void SqliteSession::execute(const std::string& sql, const std::vector<DbNamedValue>& params)
{
    run(sql, params, nullptr);
}

void SqliteSession::executePipelined(const std::string& sql, const std::vector<DbNamedValue>& params,
                                     const std::string& queryName)
{
    if (!FLevels.open() || FTables) {
        execute(sql, params);
        return;
    }
    refuseIfPipelinedFailed();
    FLevels.refuseIfLost();
    if (FPipelined.holdsOther(sql)) runPipelined();
    if (!FPipelined.hold(sql, params, queryName)) {
        execute(sql, params);
        return;
    }
    if (FPipelined.full()) runPipelined();
}

void SqliteSession::runPipelined()
{
    if (FPipelined.empty()) return;
    try {
        for (const PipelinedInserts::Batch& batch : FPipelined.take()) runAsWritten(*batch.sql, batch.params, nullptr);
    } catch (const DbError& error) {
        FPipelinedFailure = DbError::OfStatement(FPipelined.queryName(), error.what());
        throw *FPipelinedFailure;
    }
}

void SqliteSession::refuseIfPipelinedFailed() const
{
    if (FPipelinedFailure) throw *FPipelinedFailure;
}

void SqliteSession::run(const std::string& sql, const std::vector<DbNamedValue>& params, DbResult* result)
{
    refuseIfPipelinedFailed();
    if (FPipelined.concerns(sql)) runPipelined();
    FLevels.refuseIfLost();
    if (!FLevels.open() && !FCharactersUpgraded) {
        runUpgradingCharacters(sql, params, result);
        return;
    }
    runAsWritten(sql, params, result);
}

void SqliteSession::runAsWritten(const std::string& sql, const std::vector<DbNamedValue>& params, DbResult* result)
{
    try {
        // A statement found prepared has run before as a plain statement. On a
        // dictionary nothing needs attaching first, so it runs at once: a
        // statement run once per row is not taken apart again on every row.
        if (!FTables) {
            if (auto found = FStatements.find(sql); found != FStatements.end()) {
                runStatement(*found->second, params, result);
                return;
            }
        }
        std::vector<SqlToken> tokens = TokenizeSql(sql);
        if (auto change = ParseColumnSwitch(sql, tokens)) {
            refuseWriteUnlessRehearsing();
            auto [schema, table] = locateTable(change->table);
            RunColumnSwitch(FDb.get(), schema, table, *change);
            InstallTypeChecks(FDb.get(), schema, table);
            FWrote = true;
        } else if (auto created = ParseCreateTable(tokens)) {
            refuseWriteUnlessRehearsing();
            runCreateTable(sql, *created, params);
        } else {
            if (FTables) FTables->attachNamedTables(FDb.get(), tokens);
            try {
                runPrepared(sql, params, result);
            } catch (const DbError& error) {
                if (!FTables || !IsMissingTable(error)) throw;
                FTables->rescan();  // another program may have added the table
                FTables->attachNamedTables(FDb.get(), tokens);
                runPrepared(sql, params, result);
            }
        }
    } catch (const DbError& error) {
        followEngineTransactionState(error);
        FLevels.refuseIfLost();  // not a refused row only: the whole transaction is gone
        throw;
    }
}

// A statement outside any transaction on a dictionary whose character
// columns are not upgraded yet runs inside a transaction that upgrades them
// first: committed when the statement writes, rolled back when it only reads.
// One that only reads runs in a rehearsal, so that no page of the upgrade
// reaches the file before the rollback: reading never changes a byte of it.
// While rows that differ only in trailing blanks under a unique key stop the
// upgrade, the statement runs with the comparisons the file has, so that
// those rows can be found and mended; a later write upgrades the file.
void SqliteSession::runUpgradingCharacters(const std::string& sql, const std::vector<DbNamedValue>& params,
                                           DbResult* result)
{
    const TransactionKind kind = onlyReads(sql) ? TransactionKind::Rehearsal : TransactionKind::Work;
    std::optional<DbTransaction<SqliteSession>> transaction;
    try {
        transaction.emplace(*this, kind);
    } catch (const CharacterTwinsError&) {
        runAsWritten(sql, params, result);
        return;
    }
    FWrote = false;
    runAsWritten(sql, params, result);
    if (FWrote && kind == TransactionKind::Work) {
        transaction->Commit();
    } else {
        transaction->Rollback();
    }
}

// The engine's own statements write; a statement the engine cannot prepare
// writes nothing (its run reports why).
bool SqliteSession::onlyReads(const std::string& sql)
{
    const std::vector<SqlToken> tokens = TokenizeSql(sql);
    if (ParseColumnSwitch(sql, tokens) || ParseCreateTable(tokens)) return false;
    try {
        return prepared(sql).readOnly();
    } catch (const DbError&) {
        return true;
    }
}

void SqliteSession::runPrepared(const std::string& sql, const std::vector<DbNamedValue>& params, DbResult* result)
{
    runStatement(prepared(sql), params, result);
}

void SqliteSession::runStatement(Statement& statement, const std::vector<DbNamedValue>& params, DbResult* result)
{
    ResetOnExit resetAfterwards(statement);
    BindByName(statement, params);
    if (!statement.readOnly()) {
        refuseWriteUnlessRehearsing();
        FWrote = true;
    }
    if (!result) {
        while (statement.step()) {}
        return;
    }
    // The columns are read after the first step: a statement the engine had
    // to prepare afresh reports its new columns only from then on.
    bool row = statement.step();
    *result = DbResult(statement.columns());
    const int columns = static_cast<int>(result->columnNames().size());
    for (; row; row = statement.step()) {
        for (int column = 0; column < columns; ++column) statement.appendColumn(column, *result);
        result->endRow();
    }
}

Statement& SqliteSession::prepared(const std::string& sql)
{
    auto found = FStatements.find(sql);
    if (found != FStatements.end()) return *found->second;
    if (FStatements.size() >= StatementCacheSize) FStatements.clear();
    auto statement = std::make_unique<Statement>(FDb.get(), sql, true);
    return *FStatements.emplace(sql, std::move(statement)).first->second;
}

// A free table is created in a file of its own, made first and removed again
// when the table cannot be created. The Autoinc columns get their numbering
// in the same unit of work as the table.
void SqliteSession::runCreateTable(const std::string& sql, const CreateTableName& name,
                                   const std::vector<DbNamedValue>& params)
{
    std::string schema = name.schema.empty() ? "main" : name.schema;
    std::string text = sql;
    bool newFile = false;
    if (FTables && name.schema.empty()) {
        schema = FTables->createTableFile(FDb.get(), name.table, newFile);
        text = sql.substr(0, name.offset) + QuoteName(schema) + "." + sql.substr(name.offset);
    }
    text = WithCharacterCollation(text);
    FWrote = true;
    try {
        RunInSavepoint(FDb.get(), "create_table", [&] {
            Statement create(FDb.get(), text);
            BindByName(create, params);
            while (create.step()) {}
            std::optional<std::string> table = FindTable(FDb.get(), schema, name.table);
            if (table) InstallDeclaredAutoincColumns(FDb.get(), schema, *table);
            if (table) InstallTypeChecks(FDb.get(), schema, *table);
        });
    } catch (const DbError&) {
        if (newFile) FTables->removeTableFile(FDb.get(), schema);
        throw;
    }
}

std::pair<std::string, std::string> SqliteSession::locateTable(const std::string& table)
{
    std::string schema = "main";
    if (FTables) {
        schema = FTables->schemaOf(FDb.get(), table);
        if (schema.empty()) throw DbError("no such table: " + table);
    }
    std::optional<std::string> name = FindTable(FDb.get(), schema, table);
    if (!name) throw DbError("no such table: " + table);
    return {schema, *name};
}

void SqliteSession::LockForRepair()
{
    if (FTables) return;
    if (FRepairLock) throw DbError(RepairLockedMessage);
    FRepairLock.emplace(sqlite3_db_filename(FDb.get(), "main"), FAccess == DbAccess::Rehearse);
}

void SqliteSession::UnlockForRepair() noexcept { FRepairLock.reset(); }

std::unique_ptr<DbStructureCheck> SqliteSession::StartStructureCheck(DbCheckDepth depth)
{
    if (FTables) return std::make_unique<AnsweredStructureCheck>(std::vector<DbDamage>{});
    return StartFileStructureCheck(PathFromUtf8(sqlite3_db_filename(FDb.get(), "main")), depth);
}

std::string SqliteSession::ColumnType(const std::string& table, const std::string& column)
{
    refuseIfPipelinedFailed();
    runPipelined();
    FLevels.refuseIfLost();
    try {
        auto [schema, name] = locateTable(table);
        TableColumn found = FindColumn(ReadTableColumns(FDb.get(), schema, name), column);
        return EffectiveColumnType(FDb.get(), schema, name, found.name, found.declaredType);
    } catch (const DbError& error) {
        followEngineTransactionState(error);
        throw;
    }
}

bool SqliteSession::MayInsertInto(const std::string&) { return FTables || sqlite3_db_readonly(FDb.get(), "main") != 1; }

void SqliteSession::BeginTransaction()
{
    if (!FLevels.open() && !FRehearsal) refuseWriteUnlessRehearsing();
    refuseIfPipelinedFailed();
    runPipelined();
    FLevels.refuseIfLost();
    const bool outermost = !FLevels.open();
    ExecSql(FDb.get(), FLevels.beginStatement("BEGIN IMMEDIATE"));
    FLevels.entered();
    if (!outermost) return;
    if (FCharactersUpgraded) return;
    try {
        UpgradeCharacterColumns(FDb.get(), "main");
    } catch (const DbError&) {
        sqlite3_exec(FDb.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        leaveTransactionLevel();
        FinishInterruptedRollback(FDb.get());
        throw;
    }
    FCharactersUpgradeOpen = true;
}

void SqliteSession::BeginRehearsal()
{
    FLevels.checkCanRehearse();
    ExecSql(FDb.get(), "PRAGMA cache_spill = 0");  // no dirty page goes to the file before the end
    FRehearsal = true;
    try {
        BeginTransaction();
    } catch (const DbError&) {
        leaveRehearsal();
        throw;
    }
}

// On a session that only rehearses, what is written outside a rehearsal
// would seem to be kept and be lost: it is refused.
void SqliteSession::refuseWriteUnlessRehearsing() const
{
    if (FAccess == DbAccess::Rehearse && !FRehearsal && !FTables)
        throw DbError(std::string(sqlite3_db_filename(FDb.get(), "main")) +
                      " is open for a check or dry run, which only reads it: nothing can be written to it");
}

void SqliteSession::leaveRehearsal()
{
    if (!FRehearsal) return;
    FRehearsal = false;
    sqlite3_exec(FDb.get(), "PRAGMA cache_spill = 1", nullptr, nullptr, nullptr);
}

// A commit the engine refuses leaves the transaction (or what the engine kept
// of it) to be rolled back by the caller.
void SqliteSession::Commit()
{
    FLevels.checkCanCommit();
    refuseIfPipelinedFailed();
    runPipelined();
    FLevels.refuseIfLost();
    try {
        ExecSql(FDb.get(), FLevels.commitStatement());
    } catch (const DbError& error) {
        followEngineTransactionState(error);
        FLevels.refuseIfLost();
        throw;
    }
    if (FLevels.depth() == 1 && FCharactersUpgradeOpen) FCharactersUpgraded = true;
    leaveTransactionLevel();
}

// Once the engine has rolled our transaction back, rolling back a level only
// counts it off; the last level ends the lost state. However the outermost
// level ends, the file is whole afterwards (InterruptedRollback.h).
void SqliteSession::Rollback()
{
    FLevels.checkCanRollBack();
    // The rows held back and a failure among them belong to the innermost level.
    FPipelined.drop();
    FPipelinedFailure.reset();
    if (!FLevels.lost()) {
        try {
            ExecSql(FDb.get(), FLevels.rollbackStatement());
        } catch (const DbError& error) {
            followEngineTransactionState(error);
            if (FLevels.lost()) leaveTransactionLevel();  // ended all the same
            throw;
        }
    }
    leaveTransactionLevel();
    if (!FLevels.open()) FinishInterruptedRollback(FDb.get());
}

void SqliteSession::leaveTransactionLevel()
{
    if (!FLevels.left()) return;
    if (FPageCache) FPageCache->TransactionEnded();
    FCharactersUpgradeOpen = false;
    leaveRehearsal();
}

// The engine has rolled our transaction back when it is back to running each
// statement on its own; what it could not restore in the file is restored
// at once (InterruptedRollback.h), as after a failed statement outside any
// transaction.
void SqliteSession::followEngineTransactionState(const DbError& error)
{
    FLevels.followEngine(error, [this] { return sqlite3_get_autocommit(FDb.get()) != 0; });
    FinishInterruptedRollback(FDb.get());
}

std::string SqliteSession::BackUpInto(const std::string& folder, const std::vector<std::string>& countedTables)
{
    if (!FTables) {
        const std::filesystem::path file = PathFromUtf8(sqlite3_db_filename(FDb.get(), "main"));
        return BackUpLocalPractice({file.parent_path(), {file}, true}, folder, countedTables);
    }
    FTables->rescan();
    return BackUpLocalPractice({FTables->directory(), FTables->tableFiles(), false}, folder, countedTables);
}
