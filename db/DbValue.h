// Values that travel between the query objects and the engine.
#pragma once

#include "db/DbDateTime.h"

#include <cstdint>
#include <string>
#include <variant>

// A column value or a parameter value as the engine sees it: NULL, an integer,
// a floating-point number or a text (blobs arrive as text).
using DbValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// The kind of a parameter: declared on the query, or taken from its first value.
enum class DbParamType { Unknown, Text, Integer, DateTime };
