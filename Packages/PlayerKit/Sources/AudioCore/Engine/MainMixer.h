// The engine's main mixer: the output volume, applied after the equalizer, and the tap point
// (bus 0, the mixer's output after volume) that the analyser listens on.
//
// Threads: any thread. The tap block runs on the render thread with each rendered block,
// deinterleaved, whatever its length.
#pragma once

#include "AudioCore/Analyzer/TapPoint.h"

#include <memory>

namespace AudioCore {

class EngineCore;

class MainMixer : public TapPoint {
public:
    explicit MainMixer(std::shared_ptr<EngineCore> core);
    ~MainMixer() override;
    MainMixer(const MainMixer&) = delete;
    MainMixer& operator=(const MainMixer&) = delete;

    // A linear factor 0...1; out of range clamps, a non-finite value is ignored.
    float outputVolume() const;
    void setOutputVolume(float volume);

    // TapPoint. Only bus 0 exists; other buses are ignored. removeTap waits until the render
    // thread has let go of the block (at once in manual rendering, between pumps).
    void installTap(int bus, int bufferFrames, Block block) override;
    void removeTap(int bus) override;
    bool isAttachedToEngine() const override;

private:
    std::shared_ptr<EngineCore> core_;
};

} // namespace AudioCore
