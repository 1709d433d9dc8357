/*
 * Implements a test output that renders only when pump is called, on the caller's thread,
 * appending each block's samples and host time to capture buffers that keep growing until
 * clearCapture. start records the rate and source under the pump mutex, and stop clears the source
 * under the same mutex. pump holds that mutex while rendering, so a stop waits for a running pump.
 * Completions are delivered after the mutex is released.
 */
#include "AudioCore/Output/ManualRenderOutput.h"

#include "AudioCore/Engine/AudioEngineError.h"
#include "AudioCore/Engine/AudioTime.h"
#include "AudioCore/Engine/RenderSource.h"
#include "Support/Clock.h"

#include <algorithm>
#include <cmath>

namespace AudioCore {

namespace {

// The longest one block waits for decoded audio before the pump throws renderTimeout.
constexpr std::chrono::seconds decodeWait{5};

} // namespace

ManualRenderOutput::ManualRenderOutput(const Support::Clock& clock, double sampleRate)
    : clock_(clock), deviceRate_(sampleRate)
{
}

void ManualRenderOutput::setSampleRate(double sampleRate)
{
    deviceRate_ = sampleRate;
}

void ManualRenderOutput::setStartFailure(std::optional<QString> cause)
{
    startFailure_ = std::move(cause);
}

void ManualRenderOutput::postConfigurationChange()
{
    // Goes to the running source, or after a stop to the one last started, so a change posted
    // while stopped still reaches it. Before any start it does nothing.
    if (RenderSource* source = source_.load())
        source->outputConfigurationChanged();
    else if (lastSource_)
        lastSource_->outputConfigurationChanged();
}

double ManualRenderOutput::deviceSampleRate() const
{
    return deviceRate_;
}

void ManualRenderOutput::start(double sampleRate, RenderSource& source)
{
    // Throws before touching any state, so a refused start leaves the previous source and rate in
    // place.
    if (startFailure_)
        throw AudioEngineError(AudioEngineError::Kind::outputStart, *startFailure_);
    std::lock_guard lock(pumping_);
    renderRate_ = sampleRate;
    lastSource_ = &source;
    source_ = &source;
}

void ManualRenderOutput::stop()
{
    std::lock_guard lock(pumping_);
    source_ = nullptr;
}

void ManualRenderOutput::pump(qint64 frames)
{
    RenderSource* source = nullptr;
    {
        std::lock_guard lock(pumping_);
        source = source_.load();
        if (!source)
            throw AudioEngineError(AudioEngineError::Kind::notRunning, QStringLiteral("The output is not started."));
        const qint64 start = AudioTime::hostTimeOf(clock_.now());
        qint64 done = 0;
        float left[RenderSource::maxBlockFrames];
        float right[RenderSource::maxBlockFrames];
        while (done < frames) {
            const int block = int(std::min<qint64>(frames - done, RenderSource::maxBlockFrames));
            if (!source->waitUntilRenderable(block, decodeWait))
                throw AudioEngineError(AudioEngineError::Kind::renderTimeout,
                                       QStringLiteral("Decoded audio did not arrive in time."));
            // Derived from the frames already rendered in this pump, using the start rate rather
            // than deviceRate_. At 44100 Hz the second 512-frame block lands llround(512e9 /
            // 44100) = 11609977 ns after the first.
            const qint64 hostTime = start + qint64(std::llround(double(done) * 1e9 / renderRate_));
            source->render(left, right, block, hostTime);
            left_.insert(left_.end(), left, left + block);
            right_.insert(right_.end(), right, right + block);
            blockHostTimes_.push_back(hostTime);
            done += block;
        }
    }
    // Runs after the lock is released, so a callback that calls stop or pump does not block on the
    // non-recursive mutex.
    source->deliverCallbacks();
}

void ManualRenderOutput::clearCapture()
{
    left_.clear();
    right_.clear();
    blockHostTimes_.clear();
}

} // namespace AudioCore
