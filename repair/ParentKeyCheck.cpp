#include "repair/ParentKeyCheck.h"

#include "db/TDbQuery.h"

#include <string>

namespace {

// e.g. MWCAS: "Case Number" holds no value in 2 rows, so orphans in MWTRN
// cannot be found. Fill in "Case Number" in those rows and run again.
std::string NoValueMessage(const ParentKey& key, int rows)
{
    const bool one = rows == 1;
    return key.table + ": \"" + key.column + "\" holds no value in " + std::to_string(rows) + (one ? " row" : " rows") +
           ", so orphans in " + key.children + " cannot be found. Fill in \"" + key.column + "\" in " +
           (one ? "that row" : "those rows") + " and run again.";
}

// e.g. qryAddCase: a placeholder without a value in MWCAS."Case Number" is refused.
std::string KeylessMessage(const TDbQuery& insert, const ParentKey& key)
{
    return insert.Name() + ": a placeholder without a value in " + key.table + ".\"" + key.column + "\" is refused.";
}

}  // namespace

void RequireParentKey(TDbQuery& check, const ParentKey& key)
{
    check.Open();
    const int rows = check.FieldAsInteger("NullKeys");
    check.Close();
    if (rows != 0) throw ParentKeyError(NoValueMessage(key, rows));
}

bool HoldsNoValue(std::string_view key) { return key.find_first_not_of(' ') == std::string_view::npos; }

void RequirePlaceholderKey(const TDbQuery& insert, const ParentKey& key, std::string_view value)
{
    if (HoldsNoValue(value)) throw ParentKeyError(KeylessMessage(insert, key));
}
