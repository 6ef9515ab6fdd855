/*
 * Turns engine values into caller's text and parses whole numbers out of text, with no state
 * between calls. DbValueAsText tries each type a DbValue can hold in turn, so NULL is what remains
 * and gives the empty text.
 */
#include "db/DbValueText.h"

#include <charconv>

namespace {

std::string TrimTrailingSpaces(const std::string& text)
{
    std::size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string RealAsText(double value)
{
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace

std::string DbValueAsText(const DbValue& value)
{
    if (auto text = std::get_if<std::string>(&value)) return TrimTrailingSpaces(*text);
    if (auto number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
    if (auto real = std::get_if<double>(&value)) return RealAsText(*real);
    return {};
}

std::optional<std::int64_t> ParseWholeNumber(std::string_view text)
{
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    std::size_t last = text.find_last_not_of(' ');
    text = text.substr(first, last - first + 1);
    // std::from_chars takes a '-' but no '+', so one '+' is dropped first: "+5" is read as 5.
    // "+-5" keeps its '+' and is refused.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    std::int64_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Parsing stops at the first character that is not a digit, so "12a" is caught by the end
    // check alone.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}
