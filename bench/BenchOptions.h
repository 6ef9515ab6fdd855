// What one invocation of tolvane-bench measures: the practice sizes, how many
// times each way runs on each, the demo seed and where practices are kept.
#pragma once

#include "cmdline/Arguments.h"
#include "cmdline/CommandSyntax.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The size --ten-million adds.
inline constexpr int kTenMillion = 10000000;

// Which database servers the practices are measured on.
enum class BenchEngine { Local, Server, Both };

struct BenchOptions {
    std::vector<int> sizes = {100000, 1000000};  // transactions of the demo practices, smallest first
    int repeats = 5;                             // runs of each way per practice
    int bareRepeats = 3;                         // runs of each way on the practice with every parent emptied
    bool bare = true;                            // also measure that practice (built from the largest size)
    bool tenMillion = false;                     // also 10,000,000 transactions, and that practice of the size
    std::uint64_t seed = 1;
    std::filesystem::path workDir;  // demo practices are kept here between invocations
    BenchEngine engine = BenchEngine::Local;
    // Delays of the link to the server, each way, in milliseconds: when
    // given, the run and the set-based SQL are measured over a link so slow
    // instead (the server's practices only).
    std::vector<int> delays;
};

// tolvane-bench's command line.
const CommandSyntax& BenchSyntax();

// The options the command line (read by BenchSyntax) gives. Throws
// UsageError on a value that is no positive whole number, or on sizes not
// in ascending order.
BenchOptions ReadBenchOptions(const Arguments& arguments, const std::filesystem::path& defaultWorkDir);
