/*
 * Implements both sides of the tap. install hands the engine a block that captures only the shared
 * sink, so the audio thread never touches this object. frame asks the cursor for a window end,
 * copies that window out of the ring and runs the analyser on it. Because remove returns at once
 * when nothing is installed, install and the destructor can call it unconditionally.
 */
#include "AudioCore/Analyzer/AnalyzerTap.h"

#include "AudioCore/Analyzer/SpectrumAnalyzer.h"
#include "AudioCore/Analyzer/TapPoint.h"
#include "AudioCore/Analyzer/TapSink.h"

namespace AudioCore {

namespace {

// 76 × 8 = 608, so the scope spans the last 608 samples of each window; the analyser needs an
// fftSize of at least 608 for this.
constexpr int scopeStride = 8;
// Column levels at -60 dB or below read 0.
constexpr float floorDB = -60;

} // namespace

AnalyzerTap::AnalyzerTap(int fftSize, qsizetype ringCapacity)
    : fftSize_(fftSize),
      sink_(std::make_shared<TapSink>(ringCapacity)),
      window_(size_t(fftSize), 0.0f),
      spectrumOut_(VisFrame::columnCount, 0.0f),
      scopeOut_(VisFrame::scopeLength, 0.0f),
      cursor_(fftSize, sink_->ring().capacity() - sink_->ring().capacity() / 4)
{
}

AnalyzerTap::~AnalyzerTap()
{
    remove();
}

const VisSampleRing& AnalyzerTap::ring() const
{
    return sink_->ring();
}

const SpectrumColumnMap* AnalyzerTap::columnMap() const
{
    return analyzer_ ? &analyzer_->columnMap() : nullptr;
}

void AnalyzerTap::install(const std::shared_ptr<TapPoint>& point, int bus, double sampleRate)
{
    remove();
    prepare(sampleRate);
    point_ = point;
    bus_ = bus;
    // The block copies the shared_ptr, so the sink and its ring stay alive while the engine holds
    // the block, even after this tap is gone.
    point->installTap(bus, tapBufferFrames,
                      [sink = sink_](const float* const* channels, int channelCount, qint64 frameCount) {
                          sink->handle(channels, channelCount, frameCount);
                      });
    isInstalled_ = true;
}

void AnalyzerTap::remove()
{
    if (!isInstalled_)
        return;
    // A point that has expired or left its engine gets no removeTap call, but the local state is
    // still cleared below.
    if (const std::shared_ptr<TapPoint> point = point_.lock(); point && point->isAttachedToEngine())
        point->removeTap(bus_);
    point_.reset();
    isInstalled_ = false;
}

void AnalyzerTap::prepare(double sampleRate)
{
    // An analyser is built only for a positive rate that differs from the current one, or when
    // none exists yet.
    if (sampleRate > 0 && !(analyzer_ && sampleRate == sampleRate_)) {
        analyzer_ = std::make_unique<SpectrumAnalyzer>(fftSize_, sampleRate, VisFrame::columnCount,
                                                       VisFrame::scopeLength, scopeStride, floorDB);
        sampleRate_ = sampleRate;
    }
    resetCursor();
}

std::optional<VisFrame> AnalyzerTap::frame(double elapsed)
{
    if (!analyzer_)
        return std::nullopt;
    const std::optional<qint64> end = cursor_.next(ring().writeCount(), elapsed, sampleRate_);
    // When no end is due and nothing is cached yet, this returns nullopt.
    if (!end || (cachedEnd_ == end && cached_))
        return cached_;
    if (!ring().copy(fftSize_, *end, window_.data()))
        return cached_;
    analyzer_->analyze(window_.data(), spectrumOut_.data(), scopeOut_.data());
    // The levels are copied into fresh lists because window_, spectrumOut_ and scopeOut_ are
    // reused on the next analysis.
    cached_ = VisFrame{QList<float>(spectrumOut_.begin(), spectrumOut_.end()),
                       QList<float>(scopeOut_.begin(), scopeOut_.end()), *end};
    cachedEnd_ = end;
    return cached_;
}

void AnalyzerTap::resetCursor()
{
    cursor_.reset();
    // Clearing the cached end forces a new analysis even if the restarted cursor returns the same
    // end again.
    cachedEnd_.reset();
}

} // namespace AudioCore
