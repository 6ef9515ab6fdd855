// Keys that hold no value. Ends the run before a search whose parent key
// holds no value in some row (see ParentKey.h), with an error that names the
// table and the column and says what to do; and tells a case or claim
// number that holds no value, which names no parent (PassShape.h).
#pragma once

#include "repair/ParentKey.h"

#include <stdexcept>
#include <string_view>

class TDbQuery;

class ParentKeyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Opens the check (a count made by NullKeyCount) and closes it again; raises
// ParentKeyError when the count is not 0.
void RequireParentKey(TDbQuery& check, const ParentKey& key);

// Whether a number read from a search row holds no value: NULL (read as the
// empty text), or an empty text or blanks alone that another program wrote
// into the number column. Such a number names no parent: the passes pass
// over its row, neither inserting nor counting anything.
bool HoldsNoValue(std::string_view key);

// The last guard before a placeholder case or claim is inserted: raises
// ParentKeyError, naming the insert, the table and the column, when the
// number the placeholder would get holds no value (it would be stored as
// NULL). No pass inserts a placeholder without a key.
void RequirePlaceholderKey(const TDbQuery& insert, const ParentKey& key, std::string_view value);
