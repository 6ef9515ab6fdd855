/*
 * Turns the benchmark's command line into a BenchOptions value. ReadBenchOptions starts from the
 * struct's defaults and replaces what the arguments give, passing each number through
 * PositiveNumber, so that a malformed, zero or negative one ends in a UsageError naming its
 * option. BenchSyntax takes the defaults in its help from the same constant, which keeps the help
 * and the behaviour in step.
 */
#include "bench/BenchOptions.h"

#include "cmdline/ProgramAnswers.h"
#include "cmdline/UsageError.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace {

// A default-constructed value, so the member initializers in the header are the one place where
// defaults are set.
const BenchOptions kDefaults;
// Well below INT_MAX, so an accepted size fits the int it is stored in.
const long long kLargestSize = 100000000;

// Gives the form --sizes itself takes: 100000 and 1000000 become "100000,1000000". An empty list
// gives an empty text.
std::string SizesText(const std::vector<int>& sizes)
{
    std::string text;
    for (int size : sizes) text += (text.empty() ? "" : ",") + std::to_string(size);
    return text;
}

// The whole word must be a number of at least 1. "12x" stops before the end, an empty word or "+5"
// has no number to read, a value beyond long long is out of range, and "0" and "-5" fail the last
// test; all are refused with the same message.
long long PositiveNumber(const std::string& word, const std::string& option)
{
    long long number = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    if (error != std::errc() || end != word.data() + word.size() || number < 1)
        throw UsageError(option + " takes a positive whole number, not '" + word + "'");
    return number;
}

int PositiveCount(const Arguments& arguments, const std::string& option, int fallback)
{
    const auto value = arguments.Value(option);
    // Numbers too large for an int are lowered to INT_MAX rather than refused: 3000000000 gives
    // 2147483647. The fallback is used only when the option is absent.
    return value ? static_cast<int>(std::min<long long>(PositiveNumber(*value, option), INT_MAX)) : fallback;
}

// Positive whole numbers separated by commas, each at most `largest` (of `unit`).
std::vector<int> NumberList(const std::string& word, const std::string& option, long long largest,
                            const std::string& unit)
{
    std::vector<int> numbers;
    std::size_t start = 0;
    // Runs once more when start equals the length, so an empty word or a trailing comma yields an
    // empty piece that PositiveNumber refuses. For "10,20" start goes 0, 3, 6 and the loop ends,
    // as 6 is past the length of 5.
    while (start <= word.size()) {
        std::size_t comma = word.find(',', start);
        if (comma == std::string::npos) comma = word.size();
        const long long number = PositiveNumber(word.substr(start, comma - start), option);
        // Checked before the cast below, which keeps the value only because both callers pass a
        // limit that fits an int.
        if (number > largest) throw UsageError(option + ": at most " + std::to_string(largest) + unit);
        numbers.push_back(static_cast<int>(number));
        start = comma + 1;
    }
    return numbers;
}

std::vector<int> Sizes(const std::string& word)
{
    const std::vector<int> sizes = NumberList(word, "--sizes", kLargestSize, " transactions");
    // Equal neighbours are refused too: "100,100" fails, "100,200" passes. Accepted sizes are
    // therefore distinct, with the largest last.
    for (std::size_t at = 1; at < sizes.size(); ++at)
        if (sizes[at] <= sizes[at - 1]) throw UsageError("--sizes: give the sizes in ascending order");
    return sizes;
}

BenchEngine Engine(const std::string& word)
{
    if (word == "local") return BenchEngine::Local;
    if (word == "server") return BenchEngine::Server;
    if (word == "both") return BenchEngine::Both;
    // The comparison is exact, so "Local" and an empty word end here too.
    throw UsageError("--engine takes local, server or both, not '" + word + "'");
}

}  // namespace

const CommandSyntax& BenchSyntax()
{
    static const CommandSyntax syntax = {
        {{"tolvane-bench",
          {"[--engine local|server|both] [--sizes N,N...]", "[--ten-million] [--repeats N] [--bare-repeats N]",
           "[--no-bare] [--seed S] [--work DIR] [--delay MS,MS...]"}},
         {"tolvane-bench", {"--help | --version"}}},
        "",
        "Times the repair run against the same repairs written as set-based SQL, on\n"
        "demo practices of growing size, and checks that both leave the same rows.",
        {
            {"--engine", "ENGINE",
             "local (SQLite), server (a PostgreSQL cluster of the\nbenchmark's own) or both (default local)"},
            {"--sizes", "N,N...", "transactions of the demo practices (default " + SizesText(kDefaults.sizes) + ")"},
            {"--ten-million", "",
             "also the demo practice of 10,000,000 transactions and,\n"
             "unless --no-bare, its copy with every parent table emptied\n"
             "(made once and kept; docs/performance.md tells the time and\n"
             "disk they take)"},
            {"--repeats", "N",
             "runs of each way per practice, alternating (default " + std::to_string(kDefaults.repeats) + ")"},
            {"--bare-repeats", "N",
             "runs of each way on the largest practice with every parent\ntable emptied (default " +
                 std::to_string(kDefaults.bareRepeats) + ")"},
            {"--no-bare", "", "skips that practice"},
            {"--seed", "S", "seed of the demo practices (default " + std::to_string(kDefaults.seed) + ")"},
            {"--work", "DIR", "folder keeping the demo practices between runs\n(default: next to the program)"},
            {"--delay", "MS,MS...",
             "with --engine server: instead, the run and the set-based\n"
             "SQL over a link to the server that holds what goes\n"
             "through it for MS milliseconds each way (a proxy of the\n"
             "benchmark's own), on the smallest demo practice and the\n"
             "largest with every parent missing"},
            VersionOption(),
        },
    };
    return syntax;
}

// The default folder is passed in by the caller, since it is the one default the struct cannot
// hold.
BenchOptions ReadBenchOptions(const Arguments& arguments, const std::filesystem::path& defaultWorkDir)
{
    if (!arguments.Positional().empty()) throw UsageError("unexpected word '" + arguments.Positional().front() + "'");
    BenchOptions options;
    if (const auto sizes = arguments.Value("--sizes")) options.sizes = Sizes(*sizes);
    options.repeats = PositiveCount(arguments, "--repeats", kDefaults.repeats);
    options.bareRepeats = PositiveCount(arguments, "--bare-repeats", kDefaults.bareRepeats);
    // The option is worded as a negative and the field as a positive, hence the inversion.
    options.bare = !arguments.Flag("--no-bare");
    options.tenMillion = arguments.Flag("--ten-million");
    if (const auto seed = arguments.Value("--seed"))
        options.seed = static_cast<std::uint64_t>(PositiveNumber(*seed, "--seed"));
    options.workDir = arguments.Value("--work").value_or(defaultWorkDir.string());
    // Must be read before --delay, which tests the engine chosen here.
    if (const auto engine = arguments.Value("--engine")) options.engine = Engine(*engine);
    if (const auto delays = arguments.Value("--delay")) {
        options.delays = NumberList(*delays, "--delay", 10000, " milliseconds");
        // The default engine is local, so --delay alone is refused, and so is --delay with "both".
        if (options.engine != BenchEngine::Server) throw UsageError("--delay needs --engine server");
    }
    return options;
}
