// The names a statement may use on the server, for reading names the way
// the dialect does: regardless of letter case.
//
// The server keeps a name's letter case when it was quoted and folds a bare
// name to lower case. The dialect ignores letter case altogether: a table
// created as MWCAS is mwcas on the server, a column created as "Case Number"
// keeps its spelling, and statements may write [case number] or the bare
// Description for "Description". So a name that the server would not find as
// written, while the names the statement may use hold exactly one spelling of
// it in another letter case, is sent in that spelling. Names the server finds
// as written, names it does not know at all (new tables, aliases) and the
// server's keywords written bare are sent as they are.
//
// The names a statement may use are the tables of the catalogue and the
// columns of the tables the statement names: a column is never spelled as a
// column of another table (a new table's "InActive" stays "InActive" when
// another table has "Inactive").
#pragma once

#include "db/SqlLexer.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// A set of names as the server stores them, looked up regardless of letter case.
class NameSpellings {
public:
    void add(const std::string& name);
    bool contains(const std::string& name) const { return FNames.count(name) != 0; }
    // The one spelling held of `name` in another letter case, if there is exactly one.
    std::optional<std::string> onlyOtherSpelling(const std::string& name) const;
    // The spelling the server finds for a name written quoted (`quoted`) or bare.
    std::optional<std::string> found(const std::string& name, bool quoted) const;

private:
    std::unordered_set<std::string> FNames;
    std::unordered_map<std::string, std::vector<std::string>> FSpellings;  // by lower case
};

// The names one statement may use.
class StatementNames {
public:
    StatementNames(NameSpellings names, const std::unordered_set<std::string>& keywords)
        : FNames(std::move(names)), FKeywords(keywords)
    {
    }

    // The spelling to send for a quoted name, nothing to keep it as written.
    std::optional<std::string> quotedName(const std::string& name) const;
    // The spelling to send (quoted) for a bare word, nothing to keep it bare.
    std::optional<std::string> bareName(const std::string& word) const;

private:
    NameSpellings FNames;
    const std::unordered_set<std::string>& FKeywords;
};

class NameCatalogue {
public:
    // Adds a table, or a column of a table, as the server stores its name.
    void addTable(const std::string& table);
    void addColumn(const std::string& table, const std::string& column);
    // Adds one of the server's keywords (in lower case).
    void addKeyword(const std::string& keyword);
    // Notes the type of a column (added before), as the server's type oid.
    void addColumnType(const std::string& table, const std::string& column, unsigned type);
    // The type of a column: the table as a statement writes it, the column as the server stores it.
    std::optional<unsigned> columnType(const std::string& table, const std::string& column) const;
    // Notes that a column (added before) is an identity column numbered by `sequence`.
    void addIdentity(const std::string& table, const std::string& column, const std::string& sequence);

    // The sequence of an identity column: the table as a statement writes
    // it, the column as the server stores it. Nothing for any other column.
    std::optional<std::string> identitySequence(const std::string& table, const std::string& column) const;
    // An identity column by its table and name as a statement writes them
    // (the name regardless of letter case, where one spelling fits).
    struct IdentityColumn {
        std::string table;   // as stored
        std::string column;  // as stored
        std::string sequence;
    };
    std::optional<IdentityColumn> identityColumn(const std::string& table, const std::string& column) const;

    // The names the statement written as `tokens` may use: every table, and
    // the columns of the tables it names. Valid while the catalogue lives.
    StatementNames namesFor(const std::vector<SqlToken>& tokens) const;

private:
    // A table as the server stores it, by its name as a statement writes it.
    std::optional<std::string> storedTable(const std::string& table) const;

    NameSpellings FTables;
    std::unordered_map<std::string, std::vector<std::string>> FColumns;  // by table, as stored
    std::unordered_set<std::string> FKeywords;
    std::unordered_map<std::string, std::string> FIdentities;  // sequence by "table\ncolumn", as stored
    std::unordered_map<std::string, unsigned> FTypes;          // type oid by "table\ncolumn", as stored
};

// The query that lists the catalogue: rows of (kind, table, column,
// sequence, type), kind 'k' for a keyword (in the second column), 't' for a
// table and 'c' for a column of a table, of the schemas on the search path;
// the sequence of an identity column, NULL for any other; the column's type.
extern const char* const NameCatalogueQuery;
