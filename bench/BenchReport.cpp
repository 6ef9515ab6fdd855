#include "bench/BenchReport.h"

#include <algorithm>
#include <cstdio>

namespace {

// The targets the run is held to.
const double kMaxRatio = 1.25;                         // run / set-based SQL at the largest practice
const double kMaxGrowthPerTenfold = 12.0;              // time for ten times the transactions
const long long kMaxGrowthKiB = 64 * 1024 + 2 * 1024;  // 64 MiB above the engine's page cache (~2 MiB)
const double kMaxEventShare = 0.05;                    // "a few percent"
// On the PostgreSQL server, where each row the run inserts is a round trip to the server.
const double kMaxServerRatio = 1.5;      // run / set-based SQL at the largest demo practice
const double kMaxServerBareRatio = 3.0;  // the same with every parent missing

const char* const kStepNames[] = {"cases", "procedure codes", "claims", "carriers", "providers"};

std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string MiB(long long kib) { return Format("%.1f MiB", static_cast<double>(kib) / 1024.0); }

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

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

// The demo practices and the one with every parent missing, if measured.
std::vector<const PracticeFigures*> Every(const std::vector<PracticeFigures>& demos, const PracticeFigures* bare)
{
    std::vector<const PracticeFigures*> all;
    all.reserve(demos.size() + 1);
    for (const PracticeFigures& figures : demos) all.push_back(&figures);
    if (bare) all.push_back(bare);
    return all;
}

}  // namespace

double PracticeFigures::Median(Way way) const
{
    auto found = samples.find(way);
    return found == samples.end() ? 0 : ::Median(Seconds(found->second));
}

long long PracticeFigures::PeakKiB(Way way) const
{
    long long peak = 0;
    if (auto found = samples.find(way); found != samples.end())
        for (const Sample& sample : found->second) peak = std::max(peak, sample.peakKiB);
    return peak;
}

long long PracticeFigures::GrowthKiB(Way way) const
{
    long long growth = 0;
    if (auto found = samples.find(way); found != samples.end())
        for (const Sample& sample : found->second) growth = std::max(growth, sample.peakKiB - sample.startKiB);
    return growth;
}

double PracticeFigures::Ratio() const { return Median(Way::Run) / Median(Way::SetBased); }

double PracticeFigures::EventShare() const
{
    std::vector<double> shares;
    if (auto found = samples.find(Way::Run); found != samples.end())
        for (const Sample& sample : found->second) shares.push_back(sample.eventSeconds / sample.seconds);
    return ::Median(shares);
}

double PracticeFigures::QuietShare() const { return Median(Way::Run) / Median(Way::RunQuiet) - 1; }

std::string WithThousands(long long number)
{
    const std::string digits = std::to_string(number);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const std::size_t left = digits.size() - i;
        if (i > 0 && left % 3 == 0 && digits[i - 1] != '-') text += ',';
        text += digits[i];
    }
    return text;
}

void PrintPractice(std::ostream& out, const PracticeFigures& figures)
{
    out << "\n" << figures.label << " (orphans repaired:";
    for (std::size_t step = 0; step < figures.counts.size(); ++step)
        out << (step ? ", " : " ") << WithThousands(figures.counts[step]) << ' ' << kStepNames[step];
    out << ")\n";
    out << "  way                         median      min      max   runs   peak memory (growth during the run)\n";
    for (const auto& [way, samples] : figures.samples) {
        const std::vector<double> seconds = Seconds(samples);
        char line[200];
        std::snprintf(line, sizeof line, "  %-26s %7.3f s %7.3f s %7.3f s %4zu   %s (+%s)\n", WayCaption(way),
                      figures.Median(way), *std::min_element(seconds.begin(), seconds.end()),
                      *std::max_element(seconds.begin(), seconds.end()), samples.size(),
                      MiB(figures.PeakKiB(way)).c_str(), MiB(figures.GrowthKiB(way)).c_str());
        out << line;
    }
    out << "  run / set-based SQL: " << Format("%.2f", figures.Ratio())
        << "   event processing: " << Format("%.1f %%", 100 * figures.EventShare())
        << " of the run (run against the run without it: " << Format("%+.1f %%", 100 * figures.QuietShare()) << ")\n";
}

