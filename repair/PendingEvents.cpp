/*
 * Delivers the program's own queued events on each call and runs full event processing only when
 * the interval has passed.
 */
#include "repair/PendingEvents.h"

#include <QCoreApplication>

namespace {

constexpr std::chrono::milliseconds kAskInterval{1};

}  // namespace

void PendingEvents::Process()
{
    const auto now = std::chrono::steady_clock::now();
    if (now < FNextAsk) {
        QCoreApplication::sendPostedEvents();
        return;
    }
    QCoreApplication::processEvents();
    // The clock is read again so that the interval starts after the processing, however long that
    // took.
    FNextAsk = std::chrono::steady_clock::now() + kAskInterval;
}
