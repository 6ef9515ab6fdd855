/*
 * Turns the samples gathered for each practice into medians, peaks and ratios, and prints them
 * with a verdict wherever a limit is set. The PracticeFigures methods work from `samples` on each
 * call and store no result, so the samples have to be in before anything is printed. PrintPractice
 * writes the block for one practice; PrintSummary and PrintServerSummary judge whole sets of
 * practices, each with its own limits, and both end with the same table rows. A missed target
 * shows only in the text, as the print functions return nothing.
 */
#include "bench/BenchReport.h"

#include <algorithm>
#include <cstdio>

namespace {

// The targets the run is held to.
const double kMaxRatio = 1.25;                             // run / set-based SQL, a million transactions
const double kMaxTenMillionRatio = 1.1;                    // run / set-based SQL, ten million transactions
const double kMaxEngineRatio = 1.1;                        // run / engine alone, a million transactions and more
// In KiB like the memory figures it is compared with: 64 * 1024 = 65,536 KiB, which MiB prints as
// "64.0 MiB".
const long long kMaxGrowthKiB = 64LL * 1024;               // above the engine's page cache
const long long kMaxTenMillionBarePeakKiB = 128LL * 1024;  // every parent missing, ten million transactions
const double kMaxEventShare = 0.05;                        // "a few percent"
const double kMaxProgressShare = 0.01;
// Compared with the signed CheckShare, so a run that happens to be faster than the unchecked one
// also meets it.
const double kMaxCheckShare = 0.10;  // the structure check, at a million transactions
// On the PostgreSQL server.
const double kMaxServerRatio = 1.1;       // run / set-based SQL, on every demo practice
const double kMaxServerBareRatio = 1.25;  // the same with every parent missing

// The time ten times the transactions may take, by the larger size: twelve
// times up to a million, eleven times beyond.
double MaxGrowthPerTenfold(int transactions) { return transactions > 1000000 ? 11.0 : 12.0; }

// Indexed by the position in LineCounts, so the order here must follow the order of the counts,
// and a sixth count would need a sixth name.
const char* const kStepNames[] = {"cases", "procedure codes", "claims", "carriers", "providers"};

// `format` must hold exactly one conversion for a double; a literal percent sign is written %%.
// Text beyond 63 characters is cut off.
std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// 1,536 KiB gives "1.5 MiB"; the cast keeps the fraction that integer division would drop.
std::string MiB(long long kib) { return Format("%.1f MiB", static_cast<double>(kib) / 1024.0); }

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// Takes a copy because it sorts, so the caller's order is kept. The values 3, 1, 2 give 2; an even
// number averages the two in the middle, so 1, 2, 3, 4 give 2.5. An empty list gives 0.
double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::vector<double> Seconds(const std::vector<Sample>& samples)
{
    std::vector<double> seconds;
    seconds.reserve(samples.size());
    for (const Sample& sample : samples) seconds.push_back(sample.seconds);
    return seconds;
}

// Why a target can be missed, as measured (docs/performance.md tells more).
const char* const kEngineAloneReason =
    "the engine alone runs none of the typed-column checks (triggers) the run keeps on every insert";
const char* const kShortRunReason =
    "the run's fixed work (catalogue, key checks, column switches) weighs in a short run";
const char* const kGrowthReason =
    "each search checks every transaction against the parent's index, which deepens as the practice grows";

// `reason` is printed when the target is missed.
void PrintRatioTarget(std::ostream& out, const char* against, const PracticeFigures& figures, double ratio,
                      double allowed, const char* reason)
{
    // The verdict uses the unrounded ratio while two decimals are printed, so 1.254 against 1.25
    // reads "1.25x" and is still missed.
    const bool met = ratio <= allowed;
    out << "  run within " << Format("%.2fx", allowed) << " " << against << " at " << figures.label << ": "
        << Format("%.2fx", ratio) << ": " << Verdict(met) << " (load average " << Format("%.2f", figures.LoadAverage())
        << ")" << (met ? "" : std::string(": ") + reason) << "\n";
}

// The pointers lead into the caller's vectors, which must outlive the result and not be resized
// while it is in use. Demo practices come first; exactly 1,000,000 transactions is included.
std::vector<const PracticeFigures*> AtAMillionAndMore(const std::vector<PracticeFigures>& demos,
                                                      const std::vector<PracticeFigures>& bares)
{
    std::vector<const PracticeFigures*> large;
    // Loops over the addresses of the two vectors, because a list of the vectors themselves would
    // copy every practice and leave the pointers dangling.
    for (const auto* list : {&demos, &bares})
        for (const PracticeFigures& figures : *list)
            if (figures.transactions >= 1000000) large.push_back(&figures);
    return large;
}

}  // namespace

