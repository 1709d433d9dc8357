/*
 * Reads std::chrono::steady_clock as the stream clock: render host times and the present moment
 * both go through microsOfHostTime, so they share one microsecond base.
 */
#include "AudioCore/Stream/HostStreamRenderClock.h"

#include "AudioCore/Engine/AudioTime.h"
#include "AudioCore/Stream/StreamMicros.h"

#include <algorithm>
#include <chrono>

namespace AudioCore {

std::optional<int64_t> HostStreamRenderClock::outputMicros(const AudioTime& renderTime,
                                                           double latencySeconds) const
{
    if (!renderTime.isHostTimeValid())
        return std::nullopt;
    // Saturating sum, so a host time near the end of the range cannot overflow when the latency is
    // added.
    return StreamMicros::add(microsOfHostTime(renderTime.hostTime),
                             StreamMicros::fromSeconds(latencySeconds));
}

int64_t HostStreamRenderClock::startTime(int64_t outputMicros, double latencySeconds, double) const
{
    // A start before the clock's zero is held at 0.
    return std::max<int64_t>(
        StreamMicros::subtract(outputMicros, StreamMicros::fromSeconds(latencySeconds)), 0);
}

int64_t HostStreamRenderClock::nowMicros() const
{
    return microsOfHostTime(AudioTime::hostTimeOf(std::chrono::steady_clock::now()));
}

} // namespace AudioCore
