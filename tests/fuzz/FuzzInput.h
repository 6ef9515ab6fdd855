// What every fuzz target shares: the input as text, and how a target reports
// a broken property (the sanitizers report the rest themselves).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

inline std::string_view InputText(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// The input up to its first line break, and what follows that break.
inline std::pair<std::string_view, std::string_view> FirstLineAndRest(std::string_view text)
{
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return {text, {}};
    return {text.substr(0, end), text.substr(end + 1)};
}

// Stops the run as libFuzzer stops on a crash: the input is saved as a finding.
[[noreturn]] inline void Finding(const std::string& what)
{
    std::fprintf(stderr, "FINDING: %s\n", what.c_str());
    std::abort();
}

inline void Expect(bool holds, const std::string& what)
{
    if (!holds) Finding(what);
}
