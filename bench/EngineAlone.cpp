/*
 * Repairs a practice with the set-based passes, handing a server dictionary to
 * RunServerEngineAlone and working on a local file here. Locally each pass is one transaction, and
 * its statements go to SQLite one by one. The rows changed by counted statements are added up
 * under the pass's line.
 */
#include "bench/EngineAlone.h"

#include "bench/ServerEngineAlone.h"
#include "bench/SetBasedRepair.h"
#include "db/ColumnSwitchStatement.h"
#include "db/DbDateTime.h"
#include "db/SqlLines.h"
#include "db/postgres/RemoteServer.h"
#include "db/sqlite/ColumnSwitch.h"
#include "db/sqlite/PageCache.h"
#include "db/sqlite/SqliteHandle.h"

#include <memory>
#include <stdexcept>

namespace {

struct StatementCloser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// Any value but Today gives the current time, so the caller must rule out Stamp::None first.
std::string StampText(Stamp stamp) { return (stamp == Stamp::Today ? DbDateTime::today() : DbDateTime::now()).toIso(); }

// Runs one statement; returns the rows it changed.
long long RunLocalStatement(sqlite3* db, const SetStatement& statement)
{
    const std::string sql = JoinSqlLines(statement.lines);
    // A column switch is not something to prepare as SQL here: it goes to RunColumnSwitch and adds
    // 0 to the counts.
    if (auto change = ParseColumnSwitch(sql, TokenizeSql(sql))) {
        RunColumnSwitch(db, "main", change->table, *change);
        return 0;
    }
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, JoinSqlLines(LocalSetLines(statement)).c_str(), -1, &raw, nullptr) != SQLITE_OK)
        ThrowEngineError(db);
    std::unique_ptr<sqlite3_stmt, StatementCloser> prepared(raw);
    const std::string stamp = statement.stamp == Stamp::None ? "" : StampText(statement.stamp);
    // SQLITE_STATIC makes SQLite keep the pointer, so `stamp` must live until the step is done.
    if (statement.stamp != Stamp::None)
        sqlite3_bind_text(raw, sqlite3_bind_parameter_index(raw, ":stamp"), stamp.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(raw) != SQLITE_DONE) ThrowEngineError(db);
    return sqlite3_changes(db);
}

LineCounts RunLocalEngineAlone(const std::string& path)
{
    SqlitePtr db = OpenSqlite(path);
    // Declared after `db`, so it is destroyed while the connection is still open.
    PageCache cache(db.get());
    LineCounts counts{};
    for (const SetPass& pass : SetBasedPasses()) {
        // IMMEDIATE takes the write lock at once rather than at the first write.
        ExecSql(db.get(), "BEGIN IMMEDIATE");
        for (const SetStatement& statement : pass.statements) {
            const long long rows = RunLocalStatement(db.get(), statement);
            if (statement.counted) counts[static_cast<std::size_t>(pass.line)] += rows;
        }
        ExecSql(db.get(), "COMMIT");
        cache.TransactionEnded();
    }
    return counts;
}

}  // namespace

LineCounts RunEngineAlone(const std::string& dictionaryPath)
{
    if (NamesServerDictionary(dictionaryPath)) return RunServerEngineAlone(dictionaryPath);
    return RunLocalEngineAlone(dictionaryPath);
}
