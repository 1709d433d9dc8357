// The clocks and the sleep of a corpus run. The watchdog is a plain thread and the records need
// wall time, so the run takes this small interface rather than the coroutine clocks of Support.
// Every member may be called from the run's thread and the watchdog thread at once.
#pragma once

#include <memory>

namespace SkinKit {

class CorpusClock {
public:
    virtual ~CorpusClock() = default;

    // Seconds of a monotonic clock with an arbitrary origin: how long an archive has been
    // current, and how long processing took.
    virtual double monotonicSeconds() = 0;

    // Wall-clock seconds since 1970-01-01 00:00 UTC, with fraction: every record's `t` and the
    // throttle of progress lines.
    virtual double wallSeconds() = 0;

    // Blocks the calling thread for about the given number of seconds (the watchdog's poll).
    virtual void sleep(double seconds) = 0;

    // steady_clock, system_clock and a real sleep.
    static std::shared_ptr<CorpusClock> system();
};

} // namespace SkinKit
