/*
 * Writes single values as COPY text fields, or refuses them. CopyColumnOf first reduces a server
 * column to a kind with its limits, and AppendCopyField then picks the append function for that
 * kind. Each of those finishes its checks before it touches the line, so a refused value leaves
 * the line as it was. Tabs between fields and the line end are left to the caller.
 */
#include "db/postgres/CopyText.h"

#include "db/PrintableText.h"
#include "db/postgres/PgTypes.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

using Kind = CopyColumn::Kind;

// Appended as it is, never through AppendEscaped: a text that really reads \N gets its backslash
// doubled there and so stays distinct from NULL.
const char* const kNull = "\\N";

// The characters COPY ... TO writes as escapes, and how.
struct Escape {
    char character;
    char letter;
};
const Escape kEscapes[] = {{'\\', '\\'}, {'\b', 'b'}, {'\f', 'f'}, {'\n', 'n'}, {'\r', 'r'}, {'\t', 't'}, {'\v', 'v'}};

// Going byte by byte is sound for UTF-8, because the escaped characters are all ASCII and no byte
// of a longer sequence can equal one.
void AppendEscaped(std::string& line, std::string_view text)
{
    for (char c : text) {
        const Escape* escape = nullptr;
        for (const Escape& e : kEscapes)
            if (e.character == c) escape = &e;
        if (escape) {
            line += '\\';
            line += escape->letter;
        } else {
            line += c;
        }
    }
}

CopyColumn Whole(std::int64_t least, std::int64_t most) { return {Kind::Whole, least, most, -1, -1, ""}; }

// The precision and scale of "numeric(10,2)"; none for "numeric".
void ReadNumericModifier(CopyColumn& column)
{
    // For "numeric(10,2)" the first strtol stops at the comma with 10, and the second reads 2.
    // "numeric(10)" stops at the parenthesis and gets scale 0. Without a parenthesis both stay -1,
    // which AppendDecimal takes as no limit.
    const std::size_t open = column.typeText.find('(');
    if (open == std::string::npos) return;
    char* end = nullptr;
    column.precision = static_cast<int>(std::strtol(column.typeText.c_str() + open + 1, &end, 10));
    column.scale = *end == ',' ? static_cast<int>(std::strtol(end + 1, nullptr, 10)) : 0;
}

template <typename Number>
std::string Shortest(Number value, std::chars_format format)
{
    // Room for any finite double in fixed notation: the largest has 309 digits, and the tiniest
    // need some 330 characters with their leading zeros.
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, value, format);
    return std::string(text, written.ptr);
}

// A floating-point number as the server writes it: its shortest exact
// digits, in fixed notation when its decimal exponent is from -4 to below
// the digits its type keeps, in exponent notation otherwise.
template <typename Number>
std::string ServerReal(Number value, int digits)
{
    // Infinity and NaN must be settled before the exponent is looked for, since their text has
    // none.
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (std::isnan(value)) return "NaN";
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    const std::string scientific = Shortest(value, std::chars_format::scientific);
    // For 1234567 as a float the text is "1.234567e+06"; atoi reads 6 after the 'e', which is not
    // below 6 digits, so the exponent form stays. 123456 has exponent 5 and is written in fixed
    // notation.
    const int exponent = std::atoi(scientific.c_str() + scientific.find('e') + 1);
    if (exponent < -4 || exponent >= digits) return scientific;
    return Shortest(value, std::chars_format::fixed);
}

const int kDoubleDigits = 15;
// Also the mark by which AppendReal knows a single-precision column.
const int kRealDigits = 6;

// Zero as the server writes it, without a sign: "-0.00" is "0.00".
std::string WithoutNegativeZero(std::string text)
{
    if (text.starts_with('-') && text.find_first_of("123456789") == std::string::npos) text.erase(0, 1);
    return text;
}

// Takes only a whole or floating-point value; std::get throws on anything else, so NULL must be
// handled earlier.
std::string NumberText(const DbValue& value)
{
    if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
    return ServerReal(std::get<double>(value), kDoubleDigits);
}

[[noreturn]] void Refuse(const std::string& reason) { throw CopyRefusal(reason); }

bool IsNumber(const DbValue& value)
{
    return std::holds_alternative<std::int64_t>(value) || std::holds_alternative<double>(value);
}

