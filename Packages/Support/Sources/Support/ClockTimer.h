// A one-shot timer on an injected Sleeper: runs an action once a duration has passed, unless
// it is cancelled or destroyed first. For state machines that wait on callbacks rather than in
// a coroutine (timeouts, keep-alive, retry delays).
//
//   ClockTimer timeout;
//   timeout.start(sleeper, 15s, [this] { giveUp(); });
//   timeout.cancel();          // or let it go out of scope
//
// The action runs on the thread that started the timer, where the sleeper wakes the sleep (for
// ManualClock: inside advance()). Restarting cancels the earlier run.
#pragma once

#include "Support/CancellationSource.h"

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
            source_ = std::move(other.source_);
        }
        return *this;
    }
    ClockTimer(const ClockTimer&) = delete;
    ClockTimer& operator=(const ClockTimer&) = delete;

    void start(Sleeper& sleeper, std::chrono::nanoseconds duration, std::function<void()> action);
    void cancel();
    bool isActive() const;

private:
    std::unique_ptr<CancellationSource> source_;
};

} // namespace Support
