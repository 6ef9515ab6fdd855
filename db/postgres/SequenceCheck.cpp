#include "db/postgres/SequenceCheck.h"

#include "db/SqlLexer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The identity columns of the tables the session sees, with their sequences,
// where the login may read the sequence (a login that may only read the
// tables, as a monitoring account, cannot compare them).
const char* const kIdentityColumns =
    "SELECT relname, attname, sequence FROM (SELECT c.relname, a.attname, a.attnum,"
    " pg_catalog.pg_get_serial_sequence(pg_catalog.format('%I.%I', n.nspname, c.relname), a.attname) AS sequence"
    " FROM pg_catalog.pg_attribute a"
    " JOIN pg_catalog.pg_class c ON c.oid = a.attrelid"
    " JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
    " WHERE a.attidentity <> '' AND NOT a.attisdropped AND c.relkind = 'r'"
    " AND pg_catalog.pg_table_is_visible(c.oid)) identities"
    " WHERE sequence IS NOT NULL AND pg_catalog.has_sequence_privilege(sequence, 'SELECT')"
    " ORDER BY relname, attnum";

struct IdentityColumn {
    std::string table;
    std::string column;
    std::string sequence;  // as pg_get_serial_sequence names it, quoted where it needs to be
};

std::vector<IdentityColumn> IdentityColumns(PgLink& link, bool fenced)
{
    PgResultPtr rows = link.exchangeOne(QueryCommand(kIdentityColumns), fenced);
    std::vector<IdentityColumn> columns;
    for (int row = 0; row < PQntuples(rows.get()); ++row)
        columns.push_back(
            {PQgetvalue(rows.get(), row, 0), PQgetvalue(rows.get(), row, 1), PQgetvalue(rows.get(), row, 2)});
    return columns;
}

// The largest number in the column (0 for an empty table) and the largest
// the sequence has handed out or been told of.
struct Numbers {
    std::int64_t largest = 0;
    std::int64_t sequence = 0;
};

Numbers NumbersOf(PgLink& link, const IdentityColumn& column, bool fenced)
{
    const std::string sql = "SELECT (SELECT coalesce(max(" + QuoteName(column.column) + "), 0) FROM " +
                            QuoteName(column.table) + "), (SELECT CASE WHEN is_called THEN last_value ELSE " +
                            "last_value - 1 END FROM " + column.sequence + ")";
    PgResultPtr row = link.exchangeOne(QueryCommand(sql), fenced);
    return {std::strtoll(PQgetvalue(row.get(), 0, 0), nullptr, 10),
            std::strtoll(PQgetvalue(row.get(), 0, 1), nullptr, 10)};
}

// e.g. MWCAS."Case Number" holds numbers up to 120, but its sequence stands at 100
std::string Finding(const IdentityColumn& column, const Numbers& numbers)
{
    return column.table + ".\"" + column.column + "\" holds numbers up to " + std::to_string(numbers.largest) +
           ", but its sequence stands at " + std::to_string(numbers.sequence) +
           ": the next row numbered automatically would get a number a row already has";
}

}  // namespace

std::vector<DbDamage> CheckIdentitySequences(PgLink& link, bool fenced)
{
    std::vector<DbDamage> damage;
    for (const IdentityColumn& column : IdentityColumns(link, fenced)) {
        if (column.sequence.empty()) continue;
        const Numbers numbers = NumbersOf(link, column, fenced);
        if (numbers.sequence >= numbers.largest) continue;
        damage.push_back({DbDamagedPart::Sequence, column.table, "", column.column, {Finding(column, numbers)}});
    }
    return damage;
}
