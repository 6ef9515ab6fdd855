/*
 * Carries values both ways between engine and server: AppendServerCell turns a result cell's text
 * into an engine value by the column's type, and ParamText turns an engine value into a
 * parameter's text. On the way out, a value bound for a typed column passes through CheckedText,
 * which gives the text to send or nothing; nothing becomes a DbError worded from the TypeRules
 * table. Values without a target column, or of a type without a rule, skip that check. The
 * functions share no changing state, so they may be called in any order.
 */
#include "db/postgres/PgTypes.h"

#include "db/AsciiText.h"
#include "db/DbError.h"
#include "db/DbValueText.h"
#include "db/SqlLexer.h"

#include <charconv>
#include <cstdlib>
#include <limits>

namespace {

// What a typed column holds, as the refusal message says it.
struct TypeRule {
    Oid type;
    const char* holds;
};

// A row here also switches the checks on: ParamText treats a type without one as free text. A new
// row therefore needs its own branch in CheckedText, or each value written to such a column is
// refused.
const TypeRule TypeRules[] = {
    {PgType::Int2, "whole numbers from -32768 to 32767"},
    {PgType::Int4, "whole numbers from -2147483648 to 2147483647"},
    {PgType::Int8, "whole numbers"},
    {PgType::Bool, "logical values (True or False)"},
    {PgType::Numeric, "numbers"},
    {PgType::Float4, "numbers"},
    {PgType::Float8, "numbers"},
    {PgType::Date, "dates (YYYY-MM-DD)"},
    {PgType::Timestamp, "dates and times (YYYY-MM-DD HH:MM:SS)"},
    {PgType::TimestampTz, "dates and times (YYYY-MM-DD HH:MM:SS)"},
    {PgType::Time, "times (HH:MM:SS)"},
};

const TypeRule* RuleFor(Oid type)
{
    for (const TypeRule& rule : TypeRules) {
        if (rule.type == type) return &rule;
    }
    return nullptr;
}

bool IsWhole(Oid type) { return type == PgType::Int2 || type == PgType::Int4 || type == PgType::Int8; }

// Without a precision, to_chars writes the shortest text that reads back as the same double, so
// 0.1 goes out as 0.1; 32 characters are ample for that.
std::string RealText(double value)
{
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("NaN");
}

// The value as a message shows it: a text in quotes, a number as written.
std::string Shown(const DbValue& value)
{
    if (auto text = std::get_if<std::string>(&value)) return QuoteText(*text);
    if (auto real = std::get_if<double>(&value)) return RealText(*real);
    return DbValueAsText(value);
}

std::string Trimmed(const std::string& text)
{
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::optional<std::int64_t> WholeNumber(const DbValue& value)
{
    if (auto integer = std::get_if<std::int64_t>(&value)) return *integer;
    if (auto real = std::get_if<double>(&value)) {
        // The range is tested before the cast because converting a double outside int64 is
        // undefined; 9.2e18 lies just under the limit of about 9.223e18. NaN fails the
        // comparisons. The cast drops any fraction, so 3.0 comes back equal and passes, while 3.5
        // becomes 3 and is turned down.
        if (*real >= -9.2e18 && *real <= 9.2e18 && static_cast<double>(static_cast<std::int64_t>(*real)) == *real) {
            return static_cast<std::int64_t>(*real);
        }
        return std::nullopt;
    }
    // A null value would make std::get throw here; ParamText has already returned for those.
    return ParseWholeNumber(std::get<std::string>(value));
}

bool FitsType(std::int64_t number, Oid type)
{
    if (type == PgType::Int2) return number >= -32768 && number <= 32767;
    if (type == PgType::Int4) {
        return number >= std::numeric_limits<std::int32_t>::min() && number <= std::numeric_limits<std::int32_t>::max();
    }
    return true;
}

bool IsNumber(const std::string& text)
{
    std::string trimmed = Trimmed(text);
    if (trimmed.empty()) return false;
    char* end = nullptr;
    std::strtod(trimmed.c_str(), &end);
    // strtod stops at the first character it cannot use, so the text is a number only if it
    // stopped at the very end: "12 " passes once trimmed, "12a" does not.
    return end == trimmed.c_str() + trimmed.size();
}

bool IsLogicalText(const std::string& text)
{
    const std::string word = AsciiLower(Trimmed(text));
    for (const char* accepted : {"0", "1", "t", "f", "true", "false"}) {
        if (word == accepted) return true;
    }
    return false;
}

// The text for a column of `type`, nothing when the type cannot hold the value.
std::optional<std::string> CheckedText(const DbValue& value, Oid type)
{
    const std::string* text = std::get_if<std::string>(&value);
    if (IsWhole(type)) {
        std::optional<std::int64_t> number = WholeNumber(value);
        if (!number || !FitsType(*number, type)) return std::nullopt;
        // The number is written afresh, so a real 3.0 reaches a whole-number column as "3".
        return std::to_string(*number);
    }
    if (type == PgType::Bool) {
        // The test ignores case and outer spaces, but the text itself is sent as it was given.
        if (text) return IsLogicalText(*text) ? std::optional(*text) : std::nullopt;
        std::optional<std::int64_t> number = WholeNumber(value);
        if (!number || (*number != 0 && *number != 1)) return std::nullopt;
        return std::to_string(*number);
    }
    if (type == PgType::Numeric || type == PgType::Float4 || type == PgType::Float8) {
        if (text) return IsNumber(*text) ? std::optional(Trimmed(*text)) : std::nullopt;
        return std::holds_alternative<double>(value) ? RealText(std::get<double>(value)) : DbValueAsText(value);
    }
    if (type == PgType::Date || type == PgType::Timestamp || type == PgType::TimestampTz) {
        if (!text || !DbDateTime::fromIso(*text)) return std::nullopt;
        // Ten characters is the length of YYYY-MM-DD, so a text that also carries a time is
        // refused for a date column.
        if (type == PgType::Date && text->size() != 10) return std::nullopt;
        return *text;
    }
    return std::nullopt;
}

}  // namespace

void AppendServerCell(DbResult& result, const PGresult* source, int row, int column)
{
    // Has to come first: for a null cell PQgetvalue gives an empty string, which the code below
    // would take for a value.
    if (PQgetisnull(source, row, column)) {
        result.appendNull();
        return;
    }
    const char* text = PQgetvalue(source, row, column);
    const std::size_t length = static_cast<std::size_t>(PQgetlength(source, row, column));
    switch (PQftype(source, column)) {
    case PgType::Bool: result.appendInteger(text[0] == 't' ? 1 : 0); return;
    case PgType::Int2:
    case PgType::Int4:
    case PgType::Int8:
    case PgType::Oid_: {
        // Stays 0 if the text cannot be read as a number.
        std::int64_t number = 0;
        std::from_chars(text, text + length, number);
        result.appendInteger(number);
        return;
    }
    case PgType::Float4:
    case PgType::Float8:
    case PgType::Numeric: result.appendReal(std::strtod(text, nullptr)); return;
    default: result.appendText(std::string_view(text, length));
    }
}

std::string ServerTypeName(Oid type)
{
    switch (type) {
    case PgType::Bool: return "logical";
    case PgType::Int2: return "smallint";
    case PgType::Int4: return "integer";
    case PgType::Int8: return "bigint";
    case PgType::Float4: return "real";
    case PgType::Float8: return "double";
    case PgType::Numeric: return "numeric";
    case PgType::Bpchar: return "char";
    case PgType::Varchar: return "varchar";
    case PgType::Date: return "date";
    case PgType::Time: return "time";
    case PgType::Timestamp: return "timestamp";
    // An empty name tells ServerColumn::engineType to fall back on the server's own wording of the
    // type.
    default: return "";
    }
}

Oid TypeOfValue(const DbValue& value)
{
    if (std::holds_alternative<std::int64_t>(value)) return PgType::Int8;
    if (std::holds_alternative<double>(value)) return PgType::Float8;
    // A null value ends up here too and is typed as text.
    return PgType::Text;
}

std::optional<std::string> ParamText(const DbValue& value, Oid type, const std::optional<ParamTarget>& target)
{
    if (std::holds_alternative<std::monostate>(value)) return std::nullopt;
    const std::string* text = std::get_if<std::string>(&value);
    const TypeRule* rule = RuleFor(type);
    // Applies with or without a target column. Logical columns are left out, so an empty text
    // written into one goes on to CheckedText and is refused.
    if (rule && text && text->empty() && type != PgType::Bool) return std::nullopt;
    // Times have a rule only for the empty text above; other time values go to the server
    // unchecked. For example, 40000 for an Int2 column is whole but above 32767, so CheckedText
    // gives nothing and the error below is thrown.
    if (rule && target && type != PgType::Time) {
        std::optional<std::string> checked = CheckedText(value, type);
        if (checked) return checked;
        throw DbError(Shown(value) + " is refused: " + target->table + "." + QuoteName(target->column) + " holds " +
                      rule->holds);
    }
    if (text) return *text;
    if (auto real = std::get_if<double>(&value)) return RealText(*real);
    return DbValueAsText(value);
}
