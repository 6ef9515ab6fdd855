/*
 * Keeps one line of progress on a terminal by writing over it in place. Both Show methods ask
 * FPace whether a redraw is due, while ShowServerWait draws at once. They all draw through Draw,
 * which notes the width the next Draw or Clear has to cover.
 */
#include "app/cli/ProgressLine.h"

#include "repair/ProgressText.h"
#include "repair/StepNames.h"

namespace {

constexpr std::chrono::milliseconds kRedrawInterval{250};

std::string Text(const PassProgress& progress)
{
    const std::string step = StepWords(progress.step);
    if (progress.searching) return step + ": searching";
    return step + ": " + std::to_string(progress.done) + " of " + std::to_string(progress.found) +
           (progress.found == 1 ? " row" : " rows");
}

}  // namespace

ProgressLine::ProgressLine(std::ostream& terminal, std::ostream& out, Clock clock)
    : FTerminal(terminal), FOut(out), FPace(kRedrawInterval, std::move(clock))
{
}

ProgressLine::~ProgressLine() { Clear(); }

void ProgressLine::Show(const PassProgress& progress)
{
    if (!FPace.Due(progress)) return;
    // Kept so that ShowServerWait(0) can bring it back after a wait.
    FProgress = Text(progress);
    Draw(FProgress);
}

void ProgressLine::ShowServerWait(int seconds)
{
    if (seconds > 0)
        Draw(ServerWaitText(seconds));
    else if (!FProgress.empty())
        Draw(FProgress);
    else
        Clear();
}

void ProgressLine::Show(bool news, const std::function<std::string()>& text)
{
    if (FPace.Due(news)) Draw(text());
}

void ProgressLine::Draw(const std::string& text)
{
    FOut.flush();
    // The new text covers the old one; spaces cover what the old one had more.
    FTerminal << '\r' << text;
    // A line of 30 characters followed by one of 22 gets 8 spaces after it.
    if (FShownWidth > text.size()) FTerminal << std::string(FShownWidth - text.size(), ' ');
    FTerminal.flush();
    FShownWidth = text.size();
}

void ProgressLine::Clear()
{
    // Forgotten even when no line is shown, so that a later ShowServerWait(0) does not bring old
    // progress back.
    FProgress.clear();
    if (FShownWidth == 0) return;
    FTerminal << '\r' << std::string(FShownWidth, ' ') << '\r' << std::flush;
    FShownWidth = 0;
}