// The `::` is needed: within the class, plain Median finds this method instead of the helper
// above. A way without samples gives 0.
double PracticeFigures::Median(Way way) const
{
    auto found = samples.find(way);
    return found == samples.end() ? 0 : ::Median(Seconds(found->second));
}

// `measure` is a plain function pointer, so the lambdas passed in cannot capture anything. The
// search starts at 0, so a measure that is negative in every run is reported as 0.
long long PracticeFigures::Largest(Way way, long long (*measure)(const Sample&)) const
{
    long long largest = 0;
    if (auto found = samples.find(way); found != samples.end())
        for (const Sample& sample : found->second) largest = std::max(largest, measure(sample));
    return largest;
}

long long PracticeFigures::PeakKiB(Way way) const
{
    return Largest(way, [](const Sample& sample) { return sample.peakKiB; });
}

// Subtracts within each run before taking the largest, since runs start from different sizes. Runs
// from 100 to 300 KiB and from 250 to 400 KiB give 200, the growth of the first.
long long PracticeFigures::GrowthKiB(Way way) const
{
    return Largest(way, [](const Sample& sample) { return sample.peakKiB - sample.startKiB; });
}

long long PracticeFigures::CacheKiB(Way way) const
{
    return Largest(way, [](const Sample& sample) { return sample.cacheKiB; });
}

// Not the same as GrowthKiB minus CacheKiB, whose maxima may come from different runs. With growth
// 50 and cache 10 in one run, and growth 60 and cache 40 in another, this gives 40, not 20.
long long PracticeFigures::BeyondCacheKiB(Way way) const
{
    return Largest(way, [](const Sample& sample) { return sample.peakKiB - sample.startKiB - sample.cacheKiB; });
}

// Goes through double to share the median helper, then drops the fraction: 10 and 11 trips give
// 10.5, returned as 10.
long long PracticeFigures::RoundTrips(Way way) const
{
    std::vector<double> trips;
    if (auto found = samples.find(way); found != samples.end())
        for (const Sample& sample : found->second) trips.push_back(static_cast<double>(sample.roundTrips));
    return static_cast<long long>(::Median(trips));
}

// Divides one median by the other instead of pairing runs, so the two ways may have different
// numbers of runs. Both need samples, as Median gives 0 for a way that has none.
double PracticeFigures::Ratio() const { return Median(Way::Run) / Median(Way::SetBased); }

double PracticeFigures::EngineRatio() const { return Median(Way::Run) / Median(Way::EngineAlone); }

// Pools the runs of all ways, so a way with more runs weighs more in the median.
double PracticeFigures::LoadAverage() const
{
    std::vector<double> loads;
    for (const auto& [way, runs] : samples)
        for (const Sample& sample : runs) loads.push_back(sample.loadAverage);
    return ::Median(loads);
}

// `part` picks the field to divide by that same run's time: 0.2 s of a 4 s run is 0.05. The median
// is taken over these quotients, and only Way::Run counts.
double PracticeFigures::Share(double Sample::*part) const
{
    std::vector<double> shares;
    if (auto found = samples.find(Way::Run); found != samples.end())
        for (const Sample& sample : found->second) shares.push_back(sample.*part / sample.seconds);
    return ::Median(shares);
}

