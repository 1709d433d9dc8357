// An output the test drives itself: pump(frames) renders that many frames, in blocks of at most
// 512, on the calling thread, captures them, then delivers the completions that fell due. The
// host time of a pump's first block is the injected clock's now; each later block follows the
// one before by frames / rate, so a test sets device drift by how far it advances the clock.
// Latency is 0; there is no device to bind.
//
// Before each block the pump waits (at most 5 s, then it throws AudioEngineError) until the
// decoded audio the block needs is ready, so the capture never holds starvation silence, and
// until a file segment the block plays to its end is known to end, so its completion is
// delivered by that pump.
#pragma once

#include "AudioCore/Engine/OutputBackend.h"

#include <QString>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

namespace Support {
class Clock;
}

namespace AudioCore {

class ManualRenderOutput : public OutputBackend {
public:
    // A rate of 0 stands for an output that knows no rate.
    explicit ManualRenderOutput(const Support::Clock& clock, double sampleRate = 44100);

    // Takes effect at the next start.
    void setSampleRate(double sampleRate);
    // When set, start() fails with this cause.
    void setStartFailure(std::optional<QString> cause);
    // Posts a configuration change to the engine, as a device change would.
    void postConfigurationChange();

    // Renders and captures `frames` frames. Throws AudioEngineError when the output is not
    // started or decoded audio does not arrive in time.
    void pump(qint64 frames);

    const std::vector<float>& capturedLeft() const { return left_; }
    const std::vector<float>& capturedRight() const { return right_; }
    void clearCapture();
    // The host time of every block pumped so far, in order.
    const std::vector<qint64>& blockHostTimes() const { return blockHostTimes_; }

    // OutputBackend
    double deviceSampleRate() const override;
    void start(double sampleRate, RenderSource& source) override;
    void stop() override;
    double presentationLatency() const override { return 0; }
    bool isManualRendering() const override { return true; }

private:
    const Support::Clock& clock_;
    std::atomic<double> deviceRate_;
    double renderRate_ = 0;
    std::optional<QString> startFailure_;
    std::mutex pumping_; // a pump and a stop never overlap
    std::atomic<RenderSource*> source_{nullptr};
    RenderSource* lastSource_ = nullptr;
    std::vector<float> left_;
    std::vector<float> right_;
    std::vector<qint64> blockHostTimes_;
};

} // namespace AudioCore
