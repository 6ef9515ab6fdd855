// A local date and time to the second. Stored in the database as ISO 8601 text,
// "YYYY-MM-DD HH:MM:SS", the form SQLite's own date functions read and write.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct DbDateTime {
    int year = 1900, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;

    static DbDateTime now();    // the current local date and time
    static DbDateTime today();  // the current local date, time of day zero

    std::string toIso() const;
    static std::optional<DbDateTime> fromIso(std::string_view text);

    bool operator==(const DbDateTime&) const = default;
};
