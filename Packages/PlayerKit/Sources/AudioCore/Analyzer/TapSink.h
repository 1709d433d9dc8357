// The only object the tap's audio callback touches: the sample ring and a scratch buffer for the
// mixdown. The callback keeps it (and the ring) alive for as long as the engine holds the tap.
#pragma once

#include "AudioCore/Analyzer/VisSampleRing.h"

#include <vector>

namespace AudioCore {

class TapSink {
public:
    explicit TapSink(qsizetype ringCapacity);

    VisSampleRing& ring() { return ring_; }

    // Mixes the last frames of a buffer down to mono (channel 0, or the mean of channels 0 and 1;
    // a non-finite result becomes 0) and writes them into the ring. Allocates and locks nothing.
    void handle(const float* const* channels, int channelCount, qint64 frameCount);

private:
    VisSampleRing ring_;
    std::vector<float> scratch_;
};

} // namespace AudioCore
