// The real clock and sleeper: steady_clock time, and sleeps on a precise QTimer of the calling
// thread. A timer that fires a little early (Qt rounds to milliseconds) is re-armed for the rest,
// so a sleep never ends before its deadline; it may end a few milliseconds after it. Both
// steady_clock and QTimer read CLOCK_MONOTONIC, which stands still while the machine is
// suspended; the time suspended is CLOCK_BOOTTIME's lead over it.
#pragma once

#include "Support/Clock.h"
#include "Support/Sleeper.h"

namespace Support {

class SystemClock final : public Clock, public Sleeper {
public:
    // The process-wide instance, for production wiring.
    static SystemClock& shared();

    // Clock
    TimePoint now() const override;

    // Sleeper
    QCoro::Task<void> sleep(std::chrono::nanoseconds duration,
                            CancellationToken token = {}) override;
    std::chrono::nanoseconds suspendedTime() const override;
};

} // namespace Support
