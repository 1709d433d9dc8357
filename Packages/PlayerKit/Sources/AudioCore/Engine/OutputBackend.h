// The seam below the engine: where rendered blocks go. PulseOutput plays to a PulseAudio sink,
// NullOutput consumes blocks on a clock, ManualRenderOutput lets tests pump blocks themselves.
#pragma once

#include <QtGlobal>
#include <optional>

namespace AudioCore {

class RenderSource;

class OutputBackend {
public:
    virtual ~OutputBackend() = default;

    // The rate of the hardware side; 0 when none is known.
    virtual double deviceSampleRate() const = 0;
    // Starts calling source.render() at the given rate, stereo. Throws AudioEngineError.
    virtual void start(double sampleRate, RenderSource& source) = 0;
    // When it returns, render() is not running and will not be called again.
    virtual void stop() = 0;
    // Any thread but the render thread, with the engine's control lock held: a control operation
    // was queued for the render side. An output that paused its stream while the source was idle
    // resumes it, so the operation is applied at the next block.
    virtual void wake() {}
    // Seconds from a block's host time to the sink (see OutputNode).
    virtual double presentationLatency() const = 0;

    // The test thread renders through pump() (completions are delivered there too).
    virtual bool isManualRendering() const { return false; }
    // Whether played-back completions wait for the rendered frames to pass the latency by the
    // real clock (a real device); otherwise they fire when the frames are consumed.
    virtual bool playbackTrailsRendering() const { return false; }

    // The device (sink) the output plays to or will play to; absent when unknown.
    virtual std::optional<quint32> boundDevice() const { return std::nullopt; }
    // Makes the output play to the device. Throws AudioCoreError (outputDevice).
    virtual void bindDevice(quint32 device) { Q_UNUSED(device); }
};

} // namespace AudioCore
