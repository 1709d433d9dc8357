/*
 * Reads std::chrono::steady_clock and truncates its time since the clock's unspecified epoch to
 * whole microseconds.
 */
#include "SendspinKit/Clock/SystemSendspinClock.h"

#include <chrono>

namespace SendspinKit {

qint64 SystemSendspinClock::nowMicros() const
{
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(sinceStart).count();
}

} // namespace SendspinKit