void AppendWhole(std::string& line, const DbValue& value, const CopyColumn& column)
{
    const std::string reason =
        "not a whole number from " + std::to_string(column.least) + " to " + std::to_string(column.most);
    std::int64_t number = 0;
    if (const auto* whole = std::get_if<std::int64_t>(&value)) {
        number = *whole;
    } else if (const auto* real = std::get_if<double>(&value);
               real && std::trunc(*real) == *real && std::fabs(*real) < 9.2e18) {
        // The bound lies just under 2^63, about 9.223e18, so this cast cannot overflow. NaN fails
        // the trunc comparison and infinity fails the bound; 3.0 passes as 3, while 3.5 is
        // refused.
        number = static_cast<std::int64_t>(*real);
    } else {
        Refuse(reason);
    }
    if (number < column.least || number > column.most) Refuse(reason);
    line += std::to_string(number);
}

void AppendLogical(std::string& line, const DbValue& value)
{
    const auto* number = std::get_if<std::int64_t>(&value);
    // Only the whole numbers 0 and 1 pass; a floating-point 1.0 is refused.
    if (!number || (*number != 0 && *number != 1)) Refuse("not a logical value (True or False)");
    line += *number == 1 ? 't' : 'f';
}

// The digits before the decimal point, leading zeros aside.
int WholeDigits(const std::string& text)
{
    // In "-120.50" the first significant digit is at 1 and the point at 4, giving 3. In "0.05" the
    // search stops at the point itself, giving 0.
    std::size_t first = text.find_first_not_of("-0");
    const std::size_t point = std::min(text.find('.'), text.size());
    return first == std::string::npos || first >= point ? 0 : static_cast<int>(point - first);
}

// A number with exactly the column's decimals; empty when it has more.
std::string ScaledText(const DbValue& value, int scale)
{
    if (const auto* number = std::get_if<std::int64_t>(&value))
        return std::to_string(*number) + (scale > 0 ? "." + std::string(static_cast<std::size_t>(scale), '0') : "");
    const double real = std::get<double>(value);
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", scale, real);
    // Reading the rounded text back shows whether decimals were lost: at scale 2, 0.1 becomes
    // "0.10" and returns the same double, while 0.125 becomes a two-decimal text that does not.
    if (std::strtod(text, nullptr) != real) return {};
    return WithoutNegativeZero(text);
}

void AppendDecimal(std::string& line, const DbValue& value, const CopyColumn& column)
{
    if (!IsNumber(value) || (std::holds_alternative<double>(value) && !std::isfinite(std::get<double>(value))))
        Refuse("not a number");
    // A numeric without a modifier has no decimals to fill or exceed, so the shortest digits go
    // out, in fixed notation however large the number.
    if (column.scale < 0) {
        line += WithoutNegativeZero(std::holds_alternative<double>(value)
                                        ? Shortest(std::get<double>(value), std::chars_format::fixed)
                                        : NumberText(value));
        return;
    }
    const std::string text = ScaledText(value, column.scale);
    if (text.empty()) Refuse("a number with more decimals than the server's " + column.typeText + " keeps");
    // numeric(10,2) leaves 10 - 2 = 8 digits before the point, so 123456789.00 with its nine is
    // refused.
    if (WholeDigits(text) > column.precision - column.scale)
        Refuse("a number too large for the server's " + column.typeText);
    line += text;
}

void AppendReal(std::string& line, const DbValue& value, const CopyColumn& column)
{
    const bool single = column.precision == kRealDigits;
    if (!IsNumber(value)) Refuse("not a number");
    const double real = std::holds_alternative<double>(value) ? std::get<double>(value)
                                                              : static_cast<double>(std::get<std::int64_t>(value));
    // 0.5 survives the trip through float and passes; the double 0.1 does not. Infinity and NaN
    // skip the test, as NaN never equals even itself.
    if (single && std::isfinite(real) && static_cast<double>(static_cast<float>(real)) != real)
        Refuse("a number with more digits than the server's real keeps");
    // The cast to float matters for the digits too: as a double, the float nearest 0.1 would be
    // written 0.10000000149011612.
    line += single ? ServerReal(static_cast<float>(real), kRealDigits) : ServerReal(real, kDoubleDigits);
}

