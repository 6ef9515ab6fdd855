/*
 * Adds the trailing-blank collation to character columns by editing the text of CREATE TABLE
 * statements. The statement is split into tokens, each column definition yields at most one offset
 * behind its type, and the clause is inserted there, so the rest of the text stays as written. For
 * existing tables the edited text is compared with the stored declaration; where they differ, the
 * catalogue row is overwritten, the schema version raised and the table reindexed, in that order.
 */
#include "db/sqlite/CharacterColumns.h"

#include "db/AsciiText.h"
#include "db/DbError.h"
#include "db/SqlLexer.h"
#include "db/sqlite/SqliteHandle.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Words that end a column's type and begin its constraints.
bool StartsConstraint(const SqlToken& token)
{
    for (const char* keyword : {"constraint", "primary", "not", "null", "unique", "check", "default", "collate",
                                "references", "generated", "as"}) {
        if (token.isKeyword(keyword)) return true;
    }
    return false;
}

bool IsTableConstraint(const SqlToken& token)
{
    for (const char* keyword : {"constraint", "primary", "unique", "check", "foreign"}) {
        if (token.isKeyword(keyword)) return true;
    }
    return false;
}

// Where the collation goes in one column definition (tokens [first, last)),
// or nothing when the column is not a character column or names its own.
std::optional<std::size_t> CollationOffset(const std::vector<SqlToken>& tokens, std::size_t first, std::size_t last)
{
    if (first >= last || IsTableConstraint(tokens[first])) return std::nullopt;
    // The whole definition is searched because COLLATE may follow other constraints, as in NOT
    // NULL COLLATE NOCASE.
    for (std::size_t at = first; at < last; ++at) {
        if (tokens[at].isKeyword("collate")) return std::nullopt;
    }
    std::string type;
    // The first token is the column's name; the type may be several words, or missing, and then
    // there is nothing to do.
    std::size_t at = first + 1;
    for (; at < last && tokens[at].kind == SqlToken::Word && !StartsConstraint(tokens[at]); ++at) {
        type += tokens[at].value;
    }
    if (at == first + 1 || !IsCharacterType(type)) return std::nullopt;
    const SqlToken* end = &tokens[at - 1];
    // A length belongs to the type, so the offset moves behind its closing bracket: in "name
    // char(8) not null" from 9 to 12.
    if (at < last && tokens[at].isSymbol('(')) {
        while (at < last && !tokens[at].isSymbol(')')) ++at;
        if (at == last) return std::nullopt;
        end = &tokens[at];
    }
    return end->offset + end->length;
}

// The offsets after the type of each character column without a collation.
std::vector<std::size_t> CollationOffsets(const std::vector<SqlToken>& tokens)
{
    std::vector<std::size_t> offsets;
    std::size_t open = 0;
    while (open < tokens.size() && !tokens[open].isSymbol('(')) ++open;
    int depth = 0;
    std::size_t definition = open + 1;
    for (std::size_t at = open; at < tokens.size(); ++at) {
        const SqlToken& token = tokens[at];
        if (token.isSymbol('(')) {
            ++depth;
        } else if (token.isSymbol(')') || (token.isSymbol(',') && depth == 1)) {
            // Only at depth 1 does a comma or bracket end a definition: the comma in decimal(10,2)
            // is at depth 2 and splits nothing. The bracket that closes the list ends the last
            // definition, and the loop stops before any table options.
            if (depth == 1) {
                if (auto offset = CollationOffset(tokens, definition, at)) offsets.push_back(*offset);
                definition = at + 1;
            }
            if (token.isSymbol(')') && --depth == 0) break;
        }
    }
    return offsets;
}

