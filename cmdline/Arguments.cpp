/*
 * Finds option values by a linear search over name and value pairs, and turns them into numbers
 * only on request, so a malformed number goes unnoticed until it is asked for.
 */
#include "cmdline/Arguments.h"

#include "cmdline/UsageError.h"

#include <charconv>

Arguments::Arguments(std::set<std::string> flagsGiven, std::vector<std::pair<std::string, std::string>> values,
                     std::vector<std::string> positional)
    : FFlagsGiven(std::move(flagsGiven)), FValues(std::move(values)), FPositional(std::move(positional))
{
}

std::optional<std::string> Arguments::Value(const std::string& name) const
{
    for (const auto& [key, value] : FValues)
        if (key == name) return value;
    return std::nullopt;
}

long long Arguments::Number(const std::string& name, long long fallback) const
{
    const std::optional<std::string> text = Value(name);
    if (!text) return fallback;
    long long number = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, number);
    // from_chars stops at the first character it cannot use: "12x" leaves stop short of end, an
    // empty value sets error, and so does a number too large for long long.
    if (error != std::errc() || stop != end || number < 0)
        throw UsageError(name + " needs a whole number, not '" + *text + "'");
    return number;
}
