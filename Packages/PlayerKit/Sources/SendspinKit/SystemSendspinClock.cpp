/*
 * Reads CLOCK_MONOTONIC_RAW and folds its seconds and nanoseconds into microseconds, dropping any
 * sub-microsecond remainder.
 */
#include "SendspinKit/SystemSendspinClock.h"

#include <ctime>

namespace SendspinKit {

qint64 SystemSendspinClock::nowMicros() const
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_RAW, &now);
    return qint64(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

} // namespace SendspinKit