// The tables of `schema` whose declarations lack the collation, with the declarations they get.
std::vector<std::pair<std::string, std::string>> TablesToUpgrade(sqlite3* db, const std::string& schema)
{
    Statement tables(db, "SELECT name, sql FROM " + QuoteName(schema) +
                             ".sqlite_master WHERE type = 'table' AND sql IS NOT NULL AND name NOT LIKE 'sqlite~_%' "
                             "ESCAPE '~' ORDER BY name");
    std::vector<std::pair<std::string, std::string>> upgrades;
    while (tables.step()) {
        std::string declared = tables.columnText(1);
        std::string upgraded = WithCharacterCollation(declared);
        // A table already upgraded comes back unchanged and is left out, so a second upgrade finds
        // nothing to do.
        if (upgraded != declared) upgrades.emplace_back(tables.columnText(0), std::move(upgraded));
    }
    return upgrades;
}

std::int64_t SchemaVersion(sqlite3* db, const std::string& schema)
{
    Statement version(db, "PRAGMA " + QuoteName(schema) + ".schema_version");
    version.step();
    return std::get<std::int64_t>(version.column(0));
}

// The catalogue may be written only while this lives.
class WritableSchema {
public:
    explicit WritableSchema(sqlite3* db) : FDb(db) { ExecSql(db, "PRAGMA writable_schema = ON"); }
    // Runs on exceptions too, and ignores the result because a destructor must not throw.
    ~WritableSchema() { sqlite3_exec(FDb, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr); }
    WritableSchema(const WritableSchema&) = delete;
    WritableSchema& operator=(const WritableSchema&) = delete;

private:
    sqlite3* FDb;
};

}  // namespace

bool IsCharacterType(std::string_view declaredType)
{
    return AsciiLower(declaredType).find("char") != std::string::npos;
}

std::string WithCharacterCollation(std::string_view createTable)
{
    std::string text(createTable);
    const std::string collation = std::string(" COLLATE ") + CharacterCollation;
    std::vector<std::size_t> offsets = CollationOffsets(TokenizeSql(createTable));
    std::reverse(offsets.begin(), offsets.end());  // the last first: each insert leaves the earlier offsets valid
    for (std::size_t at : offsets) text.insert(at, collation);
    return text;
}

bool NeedsCharacterUpgrade(sqlite3* db, const std::string& schema) { return !TablesToUpgrade(db, schema).empty(); }

void UpgradeCharacterColumns(sqlite3* db, const std::string& schema)
{
    const auto upgrades = TablesToUpgrade(db, schema);
    if (upgrades.empty()) return;
    const std::int64_t version = SchemaVersion(db, schema);
    {
        WritableSchema writable(db);
        // Prepared only now: SQLite refuses to compile a statement that changes sqlite_master
        // while writable_schema is off.
        Statement declare(db, "UPDATE " + QuoteName(schema) +
                                  ".sqlite_master SET sql = ?1 WHERE type = 'table' AND name = ?2");
        for (const auto& [table, declaration] : upgrades) {
            declare.bind(1, std::string_view(declaration));
            declare.bind(2, std::string_view(table));
            declare.step();
            // SQLite accepts new values for a statement that has run only after a reset.
            declare.reset();
        }
        // A new version number makes every link, this one too, read the catalogue again.
        ExecSql(db, "PRAGMA " + QuoteName(schema) + ".schema_version = " + std::to_string(version + 1));
    }
    // The existing index entries were ordered and found unique with trailing blanks counting, so
    // they do not fit the new collation until rebuilt.
    for (const auto& upgrade : upgrades) {
        const std::string& table = upgrade.first;
        try {
            ExecSql(db, "REINDEX " + QuoteName(schema) + "." + QuoteName(table));
        } catch (const DbError& error) {
            // A constraint failure here means that two keys have become equal, such as 'A1' and
            // 'A1  '; a full disk or the like goes on unchanged.
            if (error.kind() != DbErrorKind::Constraint) throw;
            throw CharacterTwinsError(table +
                                      " holds values that differ only in trailing blanks under one unique key (" +
                                      error.what() + ")");
        }
    }
}
