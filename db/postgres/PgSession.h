// A session of the remote server on PostgreSQL, behind the same promises as
// the local server's session (DbEngine.h):
//
//   - statements in the dialect, translated by PgDialect and prepared once
//     per statement text, parameter types told by the server from the
//     statement (or, where it cannot tell, from the values);
//   - the column switch of an Autoinc column carried out without touching
//     the catalogue, the session alone seeing the column switched, and the
//     sequence of an identity column kept ahead of every number written into
//     it, put back when the level that moved it is rolled back, and left
//     alone by a rehearsal (PgColumnSwitch, SwitchedColumns,
//     IdentitySequences);
//   - results read whole when the statement runs;
//   - transactions nest (savepoints), and inside a transaction every
//     statement is fenced (PgLink), so that a refused row leaves the
//     transaction usable, as on the local server;
//   - a pipelined insert of one row inside a transaction is held back and
//     sent with the rows that follow it as one statement (PipelinedInserts);
//   - a pipelined statement inside a transaction is sent ahead, unfenced,
//     its answer read with the next statement's round trip (or, after
//     many, on its own); its failure makes the transaction lost until the
//     innermost level is rolled back (DbSession::executePipelined);
//   - an insert that may be refused goes ahead undoable alone, once one row
//     of it has gone in (DbSession::executeRefusable); a query opened ahead
//     goes with the next statement that waits (DbSession::queryAhead);
//     levels begin and savepoints end ahead: a run waits for the server
//     only where it needs an answer;
//   - when the server ends our transaction by itself or the link breaks,
//     every later statement fails with that error until it is rolled back.
#pragma once

#include "db/DbEngine.h"
#include "db/DbError.h"
#include "db/PipelinedInserts.h"
#include "db/TransactionLevels.h"
#include "db/postgres/IdentitySequences.h"
#include "db/postgres/LostCommit.h"
#include "db/postgres/NameCatalogue.h"
#include "db/postgres/PgDialect.h"
#include "db/postgres/PgLink.h"
#include "db/postgres/SwitchedColumns.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct ColumnSwitch;
struct ServerSwitchOutcome;

class PgSession : public DbSession {
public:
    explicit PgSession(PgConnPtr conn);
    ~PgSession() override;

    DbResult query(const std::string& sql, const std::vector<DbNamedValue>& params) override;
    std::vector<DbResult> queryEach(const std::string& sql,
                                    const std::vector<std::vector<DbNamedValue>>& paramSets) override;
    void queryAhead(const std::string& sql, const std::vector<DbNamedValue>& params,
                    const std::string& queryName) override;
    void execute(const std::string& sql, const std::vector<DbNamedValue>& params) override;
    void executePipelined(const std::string& sql, const std::vector<DbNamedValue>& params,
                          const std::string& queryName) override;
    // Inside a transaction, once a row of the insert has gone in at the
    // level (so that the transaction holds the table and no later row waits
    // for another session's lock on it), each row goes ahead undoable
    // (PgLink): a refused one is undone alone.
    void executeRefusable(const std::string& sql, const std::vector<DbNamedValue>& params, const std::string& queryName,
                          const std::function<void(bool inserted)>& inserted) override;
    void awaitOutcomes() override;

    void BeginTransaction() override;
    void BeginRehearsal() override;
    void Commit() override;
    void Rollback() override;
    int transactionDepth() const override { return FLevels.depth(); }

    std::string ColumnType(const std::string& table, const std::string& column) override;
    bool MayInsertInto(const std::string& table) override;

    void SetServerWaitObserver(ServerWaitObserver observer) override { FLink.setWaitObserver(std::move(observer)); }

    // An advisory lock of the session (ServerRepairLock.h).
    void LockForRepair() override;
    void UnlockForRepair() noexcept override;

    // Refused: a server's data is backed up on the server (ServerBackup.cpp).
    std::string BackUpInto(const std::string& folder, const std::vector<std::string>& countedTables) override;
    // The identity sequences against their columns (SequenceCheck.h), at once.
    std::unique_ptr<DbStructureCheck> StartStructureCheck(DbCheckDepth depth) override;

private:
    // A parameter whose value is written into an identity column.
    struct IdentityParam {
        std::size_t param;
        std::string sequence;
    };

    // A statement prepared on the server under `name`.
    struct Prepared {
        PgStatement statement;
        std::string name;
        std::vector<Oid> paramTypes;  // as the server took them
        std::shared_ptr<const DbColumns> columns;
        std::vector<IdentityParam> identityParams;
    };

    using ParamValues = std::vector<std::optional<std::string>>;

    // A query sent ahead (queryAhead) and what came of it once read.
    struct QueriedAhead {
        std::string sql;
        std::vector<DbNamedValue> params;
        struct Answer {
            std::shared_ptr<const DbColumns> columns;
            DbResult result;
            bool read = false;
        };
        std::shared_ptr<Answer> answer;   // shared with the readers of its commands
        std::unique_ptr<Prepared> entry;  // prepared with it, kept once its answer is taken
    };
    std::unique_ptr<Prepared> preparedAheadDescribed(const PgStatement& statement,
                                                     const std::shared_ptr<QueriedAhead::Answer>& answer,
                                                     const std::string& queryName);
    // The result of the query sent ahead, when `sql` with `params` is that query.
    bool takeQueriedAhead(const std::string& sql, const std::vector<DbNamedValue>& params, DbResult* result);

