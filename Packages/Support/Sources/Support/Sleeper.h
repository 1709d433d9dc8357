// Waiting for a while, injected so tests never wait for real (see ManualClock).
#pragma once

#include "Support/CancellationToken.h"

#include <QCoroTask>

#include <chrono>

namespace Support {

class Sleeper {
public:
    virtual ~Sleeper() = default;

    // Completes once `duration` has passed on the sleeper's clock, never before. A duration of
    // zero or less completes at once without suspending. Ends with CancelledError when `token`
    // is (or becomes) cancelled first; an already cancelled token fails at once, whatever the
    // duration. The awaiting coroutine resumes on the thread it slept on, which runs an event
    // loop. Durations are nanoseconds; any std::chrono duration converts.
    virtual QCoro::Task<void> sleep(std::chrono::nanoseconds duration,
                                    CancellationToken token = {}) = 0;

    // How long the machine has spent suspended since it started. A sleep counts waking time
    // only (a suspend moves no deadline), so this is how a waiter learns that the machine slept
    // between two moments: the value grew by the suspend's length (readings taken while awake
    // may differ by a fraction of a millisecond). Any thread.
    virtual std::chrono::nanoseconds suspendedTime() const = 0;
};

} // namespace Support
