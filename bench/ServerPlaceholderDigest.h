// The fingerprint of PlaceholderDigest.h for a practice on the server: the
// six tables the passes insert into, every column but the time stamps, as a
// multiset of rows, computed by the server; and in place of the local
// engine's triggers, which columns are identity (Autoinc) columns and where
// their numbering goes on.
#pragma once

#include "bench/PlaceholderDigest.h"

#include <string>

// `dictionaryFile` is the practice's server dictionary.
PlaceholderDigest DigestServerPlaceholderTables(const std::string& dictionaryFile);