    void run(const std::string& sql, const std::vector<DbNamedValue>& params, DbResult* result);
    // Runs `work` on the statement `sql`, turning what fails into the error
    // the session reports (and the state it keeps after it).
    template <typename Work>
    void reporting(const std::string& sql, const Work& work);
    void runPreparedEach(const Prepared& statement, const std::vector<std::vector<DbNamedValue>>& paramSets,
                         std::size_t first, std::vector<DbResult>& results);
    void runOnce(const std::string& sql, const std::vector<DbNamedValue>& params, DbResult* result);
    Prepared& prepared(const std::string& sql, const PgStatement& statement, const std::vector<DbNamedValue>& params,
                       bool run = false, DbResult* ran = nullptr);
    std::vector<IdentityParam> identityParamsOf(const PgStatement& statement);
    // Prepares a statement the engine prepares (not a column switch nor a
    // schema change); returns whether it was one.
    bool prepareOnly(const std::string& sql, const std::vector<DbNamedValue>& params);
    // A batch of held rows of `insert` whose parameters' types another batch
    // of it gave: prepared ahead with those types. Nothing when unknown.
    const Prepared* preparedAhead(const std::string& sql, const PgStatement& statement, const std::string& insert,
                                  const std::string& queryName);
    void noteParamTypes(const std::string& insert, const Prepared& statement);
    std::optional<std::vector<Oid>> columnTypesOf(const std::string& sql, const PgStatement& statement);
    std::unique_ptr<Prepared> typedEntry(const PgStatement& statement, std::vector<Oid> types);
    std::vector<PgLink::Command> preparing(const Prepared& entry);
    void runTypedInsert(const std::string& sql, const PgStatement& statement, std::vector<Oid> types,
                        const std::vector<DbNamedValue>& params, DbResult* result);
    void runPrepared(const Prepared& statement, const std::vector<DbNamedValue>& params, DbResult* result);
    // The sequence advances that go before the statement with these values.
    std::vector<PgLink::Command> advancesFor(const Prepared& statement, const ParamValues& values);
    void sendPreparedAhead(const Prepared& statement, const std::vector<DbNamedValue>& params,
                           const std::string& queryName);
    // Sends the inserts held back, as one statement; its failure is reported
    // as that of a statement sent ahead.
    void sendPipelined();
    void sendAhead(const Prepared& statement, const std::vector<DbNamedValue>& params, const std::string& queryName);
    // Runs `work`, which sends statements ahead, turning what fails into
    // the error the session reports; reads the answers after many.
    template <typename Work>
    void sendingAhead(const Work& work);
    // Reads the answers to the statements sent ahead; a failure among them
    // is thrown as aheadFailure makes it.
    void settleAhead();
    // The error of a statement sent ahead that failed, named after its
    // query; from now on the transaction is lost.
    DbError aheadFailure(const PgAheadFailure& failure);
    // The same for a failure the link told of otherwise (an insert sent
    // ahead undoable that failed other than by a refusal).
    DbError lostAhead(const std::string& queryName, const std::string& message, const std::string& state);
    void throwIfAutoincUsedUp(const std::string& sql, const PgError& error);
    void runSchemaChange(const PgStatement& statement, const std::vector<DbNamedValue>& params);
    void runColumnSwitch(const ColumnSwitch& change);
    // The switch in a transaction level of its own, taking effect whole or not at all.
    ServerSwitchOutcome runColumnSwitchInLevel(const ColumnSwitch& change);
    // Puts back the sequences the level just rolled back moved (IdentitySequences.h).
    void putBackSequences(const std::vector<PgLink::Command>& putBacks);
    // Forgets what the server's catalogue may have changed: the names read
    // and the statements prepared.
    void forgetSchema();
    const NameCatalogue& names();
    bool fenced() const { return FLevels.open(); }
    // After an error: a broken link or a transaction the server aborted
    // makes `error` the reason every later statement fails.
    void followServerTransactionState(const DbError& error);
    // After the link broke as the outermost level was committed: asks the
    // server what became of it and throws what it said (LostCommit.h).
    [[noreturn]] void resolveLostCommit();
    // The repair lock's refusal, with who holds it where the server tells.
    std::string lockHeldMessage();
    // Raises the kept error, or the broken link's.
    void refuseIfTransactionLost() const;
    // Sends a statement without parameters ahead (a savepoint, a release...).
    void sendAheadPlain(const std::string& sql);
    // Counts off the innermost level as committed.
    void committed();

    PgLink FLink;
    std::optional<NameCatalogue> FNames;
    std::unordered_map<std::string, std::unique_ptr<Prepared>> FStatements;  // by statement text
    // The types of the parameters of each held insert, by the name a row's parameter has in it.
    std::unordered_map<std::string, std::unordered_map<std::string, Oid>> FInsertParamTypes;
    int FNextStatement = 0;
    TransactionLevels FLevels;
    SwitchedColumns FSwitched;
    IdentitySequences FSequences{FLevels};
    NotedCommit FNoted;  // the outermost transaction, for a commit whose answer is lost
    PipelinedInserts FPipelined;
    std::unordered_set<std::string> FRefusablesGoingIn;  // inserts a row of which went in at the innermost level
    std::optional<QueriedAhead> FQueriedAhead;           // dropped when a statement that writes runs
    int FOutcomesWanted = 0;  // changes as a level is rolled back: the outcomes sent before are not told
};
