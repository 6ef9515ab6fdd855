/*
 * Maps names as a statement writes them to the spellings the server holds. The catalogue is filled
 * first through its add methods; namesFor then copies the table names, adds the columns of the
 * tables that a statement's tokens name, and hands back a StatementNames that decides word by word
 * whether another spelling must be sent. Lookups by table go through storedTable first, because
 * columns, types and identities are keyed by the stored table name.
 */
#include "db/postgres/NameCatalogue.h"

#include "db/AsciiText.h"

const char* const NameCatalogueQuery =
    "SELECT 'k', word, NULL, NULL, NULL::oid FROM pg_get_keywords() "
    "UNION ALL "
    "SELECT 't', c.relname, NULL, NULL, NULL FROM pg_class c "
    "WHERE c.relnamespace = ANY (SELECT oid FROM pg_namespace WHERE nspname = ANY (current_schemas(false))) "
    "AND c.relkind IN ('r', 'p', 'v', 'm', 'f') "
    "UNION ALL "
    "SELECT 'c', c.relname, a.attname, "
    "CASE WHEN a.attidentity <> '' THEN pg_get_serial_sequence(format('%I.%I', n.nspname, c.relname), a.attname) END, "
    "a.atttypid "
    "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
    "WHERE n.nspname = ANY (current_schemas(false)) "
    "AND c.relkind IN ('r', 'p', 'v', 'm', 'f') AND a.attnum > 0 AND NOT a.attisdropped";

void NameSpellings::add(const std::string& name)
{
    // A name already held must not be listed twice: "Id" in two tables would otherwise count as
    // two spellings, and onlyOtherSpelling would find nothing.
    if (!FNames.insert(name).second) return;
    FSpellings[AsciiLower(name)].push_back(name);
}

std::optional<std::string> NameSpellings::onlyOtherSpelling(const std::string& name) const
{
    // The result may equal `name` itself; callers that need a different spelling rule out an exact
    // match beforehand.
    auto found = FSpellings.find(AsciiLower(name));
    if (found == FSpellings.end() || found->second.size() != 1) return std::nullopt;
    return found->second.front();
}

std::optional<std::string> NameSpellings::found(const std::string& name, bool quoted) const
{
    // With "orders" and "Orders" held, a bare ORDERS gives orders, while a quoted "ORDERS" matches
    // neither and, having two candidates, gives nothing.
    const std::string asSent = quoted ? name : AsciiLower(name);
    if (contains(asSent)) return asSent;
    return onlyOtherSpelling(name);
}

std::optional<std::string> StatementNames::quotedName(const std::string& name) const
{
    if (FNames.contains(name)) return std::nullopt;
    return FNames.onlyOtherSpelling(name);
}

std::optional<std::string> StatementNames::bareName(const std::string& word) const
{
    const std::string folded = AsciiLower(word);
    // The server finds a folded name by itself, so only a word such as description, held solely as
    // "Description", gets past this line.
    if (FKeywords.count(folded) || FNames.contains(folded)) return std::nullopt;
    return FNames.onlyOtherSpelling(word);
}

void NameCatalogue::addTable(const std::string& table) { FTables.add(table); }

void NameCatalogue::addColumn(const std::string& table, const std::string& column)
{
    FColumns[table].push_back(column);
}

void NameCatalogue::addKeyword(const std::string& keyword) { FKeywords.insert(keyword); }

void NameCatalogue::addColumnType(const std::string& table, const std::string& column, unsigned type)
{
    // The line end keeps the two parts apart: without it, table "ab" with column "c" and table "a"
    // with column "bc" would share a key.
    FTypes[table + '\n' + column] = type;
}

std::optional<std::string> NameCatalogue::storedTable(const std::string& table) const
{
    std::optional<std::string> stored = FTables.found(table, false);
    // The second try helps where the bare reading is ambiguous: with "Orders" and "ORDERS" stored,
    // Orders folds to a name not held and has two spellings, but matches exactly when read as
    // quoted.
    return stored ? stored : FTables.found(table, true);
}

std::optional<unsigned> NameCatalogue::columnType(const std::string& table, const std::string& column) const
{
    const std::optional<std::string> stored = storedTable(table);
    auto found = stored ? FTypes.find(*stored + '\n' + column) : FTypes.end();
    return found == FTypes.end() ? std::nullopt : std::optional<unsigned>(found->second);
}

void NameCatalogue::addIdentity(const std::string& table, const std::string& column, const std::string& sequence)
{
    FIdentities[table + '\n' + column] = sequence;
}

std::optional<std::string> NameCatalogue::identitySequence(const std::string& table, const std::string& column) const
{
    const std::optional<std::string> stored = storedTable(table);
    auto found = stored ? FIdentities.find(*stored + '\n' + column) : FIdentities.end();
    return found == FIdentities.end() ? std::nullopt : std::optional<std::string>(found->second);
}

std::optional<NameCatalogue::IdentityColumn> NameCatalogue::identityColumn(const std::string& table,
                                                                           const std::string& column) const
{
    const std::optional<std::string> stored = storedTable(table);
    auto columns = stored ? FColumns.find(*stored) : FColumns.end();
    if (columns == FColumns.end()) return std::nullopt;
    std::optional<std::string> spelled;
    for (const std::string& name : columns->second) {
        // An exact match replaces a looser one found earlier: asked for "Id" among "ID" and "Id",
        // the loop takes "ID" first and then "Id".
        if (name == column) spelled = name;
        if (!spelled && EqualsIgnoringCase(name, column)) spelled = name;
    }
    if (!spelled) return std::nullopt;
    auto sequence = FIdentities.find(*stored + '\n' + *spelled);
    if (sequence == FIdentities.end()) return std::nullopt;
    return IdentityColumn{*stored, *spelled, sequence->second};
}

StatementNames NameCatalogue::namesFor(const std::vector<SqlToken>& tokens) const
{
    // Works on a copy, so that one statement's columns do not stay in the catalogue for the next.
    NameSpellings names = FTables;
    std::unordered_set<std::string> named;
    for (const SqlToken& token : tokens) {
        if (!token.isName()) continue;
        const bool quoted = token.kind == SqlToken::QuotedName;
        if (!quoted && FKeywords.count(AsciiLower(token.value))) continue;
        std::optional<std::string> table = FTables.found(token.value, quoted);
        // Any name that matches a table brings in its columns, whatever its place in the
        // statement; a table named again is passed over.
        if (!table || !named.insert(*table).second) continue;
        if (auto columns = FColumns.find(*table); columns != FColumns.end()) {
            for (const std::string& column : columns->second) names.add(column);
        }
    }
    // The keywords are held by reference, not copied, which ties the result to the catalogue's
    // lifetime.
    return StatementNames(std::move(names), FKeywords);
}
