/*
 * Waits for a condition by running the thread's event loop, bounded by a deadline that a watchdog
 * timer enforces.
 */
#include "SkinLibraryTestSupport/EventPump.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace SkinLibraryTestSupport {

bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    QTimer watchdog; // wakes the wait below when nothing else does
    watchdog.start(std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration()));
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Sleeps until any event arrives, then loops back to test the condition and the deadline.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace SkinLibraryTestSupport
