/*
 * Frame size and count for a stream format, and a hash over the fields equality compares.
 */
#include "AudioCore/Stream/StreamFormat.h"

#include <algorithm>

namespace AudioCore {

int64_t StreamFormat::bytesPerFrame() const
{
    const int64_t bytesPerSample = bitDepth < 16 ? 1 : bitDepth / 8;
    return std::max<int64_t>(channels, 1) * bytesPerSample;
}

int64_t StreamFormat::frameCount(const QByteArray& pcm) const
{
    // Example: 1,000 bytes of 24-bit stereo, 6 bytes a frame, hold 166 frames.
    return int64_t(pcm.size()) / bytesPerFrame();
}

size_t qHash(const StreamFormat& format, size_t seed) noexcept
{
    return qHashMulti(seed, format.sampleRate, format.channels, format.bitDepth);
}

} // namespace AudioCore
