/*
 * Compares each chunk's start with the expected start of the next chunk: no expectation anchors,
 * within contiguityMicros is contiguous, later is a gap, earlier is trimmed or dropped. Each kept
 * chunk moves the expectation to its end and adds its kept frames to framesScheduled; drops change
 * neither.
 */
#include "AudioCore/Stream/StreamTimeline.h"

#include "AudioCore/Stream/StreamMicros.h"

#include <algorithm>
#include <cmath>

namespace AudioCore {

using Placement = StreamTimeline::Placement;

Placement Placement::anchor(int64_t anchorMicros, int64_t skipFrames)
{
    return {.kind = Kind::anchor, .anchorMicros = anchorMicros, .skipFrames = skipFrames};
}

Placement Placement::contiguous(int64_t offsetMicros)
{
    return {.kind = Kind::contiguous, .offsetMicros = offsetMicros};
}

Placement Placement::gap(int64_t presentationMicros, int64_t gapMicros)
{
    return {.kind = Kind::gap, .presentationMicros = presentationMicros, .gapMicros = gapMicros};
}

Placement Placement::trim(int64_t frames)
{
    return {.kind = Kind::trim, .trimFrames = frames};
}

Placement Placement::drop()
{
    return {.kind = Kind::drop};
}

Placement StreamTimeline::place(int64_t presentationMicros, int64_t frames, int64_t nowMicros,
                                double rate)
{
    // Empty chunks and rates that are not positive and finite are dropped without counting as
    // late.
    if (frames < 1 || !(rate > 0) || !std::isfinite(rate))
        return Placement::drop();

    const int64_t end = StreamMicros::add(presentationMicros, StreamMicros::ofFrames(double(frames), rate));
    // A chunk ending no later than now plus lateDropMicros is counted late and placed nowhere.
    if (StreamMicros::add(nowMicros, policy.lateDropMicros) >= end) {
        ++lateChunks;
        return Placement::drop();
    }

    if (!nextChunkMicros) {
        int64_t skip = 0;
        if (presentationMicros < nowMicros) {
            // The difference may exceed 64 bits; only its size in frames matters, capped below.
            const double passedMicros = double(__int128(nowMicros) - __int128(presentationMicros));
            const double passedFrames = std::ceil(rate * passedMicros / 1'000'000.0);
            // At most frames − 1 are skipped, so one frame always remains. Example: 1,000 µs
            // passed at 48,000 Hz skips 48 frames, anchoring 1,000 µs after the start.
            skip = int64_t(std::min(double(frames - 1), passedFrames));
        }
        anchorMicros = StreamMicros::add(presentationMicros, StreamMicros::ofFrames(double(skip), rate));
        nextChunkMicros = end;
        framesScheduled = frames - skip;
        return Placement::anchor(*anchorMicros, skip);
    }

    const __int128 delta = __int128(presentationMicros) - __int128(*nextChunkMicros);
    const __int128 tolerance = policy.contiguityMicros;
    if (delta <= tolerance && delta >= -tolerance) {
        nextChunkMicros = end;
        framesScheduled += frames;
        return Placement::contiguous(int64_t(delta));
    }
    if (delta >= 1) {
        ++gaps;
        nextChunkMicros = end;
        framesScheduled += frames;
        return Placement::gap(presentationMicros, StreamMicros::held(delta));
    }
    // The overlap is rounded to frames: 2,000 µs at 48,000 Hz cuts 96; a chunk no longer than its
    // overlap is dropped.
    const double cut = std::round(rate * double(-delta) / 1'000'000.0);
    if (double(frames) <= cut) {
        ++lateChunks;
        return Placement::drop();
    }
    const int64_t cutFrames = int64_t(cut);
    nextChunkMicros = end;
    framesScheduled += frames - cutFrames;
    return Placement::trim(cutFrames);
}

void StreamTimeline::resetPosition()
{
    anchorMicros.reset();
    nextChunkMicros.reset();
    framesScheduled = 0;
}

} // namespace AudioCore
