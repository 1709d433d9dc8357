// The one sample format the engine works in: 32-bit float, non-interleaved (one buffer per
// channel), at a sample rate and channel count.
#pragma once

#include <optional>

namespace AudioCore {

struct AudioFormat {
    double sampleRate = 0; // hertz
    int channelCount = 0;

    // The standard format: absent unless the rate is positive and finite and there are 1 to 8
    // channels.
    static std::optional<AudioFormat> standard(double sampleRate, int channelCount);

    bool operator==(const AudioFormat&) const = default;
};

} // namespace AudioCore
