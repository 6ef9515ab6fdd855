// The engine boundary: what the connection and query objects need from a
// database engine. Each engine lives behind it in a folder of its own, the
// local server on SQLite in db/sqlite/ and the remote server on PostgreSQL in
// db/postgres/; neither includes the other. What both use (the column switch
// statement, path resolution, the transaction rules) lives in db/, and both
// engines' sessions are opened through db/EngineSessions.h.
#pragma once

#include "db/DbError.h"
#include "db/DbResult.h"
#include "db/DbValue.h"
#include "db/ServerWait.h"
#include "db/StructureCheck.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A parameter value, by the name written after the colon in the statement.
struct DbNamedValue {
    std::string name;
    DbValue value;

    bool operator==(const DbNamedValue&) const = default;
};

struct DbLogin {
    std::string userName;
    std::string password;
};

// What a session may do to the practice it reaches.
enum class DbAccess {
    Write,     // anything
    Rehearse,  // read, and run rehearsals (BeginRehearsal): a check or a dry run
};

// One live link to a database. Every method throws DbError carrying the
// engine's own message (no query name: the query objects add that).
class DbSession {
public:
    virtual ~DbSession() = default;

    // Runs one statement. Parameters are matched to the statement's :names
    // regardless of letter case; a name written twice takes one value; a
    // name with no value given binds NULL.
    virtual DbResult query(const std::string& sql, const std::vector<DbNamedValue>& params) = 0;
    // Runs one statement once for each set of parameter values, in that
    // order, and returns the results in that order (the remote server sends
    // them in one round trip). Each fails as query would.
    virtual std::vector<DbResult> queryEach(const std::string& sql,
                                            const std::vector<std::vector<DbNamedValue>>& paramSets)
    {
        std::vector<DbResult> results;
        results.reserve(paramSets.size());
        for (const std::vector<DbNamedValue>& params : paramSets) results.push_back(query(sql, params));
        return results;
    }
    // The query that will be run next but for others that only read: an
    // engine may send it now without waiting, and answer that query from it
    // (the remote server, inside a transaction, for a statement without
    // parameters), unless a statement that writes runs first. A failure is
    // reported by a later call, naming `queryName`.
    virtual void queryAhead(const std::string& sql, const std::vector<DbNamedValue>& params,
                            const std::string& queryName)
    {
        (void)sql;
        (void)params;
        (void)queryName;
    }
    // Runs one statement and drops whatever result it yields.
    virtual void execute(const std::string& sql, const std::vector<DbNamedValue>& params) = 0;
    // The same, for a statement whose failure ends the work of its
    // transaction anyway: inside a transaction the engine may send it and go
    // on without waiting for the outcome (the remote server batches such
    // statements into one round trip). A failure is then reported by a later
    // call on the session (a statement, a nested begin, the commit), as
    // DbError::OfStatement(queryName, the engine's message), of the kind
    // Other; statements issued after the failed one may not have run, and
    // every call but rollback fails with that error until the innermost
    // transaction is rolled back. Outside a transaction, and on the local
    // server, it is execute.
    virtual void executePipelined(const std::string& sql, const std::vector<DbNamedValue>& params,
                                  const std::string& queryName)
    {
        (void)queryName;
        execute(sql, params);
    }

    // Runs an insert that a constraint may refuse (a duplicate key, a CHECK,
    // a trigger's RAISE), which the caller then passes over: a refused row
    // is undone alone and the transaction goes on. `inserted` learns whether
    // the row went in: at once, or (the remote server, inside a
    // transaction) with a later call on the session, in the order the
    // inserts were issued, at the latest when awaitOutcomes returns. Any
    // other failure is an error, thrown at once or by a later call as
    // executePipelined's are (naming `queryName`).
    virtual void executeRefusable(const std::string& sql, const std::vector<DbNamedValue>& params,
                                  const std::string& queryName, const std::function<void(bool inserted)>& inserted)
    {
        (void)queryName;
        try {
            execute(sql, params);
        } catch (const DbError& error) {
            if (error.kind() != DbErrorKind::Constraint) throw;
            inserted(false);
            return;
        }
        inserted(true);
    }
    // Waits until every insert issued so far has told its outcome.
    virtual void awaitOutcomes() {}

