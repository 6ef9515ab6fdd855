// The words after the command name: options (--name, --name VALUE) and
// positional words, taken in order.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

class Arguments {
public:
    Arguments(const std::vector<std::string>& words, const std::set<std::string>& flags,
              const std::set<std::string>& valued);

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
