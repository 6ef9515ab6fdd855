// The line on standard error that shows, while `fix` runs on a terminal, how
// far the pass under way has come: its step and the rows done of the rows its
// search found ("claims: 120000 of 333287 rows"), or that its search is being
// made ("claims: searching"). The line is written over in place (a carriage
// return, no line feed): at once when a search begins and when its rows are
// known, in between at most four times a second. While the server keeps the
// run waiting, the line says so and for how long ("Waiting for the server:
// no answer for 7 s"), then shows the pass's progress again. It is cleared
// before the program writes anything else, and when it goes.
#pragma once

#include "repair/ProgressPace.h"
#include "repair/RepairFrontEnd.h"

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

class ProgressLine {
public:
    using Clock = ProgressPace::Clock;

    // The line goes to `terminal`; what was written to `out` so far is
    // flushed before it, so that it stays in order on a shared screen.
    ProgressLine(std::ostream& terminal, std::ostream& out, Clock clock = std::chrono::steady_clock::now);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Show(const PassProgress& progress);
    // In place of the progress, how long the server has been silent
    // (RepairFrontEnd::WaitingForServer); 0 brings the progress back.
    void ShowServerWait(int seconds);
    // A line of another command's own (`text` made only when it is shown):
    // at once when it is news, otherwise at the same pace.
    void Show(bool news, const std::function<std::string()>& text);
    // Removes the line, if one is shown, leaving the cursor where it began.
    void Clear();

private:
    void Draw(const std::string& text);

    std::ostream& FTerminal;
    std::ostream& FOut;
    ProgressPace FPace;
    std::size_t FShownWidth = 0;  // characters of the line on the screen, 0 when none is
    std::string FProgress;        // the progress last drawn, until the line is cleared
};
