/*
 * Looks up tables, columns, identity sequences and insert rights in the server's catalogue,
 * running fixed queries over a PgLink and turning the rows into ServerColumn or NameCatalogue
 * values. FindServerColumn and MayInsertIntoTable match names without regard to case, preferring
 * the exact spelling, while ServerColumnsOf and FindIdentityOfSequence let the server resolve a
 * quoted name. Nothing is cached, so each lookup asks the server again.
 */
#include "db/postgres/ServerColumns.h"

#include "db/AsciiText.h"
#include "db/SqlLexer.h"
#include "db/postgres/PgTypes.h"

#include <cstdlib>

namespace {

// lower() can match several tables whose names differ only in case. True sorts after false, so
// DESC puts the table spelled exactly like $1 first, and FindServerColumn reads just the first
// table's rows. Positive attnum leaves out system columns. ColumnOfRow reads the fields by
// position, so their order must stay the same here and in ColumnsInOrder.
const char* const ColumnsOfTable =
    "SELECT c.relname, a.attname, a.atttypid, format_type(a.atttypid, a.atttypmod), a.attidentity <> '', "
    "a.attnotnull "
    "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
    "WHERE c.relnamespace = ANY (SELECT oid FROM pg_namespace WHERE nspname = ANY (current_schemas(false))) "
    "AND c.relkind IN ('r', 'p', 'v', 'm', 'f') AND lower(c.relname) = lower($1) "
    "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY c.relname = $1 DESC, a.attnum";

const char* const InsertRightOnTable =
    "SELECT has_table_privilege(c.oid, 'INSERT') FROM pg_class c "
    "WHERE c.relnamespace = ANY (SELECT oid FROM pg_namespace WHERE nspname = ANY (current_schemas(false))) "
    "AND c.relkind IN ('r', 'p', 'v', 'm', 'f') AND lower(c.relname) = lower($1) ORDER BY c.relname = $1 DESC "
    "LIMIT 1";

// to_regclass parses its argument as an identifier, which is why the caller passes it through
// QuoteName. For an unknown table it yields NULL rather than an error, so no rows come back.
const char* const ColumnsInOrder =
    "SELECT c.relname, a.attname, a.atttypid, format_type(a.atttypid, a.atttypmod), a.attidentity <> '', "
    "a.attnotnull "
    "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
    "WHERE c.oid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum";

// Dependency type 'i' is how the server ties an identity column to its sequence; refobjsubid holds
// the column's number within the table.
const char* const IdentityOfSequence =
    "SELECT c.relname, a.attname FROM pg_depend d JOIN pg_class c ON c.oid = d.refobjid "
    "JOIN pg_attribute a ON a.attrelid = d.refobjid AND a.attnum = d.refobjsubid "
    "WHERE d.classid = 'pg_class'::regclass AND d.objid = to_regclass($1) AND d.deptype = 'i'";

ServerColumn ColumnOfRow(const PGresult* rows, int row)
{
    ServerColumn found;
    found.table = PQgetvalue(rows, row, 0);
    found.column = PQgetvalue(rows, row, 1);
    found.type = static_cast<Oid>(std::strtoul(PQgetvalue(rows, row, 2), nullptr, 10));
    found.typeText = PQgetvalue(rows, row, 3);
    // The server writes a boolean as "t" or "f" in text results.
    found.identity = PQgetvalue(rows, row, 4)[0] == 't';
    found.notNull = PQgetvalue(rows, row, 5)[0] == 't';
    return found;
}

}  // namespace

std::string ServerColumn::engineType() const
{
    // Tested first, since an identity column also has a plain type such as integer that would
    // otherwise be named.
    if (identity) return "Autoinc";
    std::string name = ServerTypeName(type);
    return name.empty() ? typeText : name;
}

