// The repair run on a server practice while the clinic goes on billing
// there: a billing client (support/billing) works alongside every run, and
// the benchmark reports how long its statements waited, whether any failed,
// whether every row it wrote is kept, and whether the run inserted the same
// as on a quiet server.
#pragma once

#include "bench/ChildRun.h"
#include "bench/PlaceholderDigest.h"
#include "bench/PracticeSource.h"
#include "support/billing/BillingClient.h"

#include <filesystem>
#include <ostream>
#include <vector>

struct BillingRound {
    std::vector<double> runSeconds;
    BillingFigures client;  // every run's statements together
    long long written = 0;  // patients the client billed
    long long kept = 0;     // of them, found afterwards with their case, claim and charge
};

// Runs the repair `repeats` times, each on a fresh copy of `practice` with a
// billing client alongside; throws when a run, the client's rows taken out,
// left other counts or placeholders than `counts` and `expected`.
BillingRound MeasureWithBilling(PracticeSource& practices, const std::filesystem::path& practice,
                                const LineCounts& counts, const PlaceholderDigest& expected, int repeats);

// The client's latency and failures against their targets, and the run's time beside the quiet run's.
void PrintBillingRound(std::ostream& out, const BillingRound& round, double quietRunSeconds);