// Does no bounds check: callers test the length of the text first.
bool DigitsAt(std::string_view text, std::size_t at, std::size_t count)
{
    for (std::size_t i = at; i < at + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

int NumberAt(std::string_view text, std::size_t at, std::size_t count)
{
    int number = 0;
    for (std::size_t i = at; i < at + count; ++i) number = number * 10 + (text[i] - '0');
    return number;
}

// YYYY-MM-DD, a day the calendar has.
bool IsDate(std::string_view text)
{
    // The length test comes first because the indexing after it relies on ten characters.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !DigitsAt(text, 0, 4) || !DigitsAt(text, 5, 2) ||
        !DigitsAt(text, 8, 2))
        return false;
    const int year = NumberAt(text, 0, 4);
    const int month = NumberAt(text, 5, 2);
    const int day = NumberAt(text, 8, 2);
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it indexes the table. 2023-02-29 fails here, as does year 0000.
    return year > 0 && month >= 1 && month <= 12 && day >= 1 && day <= days[month - 1];
}

// HH:MM:SS
bool IsTime(std::string_view text)
{
    return text.size() == 8 && text[2] == ':' && text[5] == ':' && DigitsAt(text, 0, 2) && DigitsAt(text, 3, 2) &&
           DigitsAt(text, 6, 2) && NumberAt(text, 0, 2) < 24 && NumberAt(text, 3, 2) < 60 && NumberAt(text, 6, 2) < 60;
}

bool IsDateTime(std::string_view text)
{
    // The size test also keeps both substr calls in range.
    return text.size() == 19 && text[10] == ' ' && IsDate(text.substr(0, 10)) && IsTime(text.substr(11));
}

void AppendCalendar(std::string& line, const DbValue& value, bool (*accepts)(std::string_view), const char* reason)
{
    const auto* text = std::get_if<std::string>(&value);
    if (!text || !accepts(*text)) Refuse(reason);
    // Needs no escaping: an accepted text holds only digits, '-', ':' and a space.
    line += *text;
}

void AppendText(std::string& line, const DbValue& value)
{
    const auto* text = std::get_if<std::string>(&value);
    if (!text) {
        // A number in a text column goes out as its digits, which contain nothing to escape.
        line += NumberText(value);
        return;
    }
    // NUL is valid UTF-8, so it needs a test of its own.
    if (text->find('\0') != std::string::npos)
        Refuse("a text holding a NUL character, which the server's texts cannot");
    if (!IsUtf8(*text)) Refuse("a text that is not UTF-8, which the server's texts must be");
    AppendEscaped(line, *text);
}

}  // namespace

CopyColumn CopyColumnOf(const ServerColumn& column)
{
    CopyColumn copy;
    switch (column.type) {
    case PgType::Bool: copy.kind = Kind::Logical; break;
    case PgType::Int2:
        copy = Whole(std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max());
        break;
    case PgType::Int4:
        copy = Whole(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
        break;
    case PgType::Int8:
        copy = Whole(std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
        break;
    case PgType::Numeric: copy.kind = Kind::Decimal; break;
    case PgType::Float4:
        copy.kind = Kind::Real;
        copy.precision = kRealDigits;
        break;
    case PgType::Float8:
        copy.kind = Kind::Real;
        copy.precision = kDoubleDigits;
        break;
    case PgType::Date: copy.kind = Kind::Date; break;
    case PgType::Timestamp: copy.kind = Kind::DateTime; break;
    case PgType::Time: copy.kind = Kind::Time; break;
    default: copy.kind = Kind::Text; break;
    }
    // Set after the switch, because Whole() replaces the entire struct, and before
    // ReadNumericModifier, which parses it.
    copy.typeText = column.typeText;
    if (copy.kind == Kind::Decimal) ReadNumericModifier(copy);
    return copy;
}

void AppendCopyField(std::string& line, const DbValue& value, const CopyColumn& column)
{
    // NULL fits any kind and is settled first, since the append functions below expect a value.
    if (std::holds_alternative<std::monostate>(value)) {
        line += kNull;
        return;
    }
    switch (column.kind) {
    case Kind::Logical: return AppendLogical(line, value);
    case Kind::Whole: return AppendWhole(line, value, column);
    case Kind::Decimal: return AppendDecimal(line, value, column);
    case Kind::Real: return AppendReal(line, value, column);
    case Kind::Date: return AppendCalendar(line, value, IsDate, "not a date (YYYY-MM-DD)");
    case Kind::DateTime: return AppendCalendar(line, value, IsDateTime, "not a date and time (YYYY-MM-DD HH:MM:SS)");
    case Kind::Time: return AppendCalendar(line, value, IsTime, "not a time (HH:MM:SS)");
    case Kind::Text: return AppendText(line, value);
    }
}
