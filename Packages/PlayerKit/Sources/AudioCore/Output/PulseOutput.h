// Plays to a PulseAudio sink through libpulse: a playback stream on a threaded mainloop and
// context of its own, whose write callback (thread "tv-render") renders the blocks. Host times
// come from the stream's smoothed timing information. The sink is the bound device, else the
// server's default. A configuration change is posted when the server moves the stream, the
// stream fails, or the sink changes its sample rate while the stream plays there. While the
// engine is idle (nothing plays) the stream is corked after a quarter of a second, until the
// engine queues its next control operation.
#pragma once

#include "AudioCore/Engine/OutputBackend.h"

#include <QByteArray>
#include <atomic>
#include <memory>

namespace AudioCore {

class PulseConnection;

class PulseOutput : public OutputBackend {
public:
    // `server`: the server address; empty for the default (as libpulse finds it).
    explicit PulseOutput(QByteArray server = {});
    ~PulseOutput() override;

    double deviceSampleRate() const override;
    void start(double sampleRate, RenderSource& source) override;
    void stop() override;
    void wake() override;
    double presentationLatency() const override;
    bool playbackTrailsRendering() const override { return true; }
    std::optional<quint32> boundDevice() const override;
    void bindDevice(quint32 device) override;

    // Times the stream ran dry since this output was made.
    qint64 underrunCount() const { return underruns_.load(); }
    // Times the host-time mapping stepped since this output was made: a provisional mapping at
    // each start, after each underrun and when the stream resumes after idling corked, and the
    // one taken from the stream's timing when it then plays. Between steps, block host times advance by frames ÷ rate (within 0.1 %).
    // Counted on the render thread before the block's render.
    qint64 hostTimeSteps() const { return hostTimeSteps_.load(); }

private:
    struct Stream;
    // Connects, or reconnects after a loss. Throws PulseError.
    PulseConnection& connection();

    QByteArray server_;
    std::optional<quint32> chosenDevice_;
    std::unique_ptr<PulseConnection> connection_;
    std::unique_ptr<Stream> stream_;
    // Published by the stream's render callback, read from any thread (the engine's callback
    // thread asks while the main thread may stop the stream); 0 while stopped.
    std::atomic<double> latencySeconds_{0};
    std::atomic<qint64> underruns_{0};
    std::atomic<qint64> hostTimeSteps_{0};
};

} // namespace AudioCore
