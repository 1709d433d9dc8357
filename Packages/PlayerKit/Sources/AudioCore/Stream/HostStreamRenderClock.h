// The player's stream clock: std::chrono::steady_clock in µs, the clock of the engine's render
// host times and of the Sendspin client's local instants. There is no second time base.
// Tests derive from it to read a manual clock instead.
#pragma once

#include "AudioCore/Stream/StreamRenderClock.h"

namespace AudioCore {

class HostStreamRenderClock : public StreamRenderClock {
public:
    std::optional<int64_t> outputMicros(const AudioTime& renderTime,
                                        double latencySeconds) const override;
    int64_t startTime(int64_t outputMicros, double latencySeconds, double nodeRate) const override;
    int64_t nowMicros() const override;
};

} // namespace AudioCore
