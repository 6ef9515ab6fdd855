// tolvane-bench: times the repair run against the same repairs written as
// set-based SQL, on demo practices of growing size, and checks that both
// leave the same rows. Run it through scripts/bench; see docs/performance.md
// for what it prints and what it is held to.
#include "bench/BenchOptions.h"
#include "bench/BenchPractices.h"
#include "bench/BenchReport.h"
#include "bench/BillingRound.h"
#include "bench/ChildRun.h"
#include "bench/DelayedRound.h"
#include "bench/Machine.h"
#include "bench/ManyPractices.h"
#include "bench/PlaceholderDigest.h"
#include "bench/PracticeSource.h"
#include "bench/ServerPractices.h"
#include "cmdline/CommandLine.h"
#include "cmdline/ProgramAnswers.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The practices of the many-practices measurement, on one server.
const int kManyPractices = 20;

std::string CountsText(const LineCounts& counts)
{
    std::string text;
    for (long long count : counts) text += (text.empty() ? "" : " ") + std::to_string(count);
    return text;
}

// Stops the benchmark when a run left other rows (or other counts) than the
// first run on the same practice did: the comparison would not be honest.
void RequireSameOutcome(Way way, const Sample& sample, const PlaceholderDigest& digest, Way firstWay,
                        const LineCounts& firstCounts, const PlaceholderDigest& firstDigest)
{
    if (sample.counts == firstCounts && digest == firstDigest) return;
    throw std::runtime_error(std::string("the ") + WayCaption(way) + " and the " + WayCaption(firstWay) +
                             " left different rows.\n" + WayCaption(firstWay) + ": counts " + CountsText(firstCounts) +
                             "\n" + firstDigest.Describe() + WayCaption(way) + ": counts " + CountsText(sample.counts) +
                             "\n" + digest.Describe());
}

// A practice being measured: its figures so far, and the outcome of its
// first run, which every later run must match.
struct Measurement {
    fs::path practice;
    PracticeFigures figures;
    std::optional<PlaceholderDigest> firstDigest;
    Way firstWay = Way::Run;
};

// Runs every way once on fresh copies of the practice, in the order of the
// ways, reversed every other round.
void MeasureRound(PracticeSource& practices, Measurement& measurement, int round, int repeats)
{
    PracticeFigures& figures = measurement.figures;
    const int wayCount = static_cast<int>(std::size(kWays));
    for (int i = 0; i < wayCount; ++i) {
        const Way way = kWays[round % 2 == 0 ? i : wayCount - 1 - i];
        const fs::path copy = practices.FreshCopy(measurement.practice);
        const Sample sample = RunInChild(way, copy.string());
        const PlaceholderDigest digest = DigestPlaceholderTables(copy.string());
        if (!measurement.firstDigest) {
            measurement.firstDigest = digest;
            measurement.firstWay = way;
            figures.counts = sample.counts;
        }
        RequireSameOutcome(way, sample, digest, measurement.firstWay, figures.counts, *measurement.firstDigest);
        figures.samples[way].push_back(sample);
        std::printf("  round %d/%d  %-12s %-26s %7.3f s   peak %.1f MiB\n", round + 1, repeats,
                    WithThousands(figures.transactions).c_str(), WayCaption(way), sample.seconds,
                    static_cast<double>(sample.peakKiB) / 1024);
        std::fflush(stdout);
    }
}

// Runs every way `repeats` times on each practice, on fresh copies. Each
// round runs every way on every practice in turn, so that a slow spell of the
// machine falls on all of them alike, not on one way or one practice.
std::vector<PracticeFigures> Measure(PracticeSource& practices, std::vector<Measurement>& measurements, int repeats)
{
    for (const Measurement& measurement : measurements)
        std::cout << "\n" << measurement.figures.label << ": " << measurement.practice.string() << std::endl;
    for (int round = 0; round < repeats; ++round)
        for (Measurement& measurement : measurements) MeasureRound(practices, measurement, round, repeats);
    std::vector<PracticeFigures> figures;
    figures.reserve(measurements.size());
    for (const Measurement& measurement : measurements) figures.push_back(measurement.figures);
    return figures;
}

struct EngineFigures {
    std::vector<PracticeFigures> demos;
    std::vector<PracticeFigures> bares;
    std::vector<Measurement> bareMeasurements;  // with the outcome every run left
};

