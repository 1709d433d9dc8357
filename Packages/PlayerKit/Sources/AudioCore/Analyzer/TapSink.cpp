/*
 * Mixes each audio buffer to mono in a preallocated scratch buffer and writes it to the ring in
 * one call.
 */
#include "AudioCore/Analyzer/TapSink.h"

#include <algorithm>
#include <cmath>

namespace AudioCore {

TapSink::TapSink(qsizetype ringCapacity) : ring_(ringCapacity), scratch_(size_t(ring_.capacity()), 0.0f) {}

void TapSink::handle(const float* const* channels, int channelCount, qint64 frameCount)
{
    if (!channels || channelCount < 1 || frameCount <= 0)
        return;
    // Only the last capacity frames of an oversized buffer are kept; the write count grows by
    // count, not by frameCount.
    const qsizetype count = qsizetype(std::min<qint64>(ring_.capacity(), frameCount));
    const qint64 first = frameCount - count;
    const float* left = channels[0] + first;
    const float* right = channelCount >= 2 ? channels[1] + first : nullptr;
    for (qsizetype i = 0; i < count; ++i) {
        const float sample = right ? (left[i] + right[i]) * 0.5f : left[i];
        // scratch_ holds capacity floats and count never exceeds capacity, so this stays in
        // bounds.
        scratch_[size_t(i)] = std::isfinite(sample) ? sample : 0.0f;
    }
    ring_.write(scratch_.data(), count);
}

} // namespace AudioCore
