// The figures of one invocation and how they are printed: per practice the
// medians of each way, the ratio of the run to the set-based SQL, the cost
// of the event processing and the peak memory; then how time grows with the
// practice, the targets, and the table rows for docs/performance.md.
#pragma once

#include "bench/ChildRun.h"
#include "repair/ProgressText.h"

#include <map>
#include <ostream>
#include <string>
#include <vector>

struct PracticeFigures {
    std::string label;  // e.g. "1,000,000"
    int transactions = 0;
    std::map<Way, std::vector<Sample>> samples;
    LineCounts counts{};  // the same for every run, or the benchmark stops

    double Median(Way way) const;
    long long PeakKiB(Way way) const;         // the highest peak of any run of that way
    long long GrowthKiB(Way way) const;       // the most a run of that way grew beyond its start
    long long CacheKiB(Way way) const;        // the most the page cache held in a run of that way
    long long BeyondCacheKiB(Way way) const;  // the most a run of that way grew beyond its start and its page cache
    long long RoundTrips(Way way) const;      // to the database server per run of that way, median
    double Ratio() const;                     // run / set-based SQL, medians
    double EngineRatio() const;               // run / engine alone, medians
    double LoadAverage() const;               // the machine's as the runs ended, median
    double EventShare() const;                // of the run's time, spent processing events (median)
    double ProgressShare() const;             // of the run's time, spent following the progress (median)
    double QuietShare() const;                // what the run takes beyond the run without event processing
    double CheckShare() const;                // what the run takes beyond the run without the structure check
    double CheckSeconds() const;              // how long the structure check took beside the run (median)

private:
    double Share(double Sample::*part) const;                               // of the run's time, median over its runs
    long long Largest(Way way, long long (*measure)(const Sample&)) const;  // over the runs of that way
};

void PrintPractice(std::ostream& out, const PracticeFigures& figures);
// How time grows from each demo practice to the next, the targets, the
// memory per orphan with every parent missing, and the performance table rows.
void PrintSummary(std::ostream& out, const std::vector<PracticeFigures>& demos,
                  const std::vector<PracticeFigures>& bares);
// The same on the PostgreSQL server: the ratios against the server's targets, and the table rows.
void PrintServerSummary(std::ostream& out, const std::vector<PracticeFigures>& demos,
                        const std::vector<PracticeFigures>& bares);
// The rows of the tables in docs/performance.md: practice, run, set-based SQL, ratio, peak memory (growth, page cache).
void PrintPerformanceTableRows(std::ostream& out, const std::vector<PracticeFigures>& demos,
                               const std::vector<PracticeFigures>& bares);
