// A block of planar float audio in the engine's format: frameCapacity frames allocated per
// channel, of which the first frameLength hold audio. Shared: the player node keeps its own
// reference while a scheduled buffer waits and plays, and releases it off the render thread.
#pragma once

#include "AudioCore/Engine/AudioFormat.h"

#include <QtGlobal>
#include <memory>
#include <vector>

namespace AudioCore {

class PcmBuffer {
public:
    // Absent for a zero-channel format; a capacity of 0 is allowed.
    static std::shared_ptr<PcmBuffer> make(const AudioFormat& format, quint32 frameCapacity);

    PcmBuffer(const AudioFormat& format, quint32 frameCapacity);

    const AudioFormat& format() const { return format_; }
    int channelCount() const { return format_.channelCount; }
    quint32 frameCapacity() const { return frameCapacity_; }
    quint32 frameLength() const { return frameLength_; }
    // Limited to the capacity.
    void setFrameLength(quint32 frames);

    float* channelData(int channel) { return samples_.data() + qsizetype(channel) * frameCapacity_; }
    const float* channelData(int channel) const
    {
        return samples_.data() + qsizetype(channel) * frameCapacity_;
    }

private:
    AudioFormat format_;
    quint32 frameCapacity_;
    quint32 frameLength_ = 0;
    std::vector<float> samples_;
};

} // namespace AudioCore
