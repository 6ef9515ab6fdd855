// What a connect path names: a path ending in ".ADD" (any letter case) names
// a data dictionary file, any other path a directory of free tables.
#pragma once

#include "db/AsciiText.h"

#include <string_view>

inline bool NamesDataDictionary(std::string_view path)
{
    return path.size() >= 4 && EqualsIgnoringCase(path.substr(path.size() - 4), ".add");
}
