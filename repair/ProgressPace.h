// How often a front end shows the progress the run reports after every row:
// at once when a search begins and when its rows become known, and in
// between at most once per interval, so that showing it costs the run next
// to nothing.
#pragma once

#include "repair/RepairFrontEnd.h"

#include <chrono>
#include <functional>

class ProgressPace {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit ProgressPace(std::chrono::milliseconds interval, Clock clock = std::chrono::steady_clock::now);

    // Whether `progress` is to be shown now; when it is, it counts as shown.
    bool Due(const PassProgress& progress);
    // The same for progress of any other kind, which its caller knows to be
    // news or not.
    bool Due(bool news);
    // Whether the last progress that was due was news (a search that began or
    // whose rows became known) rather than a row counted.
    bool WasNews() const { return FNews; }
    // Forgets what was shown: the next progress is news.
    void Reset() { FShownOnce = false; }

private:
    std::chrono::milliseconds FInterval;
    Clock FClock;
    std::chrono::steady_clock::time_point FLastShown{};
    RepairStep FStep = RepairStep::Cases;
    bool FSearching = false;
    std::size_t FFound = 0;
    bool FShownOnce = false;
    bool FNews = false;
};
