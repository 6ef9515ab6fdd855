/*
 * Times the repair while a billing client writes to the same database, then checks that neither
 * side disturbed the other. Each repeat starts from a fresh copy, lets the client work for the
 * whole length of the child run, counts the client's patients that are still there, removes its
 * rows and compares what is left with the quiet result. Differing counts or placeholders end the
 * measurement with an exception, while slow, failed or lost billing statements are only collected,
 * and PrintBillingRound judges them.
 */
#include "bench/BillingRound.h"

#include "bench/ServerPlaceholderDigest.h"
#include "db/postgres/ServerDictionary.h"
#include "repair/ProgressText.h"
#include "support/cluster/ThrowawayCluster.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

const double kMaxP99Milliseconds = 50;

BillingServer BillingServerOf(const std::string& dictionaryFile)
{
    const ServerDictionary dictionary = ReadServerDictionary(dictionaryFile, dictionaryFile);
    return {dictionary.host, dictionary.port, dictionary.database, ThrowawayCluster::UserName, ""};
}

// Joins the latencies themselves, so a percentile taken later covers the statements of all runs
// and is not an average of percentiles. The earliest failure text is kept. The charts are not
// joined, as they belong to one copy and are counted there.
void Append(BillingFigures& all, const BillingFigures& more)
{
    all.statements += more.statements;
    all.failures += more.failures;
    if (all.firstFailure.empty()) all.firstFailure = more.firstFailure;
    all.milliseconds.insert(all.milliseconds.end(), more.milliseconds.begin(), more.milliseconds.end());
}

std::string Milliseconds(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", value);
    return text;
}

}  // namespace

BillingRound MeasureWithBilling(PracticeSource& practices, const std::filesystem::path& practice,
                                const LineCounts& counts, const PlaceholderDigest& expected, int repeats)
{
    BillingRound round;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        const std::string copy = practices.FreshCopy(practice).string();
        const BillingServer server = BillingServerOf(copy);
        // Has to come before the client starts. The session is a temporary, destroyed at the end
        // of this statement.
        BillingSession(server, 'S').AddCodes();
        BillingClient client(server, 'C');
        // Blocks until the child has ended, so the client is at work from before the repair starts
        // until after it ends.
        const Sample sample = RunInChild(Way::Run, copy);
        const BillingFigures figures = client.Stop();
        round.runSeconds.push_back(sample.seconds);
        Append(round.client, figures);
        round.written += static_cast<long long>(figures.charts.size());
        // Must look for the patients before RemoveBillingRows takes their rows out.
        round.kept += BilledPatientsFound(server, figures.charts);

        // The digest has to see only what the repair left, or the client's rows could count as a
        // difference.
        RemoveBillingRows(server);
        const PlaceholderDigest digest = DigestServerPlaceholderTables(copy);
        if (sample.counts != counts || digest.tables != expected.tables)
            throw std::runtime_error("the run beside the billing client left other rows than on a quiet server:\n" +
                                     digest.Describe() + "on a quiet server:\n" + expected.Describe());
        std::printf("  with billing %d/%d  %7.3f s   billing statements %lld, failed %lld, 99th percentile %s\n",
                    repeat + 1, repeats, sample.seconds, figures.statements, figures.failures,
                    Milliseconds(figures.Percentile(0.99)).c_str());
        // Shows each repeat as it finishes, even when the output is buffered.
        std::fflush(stdout);
    }
    practices.RemoveCopy();
    return round;
}

void PrintBillingRound(std::ostream& out, const BillingRound& round, double quietRunSeconds)
{
    std::vector<double> seconds = round.runSeconds;
    std::sort(seconds.begin(), seconds.end());
    // With an even number of runs this is the upper of the two in the middle: 1.0, 1.2, 1.4 and
    // 1.6 give 1.4.
    const double median = seconds.empty() ? 0 : seconds[seconds.size() / 2];
    const double p99 = round.client.Percentile(0.99);
    out << "\nThe run while a billing client works on the practice (every parent missing):\n";
    out << "  run " << median << " s (quiet " << quietRunSeconds << " s); the client ran "
        << WithThousands(round.client.statements) << " statements, " << round.client.failures << " failed"
        << (round.client.firstFailure.empty() ? "" : " (" + round.client.firstFailure + ")") << "; latency median "
        << Milliseconds(round.client.Percentile(0.5)) << ", 99th percentile " << Milliseconds(p99) << ", slowest "
        << Milliseconds(round.client.Percentile(1.0)) << "\n";
    // The limit itself is a miss: 50 ms exactly does not count as under 50 ms.
    out << "  billing latency, 99th percentile under " << Milliseconds(kMaxP99Milliseconds) << ": " << Milliseconds(p99)
        << ": "
        << (p99 < kMaxP99Milliseconds ? "met" : "MISSED: the client waited for a lock the run held, or for the machine")
        << "\n";
    out << "  no billing statement fails: " << round.client.failures
        << " failed: " << (round.client.failures == 0 ? "met" : "MISSED") << "\n";
    out << "  every row the client wrote is kept: " << round.kept << " of " << round.written
        << " patients: " << (round.kept == round.written ? "met" : "MISSED") << "\n";
    // Needs no test here, because MeasureWithBilling throws on any difference and so returns a
    // round only when this holds.
    out << "  the run's counts and placeholders as on a quiet server: met\n";
}