void PrintSummary(std::ostream& out, const std::vector<PracticeFigures>& demos, const PracticeFigures* bare)
{
    const PracticeFigures& small = demos.front();
    const PracticeFigures& large = demos.back();
    out << "\nTargets (on the demo practices; memory on every practice)\n";
    if (demos.size() > 1) {
        const double sizeFactor = static_cast<double>(large.transactions) / small.transactions;
        const double runGrowth = large.Median(Way::Run) / small.Median(Way::Run);
        const double sqlGrowth = large.Median(Way::SetBased) / small.Median(Way::SetBased);
        // The allowance grows with the size factor as 12 does with 10.
        const double allowed = sizeFactor * kMaxGrowthPerTenfold / 10;
        out << "  " << Format("%.0fx", sizeFactor) << " the transactions: the run takes " << Format("%.2fx", runGrowth)
            << " the time (set-based SQL " << Format("%.2fx", sqlGrowth) << "), at most " << Format("%.1fx", allowed)
            << ": " << Verdict(runGrowth <= allowed) << "\n";
    }
    out << "  run within " << Format("%.2fx", kMaxRatio) << " the set-based SQL at " << large.label << ": "
        << Format("%.2fx", large.Ratio()) << ": " << Verdict(large.Ratio() <= kMaxRatio) << "\n";

    double eventShare = 0;
    for (const PracticeFigures& figures : demos) eventShare = std::max(eventShare, figures.EventShare());
    out << "  event processing after every row, at most " << Format("%.0f %%", 100 * kMaxEventShare) << ": "
        << Format("%.1f %%", 100 * eventShare) << ": " << Verdict(eventShare <= kMaxEventShare) << "\n";

    const std::vector<const PracticeFigures*> all = Every(demos, bare);
    long long growth = 0;
    for (const PracticeFigures* figures : all) growth = std::max(growth, figures->GrowthKiB(Way::Run));
    out << "  memory the run adds, at most " << MiB(kMaxGrowthKiB) << " (64 MiB above the page cache): " << MiB(growth)
        << ": " << Verdict(growth <= kMaxGrowthKiB) << "\n";

    PrintReadmeRows(out, all);
}

void PrintReadmeRows(std::ostream& out, const std::vector<const PracticeFigures*>& all)
{
    out << "\nFor the README (practice size, run, set-based, ratio, peak memory):\n";
    for (const PracticeFigures* figures : all) {
        out << "| " << figures->label << " | " << Format("%.2f s", figures->Median(Way::Run)) << " | "
            << Format("%.2f s", figures->Median(Way::SetBased)) << " | " << Format("%.2f", figures->Ratio()) << " | "
            << MiB(figures->PeakKiB(Way::Run)) << " (+" << MiB(figures->GrowthKiB(Way::Run)) << ") |\n";
    }
}

void PrintServerSummary(std::ostream& out, const std::vector<PracticeFigures>& demos, const PracticeFigures* bare)
{
    const PracticeFigures& large = demos.back();
    out << "\nTargets on the server\n";
    out << "  run within " << Format("%.2fx", kMaxServerRatio) << " the set-based SQL at " << large.label << ": "
        << Format("%.2fx", large.Ratio()) << ": " << Verdict(large.Ratio() <= kMaxServerRatio) << "\n";
    if (bare) {
        out << "  run within " << Format("%.2fx", kMaxServerBareRatio) << " the set-based SQL at " << bare->label
            << ": " << Format("%.2fx", bare->Ratio()) << ": " << Verdict(bare->Ratio() <= kMaxServerBareRatio) << "\n";
    }
    const std::vector<const PracticeFigures*> all = Every(demos, bare);
    PrintReadmeRows(out, all);
}