double PracticeFigures::EventShare() const { return Share(&Sample::eventSeconds); }

double PracticeFigures::ProgressShare() const { return Share(&Sample::progressSeconds); }

// Compares two separate sets of runs: 10.5 s against 10 s gives 0.05. Noise can make it negative,
// hence the forced sign when printed. EventShare and ProgressShare are timed inside the run
// instead.
double PracticeFigures::QuietShare() const { return Median(Way::Run) / Median(Way::RunQuiet) - 1; }

double PracticeFigures::CheckShare() const { return Median(Way::Run) / Median(Way::RunUnchecked) - 1; }

// Given in seconds and not through Share, because the check runs beside the repair and its time is
// not a part of `seconds`.
double PracticeFigures::CheckSeconds() const
{
    std::vector<double> seconds;
    if (auto found = samples.find(Way::Run); found != samples.end())
        for (const Sample& sample : found->second) seconds.push_back(sample.checkSeconds);
    return ::Median(seconds);
}

void PrintPractice(std::ostream& out, const PracticeFigures& figures)
{
    out << "\n" << figures.label << " (orphans repaired:";
    for (std::size_t step = 0; step < figures.counts.size(); ++step)
        out << (step ? ", " : " ") << WithThousands(figures.counts[step]) << ' ' << kStepNames[step];
    out << ")\n";
    out << "  way                         median      min      max   runs   peak memory (growth during the run;"
           " page cache at most)\n";
    // The map orders the rows by the value of Way, not by the order in which the runs were made.
    for (const auto& [way, samples] : figures.samples) {
        // Must not be empty, since the minimum and maximum below are dereferenced; a way present
        // in the map therefore needs at least one sample.
        const std::vector<double> seconds = Seconds(samples);
        char line[200];
        std::snprintf(line, sizeof line, "  %-26s %7.3f s %7.3f s %7.3f s %4zu   %s (+%s; %s)\n", WayCaption(way),
                      figures.Median(way), *std::min_element(seconds.begin(), seconds.end()),
                      *std::max_element(seconds.begin(), seconds.end()), samples.size(),
                      MiB(figures.PeakKiB(way)).c_str(), MiB(figures.GrowthKiB(way)).c_str(),
                      MiB(figures.CacheKiB(way)).c_str());
        out << line;
    }
    out << "  run / set-based SQL: " << Format("%.2f", figures.Ratio())
        << "   run / engine alone: " << Format("%.2f", figures.EngineRatio())
        << "   load average: " << Format("%.2f", figures.LoadAverage())
        << "\n  event processing: " << Format("%.1f %%", 100 * figures.EventShare())
        << ", the window's progress: " << Format("%.2f %%", 100 * figures.ProgressShare())
        << " of the run (run against the run without them: " << Format("%+.1f %%", 100 * figures.QuietShare()) << ")\n"
        << "  structure check: " << Format("%.3f s", figures.CheckSeconds())
        << " beside the run; run against the run without it: " << Format("%+.1f %%", 100 * figures.CheckShare())
        << "\n";
    // Runs on the local server make no round trips, so the line is left out for them.
    if (figures.RoundTrips(Way::Run) > 0)
        out << "  round trips to the server per run: the run " << figures.RoundTrips(Way::Run) << ", the set-based SQL "
            << figures.RoundTrips(Way::SetBased) << "\n";
}

