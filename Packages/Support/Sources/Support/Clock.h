// The time source that policies, timeouts and schedules read, injected so tests control it.
// Time is std::chrono::steady_clock: monotonic, unrelated to the wall clock, never jumps back.
// The wall clock is only for dates that are stored or shown, and is not read through here.
#pragma once

#include <chrono>

namespace Support {

class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;

    // The current time. Any thread; never decreases between two calls.
    virtual TimePoint now() const = 0;
};

} // namespace Support
