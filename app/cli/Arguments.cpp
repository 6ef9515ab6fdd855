/*
 * Sorts the words of a command line into flags, option values and positional words in one pass of
 * the constructor, guided by the two sets of option names it is given. The lookups read only what
 * that pass stored.
 */
#include "app/cli/Arguments.h"

#include "app/cli/CliError.h"

#include <charconv>

Arguments::Arguments(const std::vector<std::string>& words, const std::set<std::string>& flags,
                     const std::set<std::string>& valued)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word.rfind("--", 0) != 0) {
            FPositional.push_back(word);
        } else if (flags.count(word)) {
            FFlagsGiven.insert(word);
        } else if (valued.count(word)) {
            if (i + 1 >= words.size()) throw UsageError(word + " needs a value");
            if (Value(word)) throw UsageError(word + " is given twice");
            // Takes the next word as it is, even one that starts with "--", and steps past it.
            FValues.emplace_back(word, words[++i]);
        } else {
            throw UsageError("unknown option " + word);
        }
    }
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
    // Overflow and empty text set the error; "12x" stops before the end; "-5" parses, so its sign
    // needs the last test.
    if (error != std::errc() || stop != end || number < 0)
        throw UsageError(name + " needs a whole number, not '" + *text + "'");
    return number;
}
