// Values that travel between the query objects and the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// A column value or a parameter value as the engine sees it: NULL, an integer,
// a floating-point number or a text (blobs arrive as text).
using DbValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// A local date and time to the second. Stored in the database as ISO 8601 text,
// "YYYY-MM-DD HH:MM:SS", the form SQLite's own date functions read and write.
struct DbDateTime {
    int year = 1900, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;

    static DbDateTime now();    // the current local date and time
    static DbDateTime today();  // the current local date, time of day zero

    std::string toIso() const;
    static std::optional<DbDateTime> fromIso(std::string_view text);

    bool operator==(const DbDateTime&) const = default;
};

// The kind of a parameter: declared on the query, or taken from its first value.
enum class DbParamType { Unknown, Text, Integer, DateTime };
