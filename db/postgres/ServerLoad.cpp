/*
 * Carries a bulk load over one server connection, from the opening of a transaction through
 * translated statements and COPY to its commit or rollback. FOpen tells whether that transaction
 * still awaits its end, and the destructor rolls back while it is set. begin() notes the
 * transaction's id and the server process behind the link, which commit() needs to settle a commit
 * whose answer was lost. A Copy works on the load's own link, so it has to be finished or
 * destroyed before another command goes over it.
 */
#include "db/postgres/ServerLoad.h"

#include "db/RepairLock.h"
#include "db/SqlLexer.h"
#include "db/postgres/PgDialect.h"
#include "db/postgres/RemoteServer.h"
#include "db/postgres/ServerConnection.h"
#include "db/postgres/ServerRepairLock.h"

#include <cstdlib>

namespace {

// Rows are sent in batches of about this many bytes.
const std::size_t kBatchBytes = 256 * 1024;

// The relations of the database, the server's own schemas aside.
const char* const kContents =
    "SELECT CASE WHEN n.nspname = 'public' THEN c.relname ELSE n.nspname || '.' || c.relname END, count(*) OVER () "
    "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
    "WHERE n.nspname <> 'information_schema' AND n.nspname NOT LIKE 'pg\\_%' ORDER BY 1 LIMIT $1";

// With 41 as the largest number in the column, setval to 41 makes the sequence hand out 42 next.
// The max() of an empty table is null, and the WHERE then leaves the sequence untouched.
const char* const kAdvanceIdentity =
    "SELECT setval(pg_get_serial_sequence($1, $2), largest) FROM (SELECT max({column}) "
    "AS largest FROM {table}) AS numbers WHERE largest IS NOT NULL";

std::string Replaced(std::string text, const std::string& placeholder, const std::string& value)
{
    return text.replace(text.find(placeholder), placeholder.size(), value);
}

const char* const kLost = "The connection to the server was lost (";
const char* const kAsCommitted = ") as the copy was committed";

}  // namespace

ServerLoad::ServerLoad(const ServerDictionary& server, const DbLogin& login)
    : FLink(ConnectToServer(server, login)), FPlace(ServerPlace(server))
{
}

ServerLoad::~ServerLoad()
{
    if (FOpen) rollback();
}

// The count is taken over the whole result before LIMIT cuts it, so each row carries the total: of
// 300 relations with `shown` 5, five rows come back and each says 300. Without a row the total
// stays 0.
ServerLoad::Contents ServerLoad::contents(std::size_t shown)
{
    PgResultPtr rows = FLink.exchangeOne(QueryCommand(kContents, {std::to_string(shown)}), false);
    Contents found;
    for (int row = 0; row < PQntuples(rows.get()); ++row) found.shown.emplace_back(PQgetvalue(rows.get(), row, 0));
    if (!found.shown.empty()) found.relations = std::strtoll(PQgetvalue(rows.get(), 0, 1), nullptr, 10);
    return found;
}

void ServerLoad::begin()
{
    FNoted = {FLink.value("BEGIN; SELECT txid_current()"), PQbackendPID(FLink.get())};
    // Set before the lock is tried, so that a refused lock still ends in a rollback when the load
    // is destroyed.
    FOpen = true;
    if (!TryServerRepairLock(FLink, false)) throw DbError(RepairLockedMessage);
}

void ServerLoad::run(const std::string& statement)
{
    FLink.run(TranslateStatement(statement, TokenizeSql(statement), FNames).text);
}

std::vector<ServerColumn> ServerLoad::columns(const std::string& table) { return ServerColumnsOf(FLink, table, false); }

void ServerLoad::advanceIdentities(const std::string& table, const std::vector<ServerColumn>& columns)
{
    for (const ServerColumn& column : columns) {
        if (!column.identity) continue;
        const std::string sql =
            Replaced(Replaced(kAdvanceIdentity, "{column}", QuoteName(column.column)), "{table}", QuoteName(table));
        // pg_get_serial_sequence parses its first argument as an identifier, so the table goes in
        // quoted; it takes the second literally, so the column does not.
        FLink.exchangeOne(QueryCommand(sql, {QuoteName(table), column.column}), false);
    }
}

void ServerLoad::rollback()
{
    FOpen = false;
    if (FLink.broken()) return;  // the server has rolled it back
    try {
        FLink.run("ROLLBACK");
    } catch (const DbError&) {
        // The link broke as it went: the server rolls the transaction back all the same.
    }
}

void ServerLoad::commit()
{
    std::string status;
    try {
        status = FLink.run("COMMIT");
    } catch (const DbError& error) {
        FOpen = false;
        // With the link intact the error is the server's own answer and goes on as it is; only a
        // broken link leaves the outcome open.
        if (!FLink.broken()) throw;
        const std::string cause = LinkMessage(FLink.get());
        const std::string lost =
            kLost + (cause.empty() ? std::string("the server gave no answer") : cause) + kAsCommitted;
        switch (WhatBecameOf(FLink.get(), FNoted)) {
        case CommitOutcome::Kept: return;
        case CommitOutcome::RolledBack: throw DbError(lost + "; the server rolled it back");
        case CommitOutcome::Unknown: break;
        }
        throw LoadMaybeKept(lost + ", and the server could not be reached again to tell whether it kept it");
    }
    FOpen = false;
    // The server answers the COMMIT of a failed transaction with the tag ROLLBACK and no error, so
    // the tag has to be compared.
    if (status != "COMMIT") throw DbError("The server rolled the transaction back instead of committing it");
}

