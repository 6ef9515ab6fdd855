/*
 * Computes a fingerprint of a practice's placeholder tables inside the server, so that only column
 * names, one line of sums per table and the identity columns' state cross the connection. Each
 * table's column list is read from the catalogue first and becomes the row expression that the
 * digest query hashes. The queries run one by one outside a common transaction, so the result
 * describes a single state only while nothing else writes to the practice.
 */
#include "bench/ServerPlaceholderDigest.h"

#include "db/AsciiText.h"
#include "db/postgres/PgHandle.h"
#include "db/postgres/ServerDictionary.h"
#include "repair/PlaceholderTables.h"

#include <cstdlib>
#include <stdexcept>

namespace {

// Left out of the hash because they hold the time of a run, which differs between runs that insert
// the same rows.
const char* const kStampColumns[] = {"Date Created", "Date Modified"};

// The practice's tables belong to this role; over the cluster's socket it logs in without a password.
const char* const kOwner = "user";

PgConnPtr Connect(const ServerDictionary& server)
{
    const char* keys[] = {"host", "port", "dbname", "user", "sslmode", nullptr};
    const char* values[] = {
        server.host.c_str(), server.port.c_str(), server.database.c_str(), kOwner, server.sslmode.c_str(), nullptr};
    PgConnPtr conn(PQconnectdbParams(keys, values, 0));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error("cannot read the practice on the server: " + LinkMessage(conn.get()));
    return conn;
}

// Accepts only a result with rows, so a command such as an Insert would be reported as a failure
// here.
PgResultPtr Rows(PGconn* conn, const std::string& sql)
{
    PgResultPtr result(PQexec(conn, sql.c_str()));
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        throw std::runtime_error("cannot read the practice on the server: " + LinkMessage(conn));
    return result;
}

bool IsStamp(const std::string& column)
{
    for (const char* stamp : kStampColumns)
        if (EqualsIgnoringCase(column, stamp)) return true;
    return false;
}

std::string QuotedName(const std::string& name) { return "\"" + name + "\""; }

// The table's columns but the time stamps, as a row value, in the table's order.
std::string RowOfColumns(PGconn* conn, const std::string& table)
{
    // System columns have numbers below 1, and a dropped column keeps its catalogue entry; both
    // are filtered out. `table` has to be in lower case already, as the stored name is. Columns
    // Code, Date Created, Name give ROW("Code", "Name").
    PgResultPtr columns = Rows(conn, "SELECT attname FROM pg_attribute WHERE attrelid = '" + table +
                                         "'::regclass AND attnum > 0 AND NOT attisdropped ORDER BY attnum");
    std::string row;
    for (int at = 0; at < PQntuples(columns.get()); ++at) {
        const std::string column = PQgetvalue(columns.get(), at, 0);
        if (!IsStamp(column)) row += (row.empty() ? "" : ", ") + QuotedName(column);
    }
    return "ROW(" + row + ")";
}

// Each row's text (NULL and the empty text told apart) hashed with MD5; the
// first and the second 60 bits of the hashes summed, modulo 2^64.
TableDigest DigestTable(PGconn* conn, const char* table)
{
    const std::string name = AsciiLower(table);
    // Fifteen hex digits make 60 bits, which stay positive in a bigint. Summing bigints yields a
    // numeric, so the total can't overflow before the modulo brings it into the range of strtoull:
    // 2^64 + 5 becomes 5. An empty table sums to NULL, hence the coalesce to 0.
    const std::string half = "coalesce(sum(('x' || substr(h, %, 15))::bit(60)::bigint) % 18446744073709551616, 0)";
    std::string first = half;
    std::string second = half;
    // Only the first % is the placeholder; the second is the modulo operator and has to remain.
    // The halves start at hex digits 1 and 16, so they share none.
    first.replace(first.find('%'), 1, "1");
    second.replace(second.find('%'), 1, "16");
    PgResultPtr sums = Rows(conn, "SELECT count(*), " + first + ", " + second + " FROM (SELECT md5(" +
                                      RowOfColumns(conn, name) + "::text) AS h FROM " + name + ") AS hashed");
    TableDigest digest{table};
    digest.rows = std::strtoll(PQgetvalue(sums.get(), 0, 0), nullptr, 10);
    digest.sum[0] = std::strtoull(PQgetvalue(sums.get(), 0, 1), nullptr, 10);
    digest.sum[1] = std::strtoull(PQgetvalue(sums.get(), 0, 2), nullptr, 10);
    return digest;
}

// Every identity column of the six tables with its sequence's start and
// position, one per line.
std::string IdentityColumns(PGconn* conn)
{
    std::string tables;
    for (const PlaceholderTable& placeholders : kPlaceholderTables)
        tables += std::string(tables.empty() ? "'" : ", '") + AsciiLower(placeholders.table) + "'";
    // The left join keeps an identity column whose sequence isn't found, and a sequence not yet
    // used has a NULL last_value; both print as empty fields. The fixed order makes the texts
    // comparable.
    PgResultPtr rows =
        Rows(conn, "SELECT c.relname, a.attname, a.attidentity, s.start_value, s.last_value "
                   "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                   "LEFT JOIN pg_sequences s ON quote_ident(s.schemaname) || '.' || quote_ident(s.sequencename) = "
                   "pg_get_serial_sequence(quote_ident(c.relname), a.attname) "
                   "WHERE c.relname IN (" +
                       tables + ") AND a.attidentity <> '' ORDER BY 1, 2");
    std::string text;
    for (int row = 0; row < PQntuples(rows.get()); ++row) {
        for (int column = 0; column < PQnfields(rows.get()); ++column)
            text += std::string(column ? "\t" : "") + PQgetvalue(rows.get(), row, column);
        text += '\n';
    }
    return text;
}

}  // namespace

PlaceholderDigest DigestServerPlaceholderTables(const std::string& dictionaryFile)
{
    const PgConnPtr conn = Connect(ReadServerDictionary(dictionaryFile, dictionaryFile));
    PlaceholderDigest digest;
    for (const PlaceholderTable& placeholders : kPlaceholderTables)
        digest.tables.push_back(DigestTable(conn.get(), placeholders.table));
    digest.triggers = IdentityColumns(conn.get());
    return digest;
}
