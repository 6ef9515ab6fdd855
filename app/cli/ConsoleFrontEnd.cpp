/*
 * Prints a repair run's events as lines on one stream, taking the progress display off the
 * terminal before each line. Count lines pass through Worded, which swaps their last word when the
 * run only looks for orphans; placeholder fields and the copy's path are escaped instead.
 */
#include "app/cli/ConsoleFrontEnd.h"

#include "db/PrintableText.h"
#include "repair/RepairTexts.h"

#include <string_view>

namespace {

// Every count line of the run ends in this word; check writes the other.
constexpr std::string_view kCorrectedWord = "corrected.";
constexpr std::string_view kFoundWord = "found.";

constexpr bool EndsInCorrected(std::string_view line)
{
    // The size test comes first: for a shorter line the subtraction would wrap around and substr
    // would throw.
    return line.size() >= kCorrectedWord.size() && line.substr(line.size() - kCorrectedWord.size()) == kCorrectedWord;
}
// Stops the build if one of these texts loses its ending, which Worded would otherwise pass
// through unchanged.
static_assert(EndsInCorrected(kCasesLine) && EndsInCorrected(kProceduresLine) && EndsInCorrected(kClaimsLine) &&
              EndsInCorrected(kInsuranceLine) && EndsInCorrected(kProvidersLine));

// For Found, "2 orphaned claims corrected." becomes "2 orphaned claims found."; a line with
// another ending stays as it is.
std::string Worded(const std::string& line, CountWording wording)
{
    if (wording == CountWording::Corrected || !EndsInCorrected(line)) return line;
    return line.substr(0, line.size() - kCorrectedWord.size()).append(kFoundWord);
}

}  // namespace

ConsoleFrontEnd::ConsoleFrontEnd(std::set<RepairStep> ticked, bool listPlaceholders, CountWording wording,
                                 std::ostream& out, ProgressLine* progress)
    : FTicked(std::move(ticked)), FListPlaceholders(listPlaceholders), FWording(wording), FOut(out), FProgress(progress)
{
}

bool ConsoleFrontEnd::IsTicked(RepairStep step) { return FTicked.count(step) > 0; }

void ConsoleFrontEnd::WriteStatusLine(RepairStep, const std::string& text)
{
    if (FProgress) FProgress->Clear();
    FOut << Worded(text, FWording) << std::endl;
}

void ConsoleFrontEnd::PlaceholderInserted(const Placeholder& placeholder)
{
    if (FProgress) FProgress->Clear();
    FOut << EscapedField(placeholder.table);
    for (const std::string& key : placeholder.keys) {
        FOut << '\t';
        FOut << EscapedField(key);
    }
    FOut << '\n';
}

// Requires a progress line: call it only while ShowsProgress() is true.
void ConsoleFrontEnd::PassProgressed(const PassProgress& progress) { FProgress->Show(progress); }

void ConsoleFrontEnd::PracticeCopied(const std::string& copyPath)
{
    if (FProgress) FProgress->Clear();
    FOut << kPracticeCopiedLine << EscapedField(copyPath) << std::endl;
}

void ConsoleFrontEnd::WaitingForServer(int seconds)
{
    if (FProgress) FProgress->ShowServerWait(seconds);
}
