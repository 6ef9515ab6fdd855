// A parent key an orphan search reads: the search finds the child rows whose
// value is "not in (Select key From parent)". Where the key holds no value
// (NULL) in some parent row, that test is never true, so the search would come
// back empty while orphans remain; each search is therefore preceded by a
// check of its parent key (ParentKeyCheck.h).
#pragma once

#include <string>
#include <vector>

struct ParentKey {
    std::string table;     // e.g. "MWCAS"
    std::string column;    // e.g. "Case Number"
    std::string children;  // the tables whose orphans the search finds, as the user reads them
};

// The check's statement: the number of the parent's rows whose key holds no
// value, in the result column "NullKeys".
inline std::vector<std::string> NullKeyCount(const ParentKey& key)
{
    return {
        "Select Count(*) NullKeys",
        "From " + key.table,
        "Where",
        " \"" + key.column + "\" is null",
    };
}
