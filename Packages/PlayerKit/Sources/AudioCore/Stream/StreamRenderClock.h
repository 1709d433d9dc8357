// Converts between the engine's render times and local microseconds, the time base of a timed
// stream's presentation times: std::chrono::steady_clock, the clock of the engine's host times.
// The player reads it on the main thread; tests give it a fake that follows the manual-render
// engine's virtual host time.
#pragma once

#include <cstdint>
#include <optional>

namespace AudioCore {

struct AudioTime;

class StreamRenderClock {
public:
    virtual ~StreamRenderClock() = default;

    // The local µs at which audio rendered at `renderTime` is heard, `latencySeconds` later;
    // absent when the time carries no host time.
    virtual std::optional<int64_t> outputMicros(const AudioTime& renderTime,
                                                double latencySeconds) const = 0;
    // The local µs at which the player node has to start so that its first frame is heard at
    // `outputMicros`: that moment less the latency, at least 0.
    virtual int64_t startTime(int64_t outputMicros, double latencySeconds, double nodeRate) const = 0;
    // The current local time in µs.
    virtual int64_t nowMicros() const = 0;
};

// nowMicros() for a steady_clock host time in nanoseconds, halves away from zero.
int64_t microsOfHostTime(int64_t hostNanoseconds);

} // namespace AudioCore