    // The operations a connection has as well are spelled as it spells them.
    // Transactions nest: the outermost is a real transaction that takes the
    // write lock at once, inner ones are savepoints (TransactionLevels.h).
    virtual void BeginTransaction() = 0;
    // Begins an outermost transaction whose changes stay in memory until it
    // ends, however many there are, so the file is not written before then.
    // A dry run's is only ever rolled back, and the file is never written.
    // (Changes that outgrow the cache would otherwise go to the file and be
    // undone on rollback, which restores the data but not every byte, and
    // needs a working disk.) One that is committed writes its changes then.
    virtual void BeginRehearsal() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual int transactionDepth() const = 0;

    // The column's type as the engine names it: "Autoinc", "integer", "char(10)"...
    virtual std::string ColumnType(const std::string& table, const std::string& column) = 0;

    // Whether the login may insert rows into the table; true for a table the
    // engine cannot find (the statement that names it then says so).
    virtual bool MayInsertInto(const std::string& table) = 0;

    // Takes the repair lock of the database (db/RepairLock.h), or fails with
    // RepairLockedMessage when another session or program holds it. It is
    // held until UnlockForRepair, the end of the session or of the process.
    virtual void LockForRepair() = 0;
    // Releases it; never fails (a lock that cannot be released goes with the session).
    virtual void UnlockForRepair() noexcept = 0;

    // Copies the whole database, as it stands at one moment, into a new
    // folder made in `folder`, named after the practice's own folder and the
    // local time, through the engine's online backup: never a plain copy of
    // a file that another program may be writing. Free space in `folder` is checked first, and
    // the copy is verified before this returns: its structure, and the rows
    // of each of `countedTables` counted in the copy and in the database at
    // the moment it was copied. Returns the copy's path, as a connect path
    // names it. Any failure removes what was made of the copy and throws
    // DbError; the database is only read. Outside a transaction only. The
    // remote server refuses: a server's data is backed up on the server.
    virtual std::string BackUpInto(const std::string& folder, const std::vector<std::string>& countedTables) = 0;

    // Told how long the server keeps the session waiting for an answer
    // (ServerWait.h); an empty observer is told nothing. The local server
    // waits for no other machine and ignores it.
    virtual void SetServerWaitObserver(ServerWaitObserver observer) { (void)observer; }

    // Starts a check of the database's structure (StructureCheck.h) on a
    // link of its own, which only reads: the local server checks its file on
    // a thread of its own while this session goes on working (a small file
    // at once, before this returns); the remote server checks at once. While a local check is under way it holds a
    // read lock on the file, so this session must have its answer before
    // it commits an outermost transaction that wrote (the commit would wait
    // for the lock), and keep the transaction off the file until then
    // (BeginRehearsal). Throws DbError when the check cannot be started.
    virtual std::unique_ptr<DbStructureCheck> StartStructureCheck(DbCheckDepth depth) = 0;
};

// Changes whenever the local server makes new tables differently (version 2:
// character columns ignore trailing blanks), so that files kept for reuse,
// such as the benchmark's practices, are made afresh.
inline constexpr int LocalTableFormat = 2;

// The page cache of a link to a data dictionary, in KiB: what the engine
// keeps of the file in memory, SQLite's usual size. A transaction that
// inserts more than that writes changed pages to the file before it commits;
// measured, a larger cache for such a transaction bought no time (each case
// is read once per pass) and cost a quarter of a gigabyte at ten million
// transactions.
inline constexpr int kPageCacheKiB = 2000;
// The most the page cache of a link held in this program so far, in KiB (as
// a transaction ended): how much of the program's memory it accounts for.
long long PageCachePeakKiB();