ServerColumn FindServerColumn(PgLink& link, const std::string& table, const std::string& column, bool fenced)
{
    PgResultPtr rows = link.exchangeOne(QueryCommand(ColumnsOfTable, {table}), fenced);
    const int count = PQntuples(rows.get());
    if (count == 0) throw DbError("no such table: " + table);
    const std::string firstTable = PQgetvalue(rows.get(), 0, 0);
    int match = -1;
    // Stops where the rows of another table begin. An exact column name wins at once, while the
    // first match by case-insensitive comparison is only remembered: with columns "id" and "ID",
    // asking for "ID" gives the second and asking for "Id" the first.
    for (int row = 0; row < count && PQgetvalue(rows.get(), row, 0) == firstTable; ++row) {
        const char* name = PQgetvalue(rows.get(), row, 1);
        if (name == column) return ColumnOfRow(rows.get(), row);
        if (match < 0 && EqualsIgnoringCase(name, column)) match = row;
    }
    if (match < 0) throw DbError("no such column: " + column);
    return ColumnOfRow(rows.get(), match);
}

bool MayInsertIntoTable(PgLink& link, const std::string& table, bool fenced)
{
    PgResultPtr rows = link.exchangeOne(QueryCommand(InsertRightOnTable, {table}), fenced);
    // No row means no such table, which counts as permitted here; false therefore means that a
    // table was found and the right to insert is lacking.
    return PQntuples(rows.get()) == 0 || PQgetvalue(rows.get(), 0, 0)[0] == 't';
}

std::vector<ServerColumn> ServerColumnsOf(PgLink& link, const std::string& table, bool fenced)
{
    PgResultPtr rows = link.exchangeOne(QueryCommand(ColumnsInOrder, {QuoteName(table)}), fenced);
    std::vector<ServerColumn> columns;
    for (int row = 0; row < PQntuples(rows.get()); ++row) columns.push_back(ColumnOfRow(rows.get(), row));
    if (columns.empty()) throw DbError("no such table: " + table);
    return columns;
}

std::optional<ServerColumn> FindIdentityOfSequence(PgLink& link, const std::string& sequence, bool fenced)
{
    PgResultPtr rows = link.exchangeOne(QueryCommand(IdentityOfSequence, {QuoteName(sequence)}), fenced);
    // A sequence that belongs to no identity column gives no row. In the result only table and
    // column are filled in from the server.
    if (PQntuples(rows.get()) != 1) return std::nullopt;
    ServerColumn found;
    found.table = PQgetvalue(rows.get(), 0, 0);
    found.column = PQgetvalue(rows.get(), 0, 1);
    return found;
}

NameCatalogue ReadNameCatalogue(PgLink& link, bool fenced)
{
    PgResultPtr rows = link.exchangeOne(QueryCommand(NameCatalogueQuery), fenced);
    return NameCatalogueOf(rows.get());
}

// The first field of a row tells its kind: 'k' a keyword, 't' a table, and any other letter a
// column, with its table in field 1, its name in field 2 and its type number in field 4.
NameCatalogue NameCatalogueOf(const PGresult* rows)
{
    NameCatalogue catalogue;
    for (int row = 0; row < PQntuples(rows); ++row) {
        const std::string name = PQgetvalue(rows, row, 1);
        switch (PQgetvalue(rows, row, 0)[0]) {
        case 'k': catalogue.addKeyword(name); break;
        case 't': catalogue.addTable(name); break;
        default:
            const std::string column = PQgetvalue(rows, row, 2);
            catalogue.addColumn(name, column);
            catalogue.addColumnType(name, column,
                                    static_cast<unsigned>(std::strtoul(PQgetvalue(rows, row, 4), nullptr, 10)));
            // Field 3 is null for a column without an identity; PQgetvalue would show that as an
            // empty string, so the null test decides.
            if (!PQgetisnull(rows, row, 3)) catalogue.addIdentity(name, column, PQgetvalue(rows, row, 3));
            break;
        }
    }
    return catalogue;
}
