// What an output backend sees of the engine: the render function and, for manual rendering, the
// steps around it.
#pragma once

#include <QtGlobal>
#include <chrono>

namespace AudioCore {

class RenderSource {
public:
    static constexpr int maxBlockFrames = 512;

    virtual ~RenderSource() = default;

    // The render thread: fills `frames` (1...maxBlockFrames) frames of the two planar channels.
    // hostTime is when the first frame enters the output stream (steady_clock nanoseconds).
    // Never allocates, frees, locks, waits, decodes or logs.
    virtual void render(float* left, float* right, int frames, qint64 hostTime) noexcept = 0;
    // The render thread, right after render(): whether that block was silence because nothing
    // plays. It stays so until a control operation is queued, and the output is then woken
    // (OutputBackend::wake), so an output may pause its stream meanwhile.
    virtual bool isIdle() const noexcept { return false; }

    // Manual rendering, on the pumping thread outside render(): applies pending control
    // operations, then waits (at most `timeout`) until the next `frames` frames need no decoded
    // audio that is not ready yet, and a segment they play to its last decoded frame is known to
    // end there. False on timeout.
    virtual bool waitUntilRenderable(int frames, std::chrono::nanoseconds timeout) = 0;
    // Manual rendering: runs the completion and length handlers that are due, on this thread.
    virtual void deliverCallbacks() = 0;

    // Any thread but the render thread: the output's configuration changed (the stream moved or
    // failed, the sink changed its rate). The engine emits configurationChanged on its thread.
    virtual void outputConfigurationChanged() = 0;
};

} // namespace AudioCore
