/*
 * Holds stereo float frames in two flat vectors indexed by ever-growing write and read counters
 * masked to the ring size. The writer copies in, then publishes the new write count; the reader
 * copies out, then publishes the new read count. Each side reads the other's counter with acquire,
 * so data a published count covers is visible before it is used.
 */
#include "AudioCore/Engine/SampleRing.h"

#include <algorithm>
#include <cstring>

namespace AudioCore {

namespace {

// Doubles from 1 until at least `frames`, so 1000 gives 1024 and anything up to 1 gives 1; a power
// of two lets `& mask_` replace a modulo.
qint64 powerOfTwoAtLeast(qint64 frames)
{
    qint64 capacity = 1;
    while (capacity < frames)
        capacity <<= 1;
    return capacity;
}

// Copies `frames` frames between the ring and flat buffers in at most two runs.
template <typename Copy>
void inTwoRuns(qint64 start, qint64 frames, qint64 capacity, Copy copy)
{
    // First run goes to the ring's end, the second wraps to index 0: with capacity 8, start 6 and
    // 4 frames, that is 2 frames at 6 and 2 at 0.
    const qint64 first = std::min(frames, capacity - start);
    copy(start, 0, first);
    if (frames > first)
        copy(0, first, frames - first);
}

} // namespace

SampleRing::SampleRing(qint64 minimumFrames)
    : capacity_(powerOfTwoAtLeast(std::max<qint64>(minimumFrames, 1))),
      mask_(capacity_ - 1),
      left_(size_t(capacity_)),
      right_(size_t(capacity_))
{
}

qint64 SampleRing::writable() const
{
    // written_ minus read_ is the fill level; the acquire load makes sure the reader has finished
    // with the space before it is overwritten.
    return capacity_ - (written_.load(std::memory_order_relaxed) - read_.load(std::memory_order_acquire));
}

qint64 SampleRing::write(const float* left, const float* right, qint64 frames)
{
    // Writes only what fits; a full ring returns 0 and the caller keeps the rest.
    frames = std::min(frames, writable());
    if (frames <= 0)
        return 0;
    const qint64 written = written_.load(std::memory_order_relaxed);
    inTwoRuns(written & mask_, frames, capacity_, [&](qint64 ring, qint64 flat, qint64 count) {
        std::memcpy(left_.data() + ring, left + flat, size_t(count) * sizeof(float));
        std::memcpy(right_.data() + ring, right + flat, size_t(count) * sizeof(float));
    });
    // The release store publishes the copied samples to the reader's acquire load.
    written_.store(written + frames, std::memory_order_release);
    return frames;
}

qint64 SampleRing::readable() const
{
    return written_.load(std::memory_order_acquire) - read_.load(std::memory_order_relaxed);
}

qint64 SampleRing::read(float* left, float* right, qint64 frames)
{
    // Reads only what has been published; an empty ring returns 0.
    frames = std::min(frames, readable());
    if (frames <= 0)
        return 0;
    const qint64 read = read_.load(std::memory_order_relaxed);
    inTwoRuns(read & mask_, frames, capacity_, [&](qint64 ring, qint64 flat, qint64 count) {
        std::memcpy(left + flat, left_.data() + ring, size_t(count) * sizeof(float));
        std::memcpy(right + flat, right_.data() + ring, size_t(count) * sizeof(float));
    });
    // The release store hands the space back to the writer's acquire load in writable().
    read_.store(read + frames, std::memory_order_release);
    return frames;
}

} // namespace AudioCore