void PrintSummary(std::ostream& out, const std::vector<PracticeFigures>& demos,
                  const std::vector<PracticeFigures>& bares)
{
    out << "\nTargets (on the demo practices, and at the first size with every parent missing)\n";
    // Starts at the second practice, so a single demo practice prints no growth line. The demos
    // are expected from small to large.
    for (std::size_t i = 1; i < demos.size(); ++i) {
        const PracticeFigures& small = demos[i - 1];
        const PracticeFigures& large = demos[i];
        // The cast keeps uneven steps exact, 2.5 and not 2 from 100,000 to 250,000. From 100,000
        // to 1,000,000 the factor is 10 and the run may take 10 * 12 / 10 = 12 times as long; a
        // factor of 5 below a million allows 5 * 12 / 10 = 6.
        const double sizeFactor = static_cast<double>(large.transactions) / small.transactions;
        const double runGrowth = large.Median(Way::Run) / small.Median(Way::Run);
        const double sqlGrowth = large.Median(Way::SetBased) / small.Median(Way::SetBased);
        // The allowance grows with the size factor as the allowance for ten times does with 10.
        const double allowed = sizeFactor * MaxGrowthPerTenfold(large.transactions) / 10;
        out << "  " << Format("%.0fx", sizeFactor) << " the transactions (" << WithThousands(small.transactions)
            << " to " << large.label << "): the run takes " << Format("%.2fx", runGrowth) << " the time (set-based SQL "
            << Format("%.2fx", sqlGrowth) << "), at most " << Format("%.1fx", allowed) << ": "
            << Verdict(runGrowth <= allowed) << (runGrowth <= allowed ? "" : std::string(": ") + kGrowthReason) << "\n";
    }
    // The ratio is held on the demo practices of a million transactions and
    // more (the smaller ones run for a fraction of a second), or on the
    // largest one asked for.
    std::vector<const PracticeFigures*> held;
    for (const PracticeFigures& figures : demos)
        if (figures.transactions >= 1000000) held.push_back(&figures);
    // Takes the last demo as the largest, so this relies on ascending order and on at least one
    // demo practice.
    if (held.empty()) held.push_back(&demos.back());
    if (!bares.empty()) held.push_back(&bares.front());
    for (const PracticeFigures* figures : held) {
        // The stricter limit applies to everything above a million, not just ten million:
        // 1,000,000 is held to 1.25 and 2,000,000 to 1.1. A smaller practice held for want of a
        // larger one gets 1.25.
        const double allowed = figures->transactions > 1000000 ? kMaxTenMillionRatio : kMaxRatio;
        PrintRatioTarget(out, "the set-based SQL", *figures, figures->Ratio(), allowed,
                         "the run inserts row by row what the set-based SQL inserts in one statement per search");
    }
    // Unlike the ratio above, this has no fallback: when every practice is below a million,
    // neither this target nor the structure check's is printed.
    for (const PracticeFigures* figures : AtAMillionAndMore(demos, bares))
        PrintRatioTarget(out, "the engine alone", *figures, figures->EngineRatio(), kMaxEngineRatio,
                         kEngineAloneReason);

    for (const PracticeFigures* figures : AtAMillionAndMore(demos, bares)) {
        const double share = figures->CheckShare();
        out << "  the structure check, at most " << Format("%.0f %%", 100 * kMaxCheckShare) << " of the run at "
            << figures->label << ": " << Format("%+.1f %%", 100 * share) << ": " << Verdict(share <= kMaxCheckShare)
            << " (load average " << Format("%.2f", figures->LoadAverage()) << ")\n";
    }

    // The worst demo practice decides; the ones with every parent missing are left out here and in
    // the two targets that follow.
    double eventShare = 0;
    for (const PracticeFigures& figures : demos) eventShare = std::max(eventShare, figures.EventShare());
    out << "  event processing after every row, at most " << Format("%.0f %%", 100 * kMaxEventShare) << ": "
        << Format("%.1f %%", 100 * eventShare) << ": " << Verdict(eventShare <= kMaxEventShare) << "\n";

    double progressShare = 0;
    for (const PracticeFigures& figures : demos) progressShare = std::max(progressShare, figures.ProgressShare());
    out << "  the window's progress, at most " << Format("%.0f %%", 100 * kMaxProgressShare) << ": "
        << Format("%.2f %%", 100 * progressShare) << ": " << Verdict(progressShare <= kMaxProgressShare) << "\n";

    long long beyond = 0;
    for (const PracticeFigures& figures : demos) beyond = std::max(beyond, figures.BeyondCacheKiB(Way::Run));
    out << "  memory the run adds beyond its page cache, at most " << MiB(kMaxGrowthKiB) << ": " << MiB(beyond) << ": "
        << Verdict(beyond <= kMaxGrowthKiB) << "\n";
    // Judges the whole peak, page cache and starting size included, where the target above counts
    // only growth beyond the cache.
    for (const PracticeFigures& figures : bares) {
        if (figures.transactions < 10000000) continue;
        const long long peak = figures.PeakKiB(Way::Run);
        out << "  peak memory of the run at " << figures.label << ", at most " << MiB(kMaxTenMillionBarePeakKiB) << ": "
            << MiB(peak) << ": " << Verdict(peak <= kMaxTenMillionBarePeakKiB) << "\n";
    }
    for (const PracticeFigures& figures : bares) {
        // Summed as a double so that the divisions below keep their fraction. The factor 1024
        // turns KiB into bytes: 204,800 KiB over 2,000,000 orphans is 104.9, printed as 105.
        double orphans = 0;
        for (long long count : figures.counts) orphans += static_cast<double>(count);
        const long long added = figures.GrowthKiB(Way::Run);
        out << "  every parent missing, " << WithThousands(figures.transactions) << " transactions: the run adds "
            << MiB(added) << " for " << WithThousands(static_cast<long long>(orphans)) << " orphans counted, "
            << Format("%.0f", static_cast<double>(added) * 1024 / orphans) << " bytes per orphan ("
            << MiB(figures.CacheKiB(Way::Run)) << " of it the page cache, "
            << Format("%.0f", static_cast<double>(figures.BeyondCacheKiB(Way::Run)) * 1024 / orphans)
            << " bytes per orphan beyond it)\n";
    }

    PrintPerformanceTableRows(out, demos, bares);
}

