// A session of the local server on SQLite: a link to one data dictionary
// file, or to a directory of free tables attached table by table. It runs the
// engine's own statements (the column switch, CREATE TABLE with Autoinc
// columns and free-table files) and hands every other statement to SQLite.
#pragma once

#include "db/DbEngine.h"
#include "db/DbError.h"
#include "db/PipelinedInserts.h"
#include "db/SqlLexer.h"
#include "db/TransactionLevels.h"
#include "db/sqlite/FreeTables.h"
#include "db/sqlite/PageCache.h"
#include "db/sqlite/RepairLockFile.h"
#include "db/sqlite/SqliteHandle.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct CreateTableName;

class SqliteSession : public DbSession {
public:
    // `tables` is set for a directory of free tables, empty for a dictionary.
    // A session that only rehearses has its dictionary opened for reading
    // alone (ReadOnlyOverlay.h): it refuses any transaction but a rehearsal
    // and any statement that writes outside one, whose changes would be
    // lost unseen, and takes the repair lock shared.
    SqliteSession(SqlitePtr db, std::optional<FreeTableDirectory> tables, DbAccess access = DbAccess::Write);
    ~SqliteSession() override;

    DbResult query(const std::string& sql, const std::vector<DbNamedValue>& params) override;
    void execute(const std::string& sql, const std::vector<DbNamedValue>& params) override;
    // Inside a transaction on a dictionary, an insert of one row is held back
    // and runs with the rows that follow it (PipelinedInserts.h).
    void executePipelined(const std::string& sql, const std::vector<DbNamedValue>& params,
                          const std::string& queryName) override;

    void BeginTransaction() override;
    void BeginRehearsal() override;
    void Commit() override;
    void Rollback() override;
    int transactionDepth() const override { return FLevels.depth(); }

    std::string ColumnType(const std::string& table, const std::string& column) override;
    // Whether the file takes writes: nothing can be inserted into a file the
    // program may only read, unless the session only rehearses (its writes
    // stay in memory).
    bool MayInsertInto(const std::string& table) override;

    // On a dictionary, the lock on its file (RepairLockFile.h); a directory
    // of free tables has none.
    void LockForRepair() override;
    void UnlockForRepair() noexcept override;

    // The dictionary file, or every table file of the directory (OnlineBackup.h).
    std::string BackUpInto(const std::string& folder, const std::vector<std::string>& countedTables) override;
    // On a dictionary, the check of its file (FileStructureCheck.h); a
    // directory of free tables gets a check that finds nothing.
    std::unique_ptr<DbStructureCheck> StartStructureCheck(DbCheckDepth depth) override;

    // Applies the settings every link gets: double-quoted names are names
    // only, and a database busy with another program is waited for.
    static void Configure(sqlite3* db);

private:
    void run(const std::string& sql, const std::vector<DbNamedValue>& params, DbResult* result);
    void runAsWritten(const std::string& sql, const std::vector<DbNamedValue>& params, DbResult* result);
    void runUpgradingCharacters(const std::string& sql, const std::vector<DbNamedValue>& params, DbResult* result);
    bool onlyReads(const std::string& sql);
    void runPrepared(const std::string& sql, const std::vector<DbNamedValue>& params, DbResult* result);
    void runStatement(Statement& statement, const std::vector<DbNamedValue>& params, DbResult* result);
    void runCreateTable(const std::string& sql, const CreateTableName& name, const std::vector<DbNamedValue>& params);
    Statement& prepared(const std::string& sql);
    // The schema holding the table and the table's name as created.
    std::pair<std::string, std::string> locateTable(const std::string& table);
    // After an error: the engine may have rolled our transaction back by
    // itself (a full disk, an I/O error...). Then `error` is kept as the
    // reason every later statement fails, until our transaction is rolled
    // back (TransactionLevels).
    void followEngineTransactionState(const DbError& error);
    void leaveTransactionLevel();
    // Runs the inserts held back; a failure is kept as the reason every
    // later call but a rollback fails, until the level is rolled back.
    void runPipelined();
    void refuseIfPipelinedFailed() const;
    void leaveRehearsal();
    void refuseWriteUnlessRehearsing() const;

    SqlitePtr FDb;  // declared first: closed after the statements below are finalized
    DbAccess FAccess;
    std::optional<PageCache> FPageCache;                                      // of a dictionary
    std::unordered_map<std::string, std::unique_ptr<Statement>> FStatements;  // by statement text
    std::optional<FreeTableDirectory> FTables;
    TransactionLevels FLevels;
    // Whether the dictionary's character columns ignore trailing blanks
    // (always so for free tables, whose tables get it when created), and
    // whether the transaction under way has upgraded them.
    bool FCharactersUpgraded = true;
    bool FCharactersUpgradeOpen = false;
    bool FWrote = false;      // whether a statement run since the flag was cleared may have written
    bool FRehearsal = false;  // the outermost transaction keeps its changes off the file
    std::optional<RepairLockFile> FRepairLock;
    PipelinedInserts FPipelined;
    std::optional<DbError> FPipelinedFailure;
};
