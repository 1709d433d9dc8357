// Bounds on what a stream sender can make the player do: the longest chunk it accepts and how far
// ahead of the earliest audible moment a chunk may end. A sender announcing a 1 MiB buffer holds
// under 17 s of audio even at 16 kHz 16-bit stereo, so 30 s covers every honest sender.
#pragma once

#include <cstdint>

namespace AudioCore {

struct StreamInputLimits {
    double maxChunkSeconds = 10.0; // longer chunks are dropped
    int64_t maxAheadMicros = 30'000'000; // chunks ending further ahead are dropped
};

} // namespace AudioCore