void ServerLoad::dropTables(const std::vector<std::string>& tables)
{
    std::string sql = "BEGIN";
    for (const std::string& table : tables) sql += "; DROP TABLE IF EXISTS " + QuoteName(table) + " CASCADE";
    try {
        FLink.run(sql + "; COMMIT");
    } catch (const DbError&) {
        // A failing DROP stops the rest of the string, COMMIT included, and leaves the failed
        // transaction open on the link.
        rollback();
        throw;
    }
}

// The error that ended a copy: the server's message with where in the copy
// it met it ("COPY mwtrn, line 7, column Units: ..."), or the lost link's.
void ServerLoad::throwCopyError(const std::string& table)
{
    PGconn* conn = FLink.get();
    PgResultPtr failed;
    // Reads on to the null result, as libpq takes no new command before that, and keeps the first
    // failure.
    while (PgResultPtr result{PQgetResult(conn)}) {
        if (!failed && !Succeeded(result.get())) failed = std::move(result);
    }
    if (!failed || FLink.broken() || StateOf(failed.get()).empty()) throw DbError(LostLinkMessage(LinkMessage(conn)));
    const PgError error = ResultError(conn, failed.get());
    const char* context = PQresultErrorField(failed.get(), PG_DIAG_CONTEXT);
    throw DbError(table + ": " + error.what() + (context ? std::string(" (") + context + ")" : std::string()));
}

ServerLoad::Copy::Copy(ServerLoad& load, const std::string& table, const std::string& columns)
    : FLoad(load), FTable(table)
{
    PGconn* conn = load.FLink.get();
    if (load.FLink.broken()) throw DbError(LostLinkMessage(LinkMessage(conn)));
    const PgResultPtr started(PQexec(conn, ("COPY " + QuoteName(table) + " (" + columns + ") FROM STDIN").c_str()));
    if (PQresultStatus(started.get()) != PGRES_COPY_IN) {
        FOpen = false;
        throw ResultError(conn, started.get());
    }
    // put() tests the size after appending, so a batch can outgrow the limit by part of a line;
    // the extra 4096 bytes take up an overshoot of that size without a reallocation.
    FBatch.reserve(kBatchBytes + 4096);
}

ServerLoad::Copy::~Copy()
{
    if (!FOpen) return;
    // The copy fails on the server, and the transaction with it.
    PGconn* conn = FLoad.FLink.get();
    // The message makes the server fail the copy; the results are then read off so that the link
    // can take the ROLLBACK that follows.
    if (PQputCopyEnd(conn, "the copy was given up") == 1)
        while (PgResultPtr result{PQgetResult(conn)}) {}
}

void ServerLoad::Copy::put(std::string_view line)
{
    FBatch.append(line);
    FBatch += '\n';
    if (FBatch.size() >= kBatchBytes) send();
}

void ServerLoad::Copy::send()
{
    if (FBatch.empty()) return;
    if (PQputCopyData(FLoad.FLink.get(), FBatch.data(), static_cast<int>(FBatch.size())) != 1) {
        // throwCopyError reads the remaining results itself, so the destructor must not try to end
        // the copy again.
        FOpen = false;
        FLoad.throwCopyError(FTable);
    }
    FBatch.clear();
}

std::int64_t ServerLoad::Copy::finish()
{
    send();
    FOpen = false;
    PGconn* conn = FLoad.FLink.get();
    if (PQputCopyEnd(conn, nullptr) != 1) FLoad.throwCopyError(FTable);
    PgResultPtr result(PQgetResult(conn));
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        FLoad.throwCopyError(FTable);  // reads the rest of the answer
    }
    while (PgResultPtr rest{PQgetResult(conn)}) {}
    return std::strtoll(PQcmdTuples(result.get()), nullptr, 10);
}

void ServerLoad::readBack(const std::string& table, const std::string& columns,
                          const std::function<void(std::string_view line)>& row)
{
    PGconn* conn = FLink.get();
    if (FLink.broken()) throw DbError(LostLinkMessage(LinkMessage(conn)));
    const PgResultPtr started(PQexec(conn, ("COPY " + QuoteName(table) + " (" + columns + ") TO STDOUT").c_str()));
    if (PQresultStatus(started.get()) != PGRES_COPY_OUT) throw ResultError(conn, started.get());
    for (;;) {
        char* line = nullptr;
        const int length = PQgetCopyData(conn, &line, 0);
        // -1 marks the end of the rows and -2 an error; both leave the loop, and the result read
        // after it tells which it was.
        if (length < 0) break;
        const std::unique_ptr<char, decltype(&PQfreemem)> owned(line, PQfreemem);
        row(std::string_view(line,
                             static_cast<std::size_t>(length > 0 && line[length - 1] == '\n' ? length - 1 : length)));
    }
    PgResultPtr result(PQgetResult(conn));
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        PgResultPtr failed = std::move(result);
        while (PgResultPtr rest{PQgetResult(conn)}) {}
        throw ResultError(conn, failed.get());
    }
    while (PgResultPtr rest{PQgetResult(conn)}) {}
}
