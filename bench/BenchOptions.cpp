#include "bench/BenchOptions.h"

#include <charconv>
#include <stdexcept>

namespace {

const char* const kUsage =
    "usage: tolvane-bench [--engine local|server|both] [--sizes N,N...] [--repeats N] [--bare-repeats N] [--no-bare]\n"
    "                     [--seed S] [--work DIR]\n"
    "  --engine        the local server (SQLite), a PostgreSQL server of the benchmark's own, or both (default local)\n"
    "  --sizes         transactions of the demo practices (default 100000,1000000)\n"
    "  --repeats       runs of each way per practice, alternating (default 5)\n"
    "  --bare-repeats  runs of each way on the largest practice with every parent table emptied (default 3)\n"
    "  --no-bare       skip that practice\n"
    "  --seed          seed of the demo practices (default 1)\n"
    "  --work          folder keeping the demo practices between runs (default: next to the program)";

[[noreturn]] void Usage(const std::string& problem) { throw std::invalid_argument(problem + "\n" + kUsage); }

long long PositiveNumber(const std::string& word, const std::string& option)
{
    long long number = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
    if (error != std::errc() || end != word.data() + word.size() || number < 1)
        Usage(option + " takes a positive whole number, not '" + word + "'");
    return number;
}

std::vector<int> Sizes(const std::string& word)
{
    std::vector<int> sizes;
    std::size_t start = 0;
    while (start <= word.size()) {
        std::size_t comma = word.find(',', start);
        if (comma == std::string::npos) comma = word.size();
        const long long size = PositiveNumber(word.substr(start, comma - start), "--sizes");
        if (size > 100000000) Usage("--sizes: at most 100000000 transactions");
        if (!sizes.empty() && size <= sizes.back()) Usage("--sizes: give the sizes in ascending order");
        sizes.push_back(static_cast<int>(size));
        start = comma + 1;
    }
    return sizes;
}

BenchEngine Engine(const std::string& word)
{
    if (word == "local") return BenchEngine::Local;
    if (word == "server") return BenchEngine::Server;
    if (word == "both") return BenchEngine::Both;
    Usage("--engine takes local, server or both, not '" + word + "'");
}

}  // namespace

BenchOptions ParseBenchOptions(const std::vector<std::string>& words, const std::filesystem::path& defaultWorkDir)
{
    BenchOptions options;
    options.workDir = defaultWorkDir;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& option = words[i];
        if (option == "--help" || option == "-h") Usage("tolvane-bench: the repair run against set-based SQL");
        if (option == "--no-bare") {
            options.bare = false;
            continue;
        }
        if (i + 1 >= words.size()) Usage("unknown or incomplete option '" + option + "'");
        const std::string& value = words[++i];
        if (option == "--sizes")
            options.sizes = Sizes(value);
        else if (option == "--repeats")
            options.repeats = static_cast<int>(PositiveNumber(value, option));
        else if (option == "--bare-repeats")
            options.bareRepeats = static_cast<int>(PositiveNumber(value, option));
        else if (option == "--seed")
            options.seed = static_cast<std::uint64_t>(PositiveNumber(value, option));
        else if (option == "--work")
            options.workDir = value;
        else if (option == "--engine")
            options.engine = Engine(value);
        else
            Usage("unknown option '" + option + "'");
    }
    return options;
}
