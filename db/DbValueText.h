// How values read from the engine turn into texts and numbers for the caller.
#pragma once

#include "db/DbValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Texts without their trailing spaces, integers as decimal digits, reals in
// the shortest form that reads back to the same number, NULL as the empty text.
std::string DbValueAsText(const DbValue& value);

// A whole decimal number, optionally signed and surrounded by spaces; nothing
// when the text is anything else or does not fit in 64 bits.
std::optional<std::int64_t> ParseWholeNumber(std::string_view text);
