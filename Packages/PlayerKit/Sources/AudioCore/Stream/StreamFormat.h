// The format of an incoming timed PCM stream: interleaved little-endian signed integer samples.
// The values come from a server unchecked; the decoder decides what it accepts.
#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <cstdint>

namespace AudioCore {

struct StreamFormat {
    double sampleRate = 0; // frames per second
    int channels = 0; // interleaved channels per frame
    int bitDepth = 0; // bits per sample; the decoder accepts 16, 24 and 32

    // max(channels, 1) × (1 below 16 bits, else bitDepth / 8).
    int64_t bytesPerFrame() const;
    // Whole frames in the bytes; a trailing partial frame is ignored.
    int64_t frameCount(const QByteArray& pcm) const;

    bool operator==(const StreamFormat&) const = default;
};

size_t qHash(const StreamFormat& format, size_t seed = 0) noexcept;

} // namespace AudioCore
