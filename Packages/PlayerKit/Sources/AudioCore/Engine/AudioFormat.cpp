/*
 * Validates a rate and channel count before building the engine's format.
 */
#include "AudioCore/Engine/AudioFormat.h"

#include <cmath>

namespace AudioCore {

std::optional<AudioFormat> AudioFormat::standard(double sampleRate, int channelCount)
{
    // The negated comparison also rejects NaN, because NaN > 0 is false.
    if (!(sampleRate > 0) || !std::isfinite(sampleRate) || channelCount < 1 || channelCount > 8)
        return std::nullopt;
    return AudioFormat{sampleRate, channelCount};
}

} // namespace AudioCore
