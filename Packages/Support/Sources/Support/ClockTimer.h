// A one-shot timer on an injected Sleeper: runs an action once a duration has passed, unless
// it is cancelled or destroyed first. For state machines that wait on callbacks rather than in
// a coroutine (timeouts, keep-alive, retry delays).
//
//   ClockTimer timeout;
//   timeout.start(sleeper, 15s, [this] { giveUp(); });
//   timeout.cancel();          // or let it go out of scope
//
// (HeaderExamplesTests.cpp compiles this example.)
//
// The action runs on the thread that started the timer, where the sleeper wakes the sleep (for
// ManualClock: inside advance()), never inside start(): a duration of zero or less runs it
// through that thread's event loop, so an action that restarts its own timer with 0 does not
// recurse. Restarting cancels the earlier run. isActive() is true from start() until the action
// runs or the timer is cancelled; an action that restarts its timer leaves it active.
#pragma once

#include "Support/CancellationSource.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace Support {

class Sleeper;

class ClockTimer {
public:
    ClockTimer() = default;
    ~ClockTimer() { cancel(); }
    ClockTimer(ClockTimer&&) noexcept = default;
    ClockTimer& operator=(ClockTimer&& other) noexcept
    {
        if (this != &other) {
            cancel();
            run_ = std::move(other.run_);
        }
        return *this;
    }
    ClockTimer(const ClockTimer&) = delete;
    ClockTimer& operator=(const ClockTimer&) = delete;

    void start(Sleeper& sleeper, std::chrono::nanoseconds duration, std::function<void()> action);
    void cancel();
    bool isActive() const;

private:
    // One start(): its cancellation, and whether its action has begun. Shared with the waiting
    // coroutine, which may outlive the timer.
    struct Run {
        CancellationSource source;
        bool fired = false;
    };

    static QCoro::Task<void> runAfter(Sleeper& sleeper, std::chrono::nanoseconds duration,
                                      std::shared_ptr<Run> run, std::function<void()> action);

    std::shared_ptr<Run> run_;
};

} // namespace Support
