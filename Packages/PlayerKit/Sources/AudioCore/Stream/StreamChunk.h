// One timed chunk of a PCM stream.
#pragma once

#include <QByteArray>
#include <cstdint>

namespace AudioCore {

struct StreamChunk {
    // The local time in µs (the clock StreamRenderClock::nowMicros() reads) at which the chunk's
    // first frame is to be heard. Any 64-bit value may arrive.
    int64_t presentationMicros = 0;
    QByteArray pcm; // interleaved frames in the stream's format
};

} // namespace AudioCore
