// Turns a measured timing error of a running stream into a small correction of the next chunk:
// drop leading frames when the stream lags, repeat the last frame when it runs ahead, or ask for
// a re-anchor when the error is too large to correct gradually. At most one step of 21 µs per
// chunk, and never more than maxSpeedFraction of the chunk's frames.
#pragma once

#include "AudioCore/Stream/StreamSyncPolicy.h"

#include <cstdint>

namespace AudioCore {

class StreamDriftCorrector {
public:
    struct Correction {
        enum class Kind { none, drop, duplicate, snap };

        Kind kind = Kind::none;
        int64_t frames = 0; // drop: leading frames to drop; duplicate: copies of the last frame

        static Correction none() { return {Kind::none, 0}; }
        static Correction drop(int64_t frames) { return {Kind::drop, frames}; }
        static Correction duplicate(int64_t frames) { return {Kind::duplicate, frames}; }
        static Correction snap() { return {Kind::snap, 0}; }

        bool operator==(const Correction&) const = default;
    };

    explicit StreamDriftCorrector(StreamSyncPolicy policy = {}) : policy(policy) {}

    // `errorMicros`: how much later than its place on the timeline the stream is heard (positive:
    // it lags). `chunkFrames` and `rate` are the chunk's, in stream frames.
    Correction correction(int64_t errorMicros, int64_t chunkFrames, double rate);

    StreamSyncPolicy policy;
    int64_t snaps = 0;
};

} // namespace AudioCore
