// The thresholds of a timed stream's placement and drift correction.
#pragma once

#include <cstdint>

namespace AudioCore {

struct StreamSyncPolicy {
    int64_t deadBandMicros = 100; // timing errors up to this are left alone
    int64_t snapMicros = 10'000; // larger errors re-anchor; gaps up to this are filled with silence
    double maxSpeedFraction = 0.005; // largest share of a chunk's frames one correction may change
    int64_t lateDropMicros = 0; // a chunk plays only if it ends later than now plus this
    int64_t contiguityMicros = 1000; // a chunk starting within this of the last end is contiguous
};

} // namespace AudioCore
