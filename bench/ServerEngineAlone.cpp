/*
 * Runs the set-based repair passes over a bare libpq connection and returns the rows inserted per
 * report line. Column names are read from the server first, then the passes are turned into
 * ready-to-send statements, so no parsing or translation happens between the first BEGIN and the
 * last COMMIT. Each pass is one transaction, and its position in the prepared list equals its
 * position in SetBasedPasses(), which is how a count finds its line.
 */
#include "bench/ServerEngineAlone.h"

#include "bench/ServerSetBasedRepair.h"
#include "bench/SetBasedRepair.h"
#include "db/ColumnSwitchStatement.h"
#include "db/DbDateTime.h"
#include "db/SqlLines.h"
#include "db/postgres/IdentitySequences.h"
#include "db/postgres/PgDialect.h"
#include "db/postgres/PgLink.h"
#include "db/postgres/RemoteServer.h"
#include "db/postgres/ServerColumns.h"
#include "db/postgres/ServerDictionary.h"
#include "support/cluster/ThrowawayCluster.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <stdexcept>

namespace {

PgConnPtr ConnectAsTheRunDoes(const std::string& dictionaryPath)
{
    const ServerDictionary dictionary = ReadServerDictionary(dictionaryPath, dictionaryPath);
    const std::string options = ServerSessionOptions();
    // Both arrays are read in step and end at the nullptr, so a keyword added to one needs its
    // value at the same place in the other. The values point into `dictionary` and `options`,
    // which have to live until the call returns.
    const char* keys[] = {"host", "port", "dbname", "user", "options", nullptr};
    const char* values[] = {dictionary.host.c_str(),    dictionary.port.c_str(), dictionary.database.c_str(),
                            ThrowawayCluster::UserName, options.c_str(),         nullptr};
    PgConnPtr conn(PQconnectdbParams(keys, values, 0));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("cannot connect: ") + PQerrorMessage(conn.get()));
    return conn;
}

// Values travel as text and without declared types, so the server infers each type from the
// statement. Both success statuses are accepted because a plain command returns no rows, while a
// counted insert ends in a Select and does.
PgResultPtr Run(PGconn* conn, const std::string& sql, const std::vector<std::string>& values = {})
{
    std::vector<const char*> texts;
    for (const std::string& value : values) texts.push_back(value.c_str());
    PgResultPtr result(
        PQexecParams(conn, sql.c_str(), static_cast<int>(texts.size()), nullptr, texts.data(), nullptr, nullptr, 0));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(sql + ": " + PQresultErrorMessage(result.get()));
    return result;
}

// A statement of a pass, ready to send: a column switch, carried out as the
// session carries it out, or a statement in the server's dialect.
struct ServerStatement {
    // When set, `text` and `paramNames` stay empty and SwitchColumn does the work.
    std::optional<ColumnSwitch> change;
    std::string text;
    std::vector<std::string> paramNames;
    Stamp stamp = Stamp::None;
    bool counted = false;
};

std::vector<std::vector<ServerStatement>> ServerPasses(const NameCatalogue& names)
{
    std::vector<std::vector<ServerStatement>> passes;
    for (const SetPass& pass : SetBasedPasses()) {
        passes.emplace_back();
        for (const SetStatement& statement : pass.statements) {
            ServerStatement ready;
            const std::string written = JoinSqlLines(statement.lines);
            // The switch is recognised in the statement as written; only the other statements get
            // the server's wording, which has to be in place before the translation numbers the
            // parameters.
            ready.change = ParseColumnSwitch(written, TokenizeSql(written));
            if (!ready.change) {
                const std::string sql = JoinSqlLines(ServerSetLines(statement));
                PgStatement translated = TranslateStatement(sql, TokenizeSql(sql), names);
                ready.text = std::move(translated.text);
                ready.paramNames = std::move(translated.paramNames);
            }
            ready.stamp = statement.stamp;
            ready.counted = statement.counted;
            passes.back().push_back(std::move(ready));
        }
    }
    return passes;
}

// An integer column needs nothing; back to Autoinc, the column's sequence
// goes past its largest number, never backwards.
void SwitchColumn(PGconn* conn, const ColumnSwitch& change)
{
    if (change.newType != "Autoinc") return;
    const std::string table = change.table;
    const std::string column = "\"" + change.newName + "\"";
    // The query returns one row even for an empty table, where coalesce makes the maximum 0.
    // pg_get_serial_sequence folds the case of its table argument but takes the column literally,
    // so the name goes in unquoted there and quoted inside max().
    PgResultPtr found =
        Run(conn, "SELECT pg_get_serial_sequence($1, $2), coalesce(max(" + column + "), 0) FROM " + table,
            {table, change.newName});
    const std::string sequence = PQgetvalue(found.get(), 0, 0);
    Run(conn, SequenceAdvanceStatement(sequence), {sequence, PQgetvalue(found.get(), 0, 1)});
}

long long RunStatement(PGconn* conn, const ServerStatement& statement)
{
    if (statement.change) {
        SwitchColumn(conn, *statement.change);
        return 0;
    }
    std::vector<std::string> values;
    // Each parameter gets the statement's stamp, whatever its name; a statement without parameters
    // sends an empty list.
    for (std::size_t at = 0; at < statement.paramNames.size(); ++at)
        values.push_back((statement.stamp == Stamp::Today ? DbDateTime::today() : DbDateTime::now()).toIso());
    PgResultPtr result = Run(conn, statement.text, values);
    return statement.counted ? std::strtoll(PQgetvalue(result.get(), 0, 0), nullptr, 10) : 0;
}

}  // namespace

LineCounts RunServerEngineAlone(const std::string& dictionaryPath)
{
    PgLink link(ConnectAsTheRunDoes(dictionaryPath));
    const std::vector<std::vector<ServerStatement>> passes = ServerPasses(ReadNameCatalogue(link, false));
    PGconn* conn = link.get();
    LineCounts counts{};
    for (std::size_t pass = 0; pass < passes.size(); ++pass) {
        Run(conn, "BEGIN");
        for (const ServerStatement& statement : passes[pass]) {
            const long long rows = RunStatement(conn, statement);
            // The patients' pass has line -1, which is no index; it holds no counted statement, so
            // this test also guards the subscript.
            if (statement.counted) counts[static_cast<std::size_t>(SetBasedPasses()[pass].line)] += rows;
        }
        Run(conn, "COMMIT");
    }
    return counts;
}
