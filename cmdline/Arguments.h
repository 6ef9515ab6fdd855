// A command line as read (CommandLine.h): the options given, with their
// values, and the positional words in order. Options are named with their
// dashes, as the user writes them ("--root").
#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class Arguments {
public:
    Arguments(std::set<std::string> flagsGiven, std::vector<std::pair<std::string, std::string>> values,
              std::vector<std::string> positional);

    // Whether an option without a value was given.
    bool Flag(const std::string& name) const { return FFlagsGiven.count(name) > 0; }
    std::optional<std::string> Value(const std::string& name) const;
    const std::vector<std::string>& Positional() const { return FPositional; }

    // Reads a whole, non-negative number given to an option.
    long long Number(const std::string& name, long long fallback) const;

private:
    std::set<std::string> FFlagsGiven;
    std::vector<std::pair<std::string, std::string>> FValues;
    std::vector<std::string> FPositional;
};
