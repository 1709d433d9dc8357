// An engine rendering into a ManualRenderOutput under a manual clock, connected at a given rate
// and started, with helpers to schedule files and buffers and to read what came out.
#pragma once

#include "AudioCore/Import/AudioFile.h"
#include "AudioCore/Engine/AudioEngine.h"
#include "AudioCore/Engine/EqualizerUnit.h"
#include "AudioCore/Engine/MainMixer.h"
#include "AudioCore/Engine/PcmBuffer.h"
#include "AudioCore/Engine/PlayerNode.h"
#include "AudioCore/Output/ManualRenderOutput.h"
#include "Support/ManualClock.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace AudioCoreTests {

class ManualEngine {
public:
    explicit ManualEngine(double rate = 44100)
    {
        auto output = std::make_unique<AudioCore::ManualRenderOutput>(clock, rate);
        this->output = output.get();
        engine = std::make_unique<AudioCore::AudioEngine>(std::move(output));
        node().stop(); // a fresh stop count of 1 is as good as 0; keeps tests honest about it
        engine->attach(node());
        engine->attach(eq());
        const AudioCore::AudioFormat format{rate, 2};
        engine->connect(node(), eq(), format);
        engine->connect(eq(), *engine->mainMixer(), format);
        eq().configureWinampBands();
        eq().setBypass(true);
        engine->start();
    }

    AudioCore::PlayerNode& node() { return *engine->playerNode(); }
    AudioCore::EqualizerUnit& eq() { return *engine->equalizerUnit(); }
    AudioCore::MainMixer& mixer() { return *engine->mainMixer(); }
    const std::vector<float>& left() const { return output->capturedLeft(); }
    const std::vector<float>& right() const { return output->capturedRight(); }

    // A stereo buffer whose frame i holds value(i) in both channels.
    static std::shared_ptr<AudioCore::PcmBuffer> buffer(quint32 frames, double rate,
                                                        const std::function<float(quint32)>& value)
    {
        auto made = AudioCore::PcmBuffer::make({rate, 2}, frames);
        for (quint32 frame = 0; frame < frames; ++frame) {
            made->channelData(0)[frame] = value(frame);
            made->channelData(1)[frame] = value(frame);
        }
        made->setFrameLength(frames);
        return made;
    }

    Support::ManualClock clock;
    AudioCore::ManualRenderOutput* output = nullptr;
    std::unique_ptr<AudioCore::AudioEngine> engine;
};

// Root mean square of samples[from, to).
inline double rms(const std::vector<float>& samples, size_t from, size_t to)
{
    double sum = 0;
    for (size_t index = from; index < to; ++index)
        sum += double(samples[index]) * double(samples[index]);
    return std::sqrt(sum / double(to - from));
}

} // namespace AudioCoreTests
