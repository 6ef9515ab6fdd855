/*
 * Times two ways of repairing a practice while a DelayedLink stands between the child process and
 * the server. Practices, delays, rounds and ways are nested loops: a round makes a fresh copy,
 * runs one way through the link's port, digests the copy's rows and checks them before the sample
 * is stored. Samples gather per practice and delay, and the printing function later reduces them
 * to medians, first as prose and then as table rows. A failed check throws, so no figures are
 * returned from a measurement whose runs disagreed.
 */
#include "bench/DelayedRound.h"

#include "bench/DelayedLink.h"
#include "bench/PlaceholderDigest.h"

#include <cstdio>
#include <optional>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// The round loop picks from this array with the indexes 0 and 1, so another entry would need that
// loop's bound and its swap changed too.
const Way kDelayedWays[] = {Way::Run, Way::SetBased};

// What the first run on a practice left, which every later run must leave too.
struct Outcome {
    LineCounts counts{};
    PlaceholderDigest digest;
};

// Counts and digest must both match; the message shows the two digests, since they tell which
// table differs.
void RequireOutcome(const Outcome& first, const Sample& sample, const PlaceholderDigest& digest, Way way)
{
    if (sample.counts == first.counts && digest == first.digest) return;
    throw std::runtime_error(std::string("over the delayed link the ") + WayCaption(way) +
                             " left other rows than the first run on the practice:\n" + digest.Describe() +
                             "the first run:\n" + first.digest.Describe());
}

// The format must take exactly one double; text beyond 31 characters is cut off.
std::string Fixed(const char* format, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Seconds(double seconds) { return Fixed("%.2f s", seconds); }

}  // namespace

std::vector<DelayedFigures> MeasureOverDelayedLinks(ServerPractices& practices,
                                                    const std::vector<DelayedPractice>& measured,
                                                    const std::vector<int>& delays, int repeats)
{
    std::vector<DelayedFigures> all;
    for (const DelayedPractice& practice : measured) {
        // Reset per practice but kept across delays, so a run at the second delay is still held to
        // the outcome of the first.
        std::optional<Outcome> first;
        for (int delay : delays) {
            std::printf("\n%s, over a link delayed %d ms each way:\n", practice.label.c_str(), delay);
            // Lives for one delay: leaving the loop body joins its threads, and the next delay
            // gets a new link, hence the port is asked for at each run.
            DelayedLink link(practices.SocketPath(), std::chrono::milliseconds(delay));
            DelayedFigures figures{delay, {practice.label, practice.transactions, {}, {}}};
            for (int round = 0; round < repeats; ++round) {
                for (int i = 0; i < 2; ++i) {
                    // Even rounds go Run, SetBased and odd rounds SetBased, Run, so neither way
                    // always comes first.
                    const Way way = kDelayedWays[round % 2 == 0 ? i : 1 - i];
                    const fs::path copy = practices.FreshCopy(practice.practice);
                    const Sample sample = RunInChild(way, practices.DictionaryThrough(link.Port()).string());
                    // Reads through the copy's own path, not the delayed dictionary, and after the
                    // sample was taken, so it adds nothing to the timing.
                    const PlaceholderDigest digest = DigestPlaceholderTables(copy.string());
                    if (!first) first = Outcome{sample.counts, digest};
                    RequireOutcome(*first, sample, digest, way);
                    figures.figures.counts = sample.counts;
                    figures.figures.samples[way].push_back(sample);
                    std::printf("  round %d/%d  %-26s %8.3f s   %lld round trips\n", round + 1, repeats,
                                WayCaption(way), sample.seconds, sample.roundTrips);
                    std::fflush(stdout);
                }
            }
            all.push_back(std::move(figures));
        }
    }
    practices.RemoveCopy();
    return all;
}

void PrintDelayedLinks(std::ostream& out, const std::vector<DelayedFigures>& figures)
{
    out << "\nOver a delayed link (medians; round trips per run):\n";
    for (const DelayedFigures& delayed : figures) {
        const PracticeFigures& practice = delayed.figures;
        out << "  " << practice.label << ", " << delayed.delayMs << " ms each way: the run "
            << Seconds(practice.Median(Way::Run)) << " in " << practice.RoundTrips(Way::Run)
            << " round trips, the set-based SQL " << Seconds(practice.Median(Way::SetBased)) << " in "
            << practice.RoundTrips(Way::SetBased) << ": " << Fixed("%.2fx", practice.Ratio()) << "\n";
    }
    out << "\nFor docs/performance.md (practice, delay each way, run, set-based SQL, run / set-based, round trips of"
           " the run, of the set-based SQL, load average):\n";
    // The cells must stay in the order the heading above names them.
    for (const DelayedFigures& delayed : figures) {
        const PracticeFigures& practice = delayed.figures;
        out << "| " << practice.label << " | " << delayed.delayMs << " ms | " << Seconds(practice.Median(Way::Run))
            << " | " << Seconds(practice.Median(Way::SetBased)) << " | " << Fixed("%.2f", practice.Ratio()) << " | "
            << practice.RoundTrips(Way::Run) << " | " << practice.RoundTrips(Way::SetBased) << " | "
            << Fixed("%.2f", practice.LoadAverage()) << " |\n";
    }
}
