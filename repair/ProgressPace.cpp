/*
 * Lets news through at once and holds other progress back until the interval since the last
 * showing has passed.
 */
#include "repair/ProgressPace.h"

ProgressPace::ProgressPace(std::chrono::milliseconds interval, Clock clock)
    : FInterval(interval), FClock(std::move(clock))
{
}

bool ProgressPace::Due(const PassProgress& progress)
{
    // The rows done are left out: going from 4 to 5 of 90 is no news.
    const bool news =
        !FShownOnce || progress.step != FStep || progress.searching != FSearching || progress.found != FFound;
    if (!Due(news)) return false;
    FStep = progress.step;
    FSearching = progress.searching;
    FFound = progress.found;
    return true;
}

bool ProgressPace::Due(bool news)
{
    const auto now = FClock();
    if (!news && now - FLastShown < FInterval) return false;
    FLastShown = now;
    FShownOnce = true;
    FNews = news;
    return true;
}
