// Ends the run before a search whose parent key holds no value in some row
// (see ParentKey.h), with an error that names the table and the column and
// says what to do.
#pragma once

#include "repair/ParentKey.h"

#include <stdexcept>

class TDbQuery;

class ParentKeyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Opens the check (a count made by NullKeyCount) and closes it again; raises
// ParentKeyError when the count is not 0.
void RequireParentKey(TDbQuery& check, const ParentKey& key);
