// Catalogue look-ups on the server: a table's column by name, letter case
// ignored as the dialect reads names; the names statements may use; the
// session user's right to insert into a table.
#pragma once

#include "db/postgres/NameCatalogue.h"
#include "db/postgres/PgLink.h"

#include <optional>
#include <string>
#include <vector>

struct ServerColumn {
    std::string table;   // as the server stores it (mwcas)
    std::string column;  // as the server stores it ("Case Number")
    Oid type = 0;
    std::string typeText;  // the server's own name for the type
    bool identity = false;
    bool notNull = false;

    // The type as the engine names it: "Autoinc" for an identity column,
    // else "integer", "char", "logical"... (the server's name for others).
    std::string engineType() const;
};

// Throws DbError "no such table: T" or "no such column: c".
ServerColumn FindServerColumn(PgLink& link, const std::string& table, const std::string& column, bool fenced);

// The columns of `table` (its name as the server stores it) in their order.
// Throws DbError "no such table: T".
std::vector<ServerColumn> ServerColumnsOf(PgLink& link, const std::string& table, bool fenced);

// The table and column (as the server stores them, in `table` and `column`
// alone) whose identity the named sequence numbers; nothing for a sequence
// of no identity column.
std::optional<ServerColumn> FindIdentityOfSequence(PgLink& link, const std::string& sequence, bool fenced);

// Whether the session's user may insert into the table (found as
// FindServerColumn finds it); true when there is no such table.
bool MayInsertIntoTable(PgLink& link, const std::string& table, bool fenced);

// The names of the tables and columns statements may use, the server's
// keywords and the identity columns' sequences (NameCatalogue.h).
NameCatalogue ReadNameCatalogue(PgLink& link, bool fenced);
// The catalogue from the rows of NameCatalogueQuery.
NameCatalogue NameCatalogueOf(const PGresult* rows);
