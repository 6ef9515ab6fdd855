// The file name of a practice's data dictionary inside its data directory.
// Header only, so that the demo generator can name the file without taking
// on the rest of this layer.
#pragma once

#include <string_view>

inline constexpr std::string_view kDictionaryFileName = "MWDDF.ADD";
