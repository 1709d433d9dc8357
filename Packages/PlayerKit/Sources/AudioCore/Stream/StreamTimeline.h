// Places each chunk of a timed stream relative to the previous one and to the present moment:
// the first chunk after a reset anchors playback (skipping frames whose moment has passed), and
// later chunks are appended, preceded by a gap, trimmed where they overlap, or dropped as late.
// Pure arithmetic on the main thread. Every sum and difference of times saturates, so any 64-bit
// presentation time gives an answer and never overflows.
#pragma once

#include "AudioCore/Stream/StreamSyncPolicy.h"

#include <cstdint>
#include <optional>

namespace AudioCore {

class StreamTimeline {
public:
    struct Placement {
        enum class Kind { anchor, contiguous, gap, trim, drop };

        Kind kind = Kind::drop;
        int64_t anchorMicros = 0; // anchor: when frame `skipFrames` is heard
        int64_t skipFrames = 0; // anchor: leading frames whose moment has passed
        // contiguous: the chunk's start minus the expected start (within ±contiguityMicros)
        int64_t offsetMicros = 0;
        int64_t presentationMicros = 0; // gap: the chunk's start
        int64_t gapMicros = 0; // gap: how long after the previous end it starts, at least 1
        int64_t trimFrames = 0; // trim: leading frames that overlap the previous chunk

        static Placement anchor(int64_t anchorMicros, int64_t skipFrames);
        static Placement contiguous(int64_t offsetMicros = 0);
        static Placement gap(int64_t presentationMicros, int64_t gapMicros);
        static Placement trim(int64_t frames);
        static Placement drop();

        bool operator==(const Placement&) const = default;
    };

    explicit StreamTimeline(StreamSyncPolicy policy = {}) : policy(policy) {}

    // Places a chunk of `frames` stream frames presented at `presentationMicros`, with the present
    // moment `nowMicros` (the clock's now plus the output latency) at stream rate `rate`.
    Placement place(int64_t presentationMicros, int64_t frames, int64_t nowMicros, double rate);

    // Back to unanchored: both times absent and no frames scheduled. The counters keep counting.
    void resetPosition();

    StreamSyncPolicy policy;
    std::optional<int64_t> anchorMicros;
    std::optional<int64_t> nextChunkMicros;
    int64_t framesScheduled = 0;
    int64_t lateChunks = 0;
    int64_t gaps = 0;
};

} // namespace AudioCore
