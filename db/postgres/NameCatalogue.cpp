#include "db/postgres/NameCatalogue.h"

#include "db/AsciiText.h"
#include "db/SqlLexer.h"

#include <algorithm>

const char* const NameCatalogueQuery =
    "SELECT 'k', word FROM pg_get_keywords() "
    "UNION ALL "
    "SELECT 'n', c.relname FROM pg_class c "
    "WHERE c.relnamespace = ANY (SELECT oid FROM pg_namespace WHERE nspname = ANY (current_schemas(false))) "
    "AND c.relkind IN ('r', 'p', 'v', 'm', 'f') "
    "UNION ALL "
    "SELECT DISTINCT 'n', a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
    "WHERE c.relnamespace = ANY (SELECT oid FROM pg_namespace WHERE nspname = ANY (current_schemas(false))) "
    "AND c.relkind IN ('r', 'p', 'v', 'm', 'f') AND a.attnum > 0 AND NOT a.attisdropped";

void NameCatalogue::addName(const std::string& name)
{
    if (!FNames.insert(name).second) return;
    FSpellings[AsciiLower(name)].push_back(name);
}

void NameCatalogue::addKeyword(const std::string& keyword) { FKeywords.insert(keyword); }

std::optional<std::string> NameCatalogue::onlyOtherSpelling(const std::string& name) const
{
    auto found = FSpellings.find(AsciiLower(name));
    if (found == FSpellings.end() || found->second.size() != 1) return std::nullopt;
    return found->second.front();
}

std::optional<std::string> NameCatalogue::quotedName(const std::string& name) const
{
    if (FNames.count(name)) return std::nullopt;
    return onlyOtherSpelling(name);
}

std::optional<std::string> NameCatalogue::bareName(const std::string& word) const
{
    const std::string folded = AsciiLower(word);
    if (FKeywords.count(folded) || FNames.count(folded)) return std::nullopt;
    return onlyOtherSpelling(word);
}
