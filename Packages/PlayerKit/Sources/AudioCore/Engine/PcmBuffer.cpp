/*
 * Keeps planar samples in one zero-filled vector, one channel after another.
 */
#include "AudioCore/Engine/PcmBuffer.h"

#include <algorithm>

namespace AudioCore {

std::shared_ptr<PcmBuffer> PcmBuffer::make(const AudioFormat& format, quint32 frameCapacity)
{
    // make returns null below one channel; the constructor clamps a negative count to zero for
    // allocation.
    if (format.channelCount < 1)
        return nullptr;
    return std::make_shared<PcmBuffer>(format, frameCapacity);
}

PcmBuffer::PcmBuffer(const AudioFormat& format, quint32 frameCapacity)
    : format_(format),
      frameCapacity_(frameCapacity),
      samples_(size_t(std::max(format.channelCount, 0)) * frameCapacity, 0.0f)
{
}

void PcmBuffer::setFrameLength(quint32 frames)
{
    frameLength_ = std::min(frames, frameCapacity_);
}

} // namespace AudioCore
