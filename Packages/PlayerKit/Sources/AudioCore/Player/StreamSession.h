// The state of one running timed PCM stream, held by the player while the stream runs: the
// stream's format and decoder, where its chunks sit on the timeline, the drift corrector, and the
// bookkeeping of what has been scheduled on the player node since the last (re-)anchor.
//
// Node frames count from 0 at each anchor. The local µs at which node frame s belongs is
// timeline.anchorMicros + (s ÷ nodeRate + appliedSkew) seconds, where the skew is the net length
// of the stream time taken out (positive) or added (negative) before s: frames dropped or
// repeated by drift corrections, and the small offsets of contiguous chunks from their expected
// start. Entries of pendingCorrections move into appliedSkew once the node reaches their frame.
//
// Main thread only, like the player.
#pragma once

#include "AudioCore/Stream/StreamDriftCorrector.h"
#include "AudioCore/Stream/StreamFormat.h"
#include "AudioCore/Stream/StreamTimeline.h"

#include <QtGlobal>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

namespace AudioCore {

class PCMStreamDecoder;

class StreamSession {
public:
    // A skew (seconds) that takes effect when the node reaches `frame`.
    struct PendingCorrection {
        int64_t frame = 0;
        double skewSeconds = 0;
    };

    // The timeline and the corrector use the standard policy.
    StreamSession(const StreamFormat& format, std::unique_ptr<PCMStreamDecoder> decoder);
    ~StreamSession();
    StreamSession(const StreamSession&) = delete;
    StreamSession& operator=(const StreamSession&) = delete;

    // Forgets what was scheduled: no pending buffers, no frames, no skew, no measured error.
    // The generation, the counters, the timeline and the corrector stay.
    void resetPosition();

    StreamFormat format;
    std::unique_ptr<PCMStreamDecoder> decoder; // never null
    StreamTimeline timeline;
    StreamDriftCorrector corrector;
    // The run of scheduled buffers that completions must belong to; raised by every re-anchor,
    // clear and end.
    quint64 generation = 0;
    int64_t pendingBuffers = 0; // buffers of this generation not yet played back
    int64_t scheduledNodeFrames = 0; // node frame at which the scheduled audio ends
    double appliedSkew = 0; // seconds
    std::deque<PendingCorrection> pendingCorrections; // in scheduling order
    std::optional<int64_t> lastErrorMicros; // before pending corrections are taken off
    int64_t underruns = 0;
    int64_t outOfRangeChunks = 0; // chunks too long or too far ahead, dropped
    int64_t drops = 0; // drift corrections that dropped frames
    int64_t duplicates = 0; // drift corrections that repeated the last frame
};

} // namespace AudioCore
