// The run and the set-based SQL over a slow link to the server
// (DelayedLink.h): on each practice, for each delay, both ways in turn on
// fresh copies, their times, the run's time against the set-based SQL's, and
// the round trips each made. Every run must leave the rows and counts of the
// first, or the benchmark stops.
#pragma once

#include "bench/BenchReport.h"
#include "bench/ServerPractices.h"

#include <filesystem>
#include <ostream>
#include <vector>

struct DelayedPractice {
    std::filesystem::path practice;
    std::string label;
    int transactions = 0;
};

struct DelayedFigures {
    int delayMs = 0;  // each way
    PracticeFigures figures;
};

std::vector<DelayedFigures> MeasureOverDelayedLinks(ServerPractices& practices,
                                                    const std::vector<DelayedPractice>& measured,
                                                    const std::vector<int>& delays, int repeats);

// Per practice and delay the medians, the ratio and the round trips; then
// the rows for docs/performance.md.
void PrintDelayedLinks(std::ostream& out, const std::vector<DelayedFigures>& figures);
