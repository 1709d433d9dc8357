// A clock and sleeper that only move when told, for tests: time stands still until advance(),
// which wakes the sleeps that fall due, in deadline order, on the calling thread, before it
// returns. Nothing waits for real, and the same calls always give the same interleaving.
//
//   ManualClock clock;                  // now() starts at the zero time point
//   auto task = retryLoop(clock);       // sleeps 2 s between attempts
//   clock.advance(2s);                  // the first retry has run when this returns
//
// (HeaderExamplesTests.cpp compiles this example.)
//
// Threads: sleep() and advance() on one thread (the test's); now() from any thread. A
// cancelled sleep ends with CancelledError through the sleeping thread's event loop, like
// every cancellation in the toolkit.
#pragma once

#include "Support/Clock.h"
#include "Support/Completion.h"
#include "Support/Sleeper.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace Support {

class ManualClock final : public Clock, public Sleeper {
public:
    explicit ManualClock(TimePoint start = TimePoint{});
    // Sleeps still pending end with CancelledError.
    ~ManualClock() override;

    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    // Clock
    TimePoint now() const override;

    // Sleeper
    QCoro::Task<void> sleep(std::chrono::nanoseconds duration,
                            CancellationToken token = {}) override;
    std::chrono::nanoseconds suspendedTime() const override;

    // Moves time forward by `duration` (nothing happens for zero or less). Each sleep whose
    // deadline falls within the step is resumed here, one at a time in deadline order (sleeps
    // with the same deadline in the order they started), with now() reading its deadline while
    // it runs; sleeps started by the woken code that fall due within the step run too. When it
    // returns, now() is the old time plus `duration`. A sleep is never resumed before its
    // deadline. Deadlines and times past the last representable time point stay at it.
    void advance(std::chrono::nanoseconds duration);

    // The machine sleeps for `duration` and wakes: suspendedTime() grows by it, while now() and
    // the sleeps' deadlines stand still, as a monotonic clock does across a suspend.
    void suspend(std::chrono::nanoseconds duration);

    // Sleeps that have started and have neither finished nor been cancelled.
    int pendingSleepCount() const;

private:
    using Key = std::pair<TimePoint, std::uint64_t>; // deadline, start order

    mutable std::mutex mutex_;
    TimePoint now_;
    std::chrono::nanoseconds suspended_{0};
    std::uint64_t started_ = 0;
    std::map<Key, Completion<void>> sleeps_;
};

} // namespace Support