void PrintPerformanceTableRows(std::ostream& out, const std::vector<PracticeFigures>& demos,
                               const std::vector<PracticeFigures>& bares)
{
    // The columns named here must stay in step with the order in which the loop below writes them.
    out << "\nFor docs/performance.md (practice size, run, set-based SQL, engine alone, run / set-based, run / engine"
           " alone, peak memory (growth, page cache), load average):\n";
    std::vector<const PracticeFigures*> all;
    all.reserve(demos.size() + bares.size());
    for (const PracticeFigures& figures : demos) all.push_back(&figures);
    for (const PracticeFigures& figures : bares) all.push_back(&figures);
    for (const PracticeFigures* figures : all) {
        out << "| " << figures->label << " | " << Format("%.2f s", figures->Median(Way::Run)) << " | "
            << Format("%.2f s", figures->Median(Way::SetBased)) << " | "
            << Format("%.2f s", figures->Median(Way::EngineAlone)) << " | " << Format("%.2f", figures->Ratio()) << " | "
            << Format("%.2f", figures->EngineRatio()) << " | " << MiB(figures->PeakKiB(Way::Run)) << " (+"
            << MiB(figures->GrowthKiB(Way::Run)) << ", page cache " << MiB(figures->CacheKiB(Way::Run)) << ") | "
            << Format("%.2f", figures->LoadAverage()) << " |\n";
    }
}

// Holds every practice to its limit whatever its size, with one limit for the demos and a looser
// one where every parent is missing, and prints no growth or memory targets.
void PrintServerSummary(std::ostream& out, const std::vector<PracticeFigures>& demos,
                        const std::vector<PracticeFigures>& bares)
{
    out << "\nTargets on the server\n";
    for (const PracticeFigures& demo : demos)
        PrintRatioTarget(out, "the set-based SQL", demo, demo.Ratio(), kMaxServerRatio, kShortRunReason);
    for (const PracticeFigures& bare : bares)
        PrintRatioTarget(out, "the set-based SQL", bare, bare.Ratio(), kMaxServerBareRatio,
                         "the server plans and runs an insert of 64 rows where the set-based SQL runs one statement");
    PrintPerformanceTableRows(out, demos, bares);
}