// Every practice the options ask for, on one engine's practices. The
// practice with every parent emptied is made from the largest size asked
// for, and from ten million transactions when those are asked for too.
EngineFigures MeasureEngine(PracticeSource& practices, const BenchOptions& options)
{
    std::vector<int> sizes = options.sizes;
    std::vector<int> bareSizes;
    if (options.bare) bareSizes.push_back(sizes.back());
    if (options.tenMillion && sizes.back() < kTenMillion) {
        sizes.push_back(kTenMillion);
        if (options.bare) bareSizes.push_back(kTenMillion);
    }

    // Every practice is made before the first run is timed.
    std::vector<Measurement> demos;
    for (int size : sizes)
        demos.push_back({practices.Demo(size), {WithThousands(size) + " transactions", size, {}, {}}, {}, Way::Run});
    std::vector<Measurement> bares;
    for (int size : bareSizes) {
        const std::string label = WithThousands(size) + " transactions, every parent missing";
        bares.push_back({practices.Bare(size), {label, size, {}, {}}, {}, Way::Run});
    }

    EngineFigures figures;
    figures.demos = Measure(practices, demos, options.repeats);
    if (!bares.empty()) figures.bares = Measure(practices, bares, options.bareRepeats);
    figures.bareMeasurements = std::move(bares);
    practices.RemoveCopy();

    std::cout << "\nBoth ways left the same rows in every run (time stamps aside).\n";
    for (const PracticeFigures& demo : figures.demos) PrintPractice(std::cout, demo);
    for (const PracticeFigures& bare : figures.bares) PrintPractice(std::cout, bare);
    return figures;
}

// The smallest demo practice and the largest with every parent missing,
// over a link to the server delayed as the options say.
void MeasureDelayedLinks(const BenchOptions& options)
{
    std::cout << "The run and the set-based SQL run " << options.bareRepeats
              << " times each per practice and delay, alternating, on a fresh copy, in a process of their own.\n"
              << "On a PostgreSQL server of the benchmark's own, through a delaying proxy of its own:" << std::endl;
    ServerPractices practices(options.workDir, options.seed);
    const int smallest = options.sizes.front();
    std::vector<DelayedPractice> measured = {
        {practices.Demo(smallest), WithThousands(smallest) + " transactions", smallest}};
    if (options.bare) {
        const int largest = options.sizes.back();
        measured.push_back(
            {practices.Bare(largest), WithThousands(largest) + " transactions, every parent missing", largest});
    }
    PrintDelayedLinks(std::cout, MeasureOverDelayedLinks(practices, measured, options.delays, options.bareRepeats));
}

int RunBenchmark(const BenchOptions& options)
{
    std::cout << "tolvane-bench on " << DescribeMachine() << "\n";
    if (!options.delays.empty()) {
        MeasureDelayedLinks(options);
        return 0;
    }
    std::cout << "Each way runs " << options.repeats << " times per practice on a fresh copy, in a process of its own;"
              << " the ways and the practices alternate." << std::endl;

    if (options.engine != BenchEngine::Server) {
        BenchPractices practices(options.workDir, options.seed);
        const EngineFigures local = MeasureEngine(practices, options);
        PrintSummary(std::cout, local.demos, local.bares);
    }
    if (options.engine != BenchEngine::Local) {
        std::cout << "\nOn a PostgreSQL server of the benchmark's own, over its unix socket:" << std::endl;
        ServerPractices practices(options.workDir, options.seed);
        const EngineFigures server = MeasureEngine(practices, options);
        PrintServerSummary(std::cout, server.demos, server.bares);
        if (!server.bareMeasurements.empty()) {
            const Measurement& bare = server.bareMeasurements.front();
            std::cout << "\n" << bare.figures.label << ", with a billing client alongside:" << std::endl;
            const BillingRound round = MeasureWithBilling(practices, bare.practice, bare.figures.counts,
                                                          *bare.firstDigest, options.bareRepeats);
            PrintBillingRound(std::cout, round, bare.figures.Median(Way::Run));
        }
        const fs::path smallest = practices.Demo(options.sizes.front());
        std::cout << "\n"
                  << kManyPractices << " practices of " << WithThousands(options.sizes.front())
                  << " transactions, each a database of its own, through tolvane-cli fix --every-practice:"
                  << std::endl;
        const ManyPracticesFigures many = MeasureManyPractices(practices, smallest, kManyPractices);
        PrintManyPractices(std::cout, many, WithThousands(options.sizes.front()) + " transactions");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (IsChildCommand(argc, argv)) return ChildMain(argv[2], argv[3]);
    try {
        const Arguments arguments = ReadCommandLine(BenchSyntax(), {argv + 1, argv + argc});
        if (const auto answered = AnswerHelpOrVersion(BenchSyntax(), arguments)) return *answered;
        const fs::path defaultWorkDir = fs::path(QCoreApplication::applicationDirPath().toStdString()) / "practices";
        return RunBenchmark(ReadBenchOptions(arguments, defaultWorkDir));
    } catch (const UsageError& error) {
        return ReportUsageError(BenchSyntax(), error);
    } catch (const std::exception& error) {
        std::cerr << "\ntolvane-bench: " << error.what() << std::endl;
        return kExitError;
    }
}
