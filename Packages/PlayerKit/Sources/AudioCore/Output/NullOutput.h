// An output without a device, for headless runs: a thread ("tv-null-out") renders one block at
// each block's deadline, woken through the injected sleeper; the block's host time is its
// deadline. It knows no rate (so the graph's default applies) and has no latency.
#pragma once

#include "AudioCore/Engine/OutputBackend.h"

#include <memory>

namespace Support {
class Clock;
class Sleeper;
}

namespace AudioCore {

class NullOutput : public OutputBackend {
public:
    static constexpr int blockFrames = 512;

    NullOutput(const Support::Clock& clock, Support::Sleeper& sleeper);
    ~NullOutput() override;

    // Blocks rendered since the last start.
    qint64 renderedBlocks() const;

    double deviceSampleRate() const override { return 0; }
    void start(double sampleRate, RenderSource& source) override;
    void stop() override;
    double presentationLatency() const override { return 0; }

private:
    struct Runner;
    const Support::Clock& clock_;
    Support::Sleeper& sleeper_;
    std::unique_ptr<Runner> runner_;
};

} // namespace AudioCore
