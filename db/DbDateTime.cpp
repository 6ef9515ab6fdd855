// Date and time stamps: local time from the clock, and the ISO 8601 text
// "YYYY-MM-DD HH:MM:SS" in which they are stored.
#include "db/DbDateTime.h"

#include <charconv>
#include <cstdio>
#include <ctime>

namespace {

std::tm LocalTimeNow()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // The two platforms take these arguments in opposite order; both fill the caller's struct
    // rather than a shared one.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local;
}

// Reads exactly `digits` decimal digits at `pos`.
bool ReadNumber(std::string_view text, std::size_t pos, std::size_t digits, int& value)
{
    // Tested before any pointer is formed, so a short text is refused and never read past its end.
    if (pos + digits > text.size()) return false;
    const char* first = text.data() + pos;
    // Parsing stops at a character that cannot continue the number: "1:" read as two digits gives
    // 1 but ends early, and is refused.
    auto [end, error] = std::from_chars(first, first + digits, value);
    return error == std::errc() && end == first + digits;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be 1 to 12, as it indexes the table; IsValid tests it first.
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValid(const DbDateTime& t)
{
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= DaysInMonth(t.year, t.month) && t.hour >= 0 &&
           t.hour <= 23 && t.minute >= 0 && t.minute <= 59 && t.second >= 0 && t.second <= 59;
}

}  // namespace

DbDateTime DbDateTime::now()
{
    std::tm local = LocalTimeNow();
    // The C library counts years from 1900 and months from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

DbDateTime DbDateTime::today()
{
    DbDateTime date = now();
    date.hour = date.minute = date.second = 0;
    return date;
}

// Written digit by digit: a pass stamps every row it inserts.
std::string DbDateTime::toIso() const
{
    const auto twoDigits = [](int value) { return value >= 0 && value <= 99; };
    const bool fits = year >= 0 && year <= 9999 && twoDigits(month) && twoDigits(day) && twoDigits(hour) &&
                      twoDigits(minute) && twoDigits(second);
    // A value too wide or negative would not fit the fixed digit places below, so snprintf formats
    // it instead.
    if (!fits) {
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
        return text;
    }
    std::string text = "0000-00-00 00:00:00";
    auto put = [&](std::size_t end, int value, int digits) {
        // Fills leftwards from just before `end`: put(7, 3, 2) writes '3' at 6, then '0' at 5,
        // giving the leading zero.
        for (std::size_t at = end; digits-- > 0; value /= 10) text[--at] = static_cast<char>('0' + value % 10);
    };
    put(4, year, 4);
    put(7, month, 2);
    put(10, day, 2);
    put(13, hour, 2);
    put(16, minute, 2);
    put(19, second, 2);
    return text;
}

// Accepts "YYYY-MM-DD", "YYYY-MM-DD HH:MM" and "YYYY-MM-DD HH:MM:SS" (a 'T'
// may stand for the space).
std::optional<DbDateTime> DbDateTime::fromIso(std::string_view text)
{
    DbDateTime t;
    // The length test comes before text[4] and text[7] are read.
    if (!ReadNumber(text, 0, 4, t.year) || text.size() < 10 || text[4] != '-' || text[7] != '-' ||
        !ReadNumber(text, 5, 2, t.month) || !ReadNumber(text, 8, 2, t.day)) {
        return std::nullopt;
    }
    if (text.size() > 10) {
        bool timeRead = (text[10] == ' ' || text[10] == 'T') && text.size() >= 16 && text[13] == ':' &&
                        ReadNumber(text, 11, 2, t.hour) && ReadNumber(text, 14, 2, t.minute);
        if (!timeRead) return std::nullopt;
        // Only lengths 10, 16 and 19 pass; without seconds, or without any time, those fields keep
        // their zero defaults.
        if (text.size() > 16) {
            if (text.size() != 19 || text[16] != ':' || !ReadNumber(text, 17, 2, t.second)) return std::nullopt;
        }
    }
    // Catches what the digits alone allow, such as 2023-02-29 or hour 24.
    if (!IsValid(t)) return std::nullopt;
    return t;
}
