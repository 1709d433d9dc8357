/*
 * Runs the visualizer. Once start() arms it, applyState follows the source's state and switches
 * the ticker on or off. Each tick turns the time since the last tick into a bounded number of 60
 * Hz bar steps fed by the source's newest spectrum, then renders. The setters only store colours,
 * shade and scale; applyLayout() rebuilds the renderer and the bars' geometry from them. setImage
 * emits imageChanged only when the published image really differs.
 */
#include "Visualizer/VisualizerModel.h"

#include "Visualizer/FrameTicker.h"
#include "Visualizer/VisualizerLog.h"
#include "Visualizer/VisualizerSource.h"

#include "Support/Defaults.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace Tavlen {

namespace {

// The settings key under which setMode stores the mode as its enum value.
const QString visualizerModeKey = QStringLiteral("visualizerMode");

VisualizerModel::Mode storedVisualizerMode(const Support::Defaults& defaults)
{
    const std::optional<qint64> stored = defaults.integerValue(visualizerModeKey).value();
    // Only 1 and 2 map to other modes; an absent value or any other number gives spectrum.
    if (stored == 1)
        return VisualizerModel::Mode::oscilloscope;
    if (stored == 2)
        return VisualizerModel::Mode::off;
    return VisualizerModel::Mode::spectrum;
}

// The 37 columns of the small shade: levels 0 and 1, 2 and 3, … 72 and 73 averaged.
QList<float> shadeLevels(const QList<float>& levels)
{
    // Columns past the end of the input read as 0, so a short spectrum still yields 37 columns.
    const auto level = [&](qsizetype i) { return i < levels.size() ? levels[i] : 0.0f; };
    QList<float> reduced(37);
    for (qsizetype i = 0; i < reduced.size(); ++i)
        reduced[i] = (level(2 * i) + level(2 * i + 1)) / 2;
    return reduced;
}

} // namespace

VisualizerModel::VisualizerModel(VisualizerSource& source, QList<SkinKit::RGBColor> colors,
                                 Support::Defaults& defaults, std::unique_ptr<FrameTicker> ticker,
                                 QObject* parent)
    : QObject(parent), source_(source), defaults_(defaults), ticker_(std::move(ticker)),
      mode_(storedVisualizerMode(defaults)), colors_(std::move(colors)),
      renderer_(colors_, SkinKit::VisLayout::main())
{
    // The handler is installed here, before any start(), as FrameTicker requires.
    ticker_->setHandler([this](double now, double nominal) { tick(now, nominal); });
}

VisualizerModel::~VisualizerModel()
{
    // Stopping here means no further tick calls the handler, which captures this.
    ticker_->stop();
}

VisualizerModel::Mode VisualizerModel::nextMode(Mode mode)
{
    switch (mode) {
    case Mode::spectrum:
        return Mode::oscilloscope;
    case Mode::oscilloscope:
        return Mode::off;
    case Mode::off:
        break;
    }
    return Mode::spectrum;
}

bool VisualizerModel::isTicking() const
{
    return ticker_->isRunning();
}

bool VisualizerModel::isPaused() const
{
    return source_.state() == AudioCore::PlaybackState::paused;
}

void VisualizerModel::setMode(Mode mode)
{
    if (mode != mode_) {
        mode_ = mode;
        Q_EMIT modeChanged();
    }
    // This write happens even when the mode is unchanged.
    defaults_.set(visualizerModeKey, qint64(mode));
    if (mode == Mode::spectrum)
        source_.resetCursor();
    // A paused player gets no ticks, so the frozen frame is redrawn at once; while playing, the
    // next tick draws any mode other than off.
    if (isPaused())
        render();
    else if (mode == Mode::off)
        setImage(QImage());
}

void VisualizerModel::setColors(const QList<SkinKit::RGBColor>& colors)
{
    colors_ = colors;
}

void VisualizerModel::setShaded(bool shaded)
{
    isShaded_ = shaded;
}

void VisualizerModel::setScale(double scale)
{
    scale_ = scale;
}

void VisualizerModel::applyLayout()
{
    // Dense means the shade at double size, for example scale 2. Scale 1 shaded gives shade(1) and
    // 37 columns.
    const bool dense = isShaded_ && scale_ >= 2;
    const SkinKit::VisLayout layout = !isShaded_ ? SkinKit::VisLayout::main()
                                                 : SkinKit::VisLayout::shade(dense ? 2 : 1);
    // The renderer is rebuilt here, so colours from setColors take effect only now.
    renderer_ = SkinKit::VisRenderer(colors_, layout);
    const int pointScale = dense ? 2 : 1;
    if (pointScale != pointScale_) {
        pointScale_ = pointScale;
        Q_EMIT pointScaleChanged();
    }
    bars_.maxHeight = layout.maxHeight();
    bars_.smallVis = isShaded_;
    // The main layout at scale 1 gets a push-down of 2. Scale 2 or the shade gets 0.
    bars_.pushDown = (!isShaded_ && scale_ < 2) ? 2 : 0;
    if (isPaused())
        render();
    else
        setImage(QImage());
}

void VisualizerModel::start()
{
    // This guard keeps the stateChanged connection from being made twice.
    if (running_)
        return;
    running_ = true;
    if (!QGuiApplication::primaryScreen())
        qCCritical(lcVisualizer) << "no main screen; the visualizer falls back to a 60 Hz timer";
    connect(&source_, &VisualizerSource::stateChanged, this, &VisualizerModel::applyState);
    applyState();
}

void VisualizerModel::applyState()
{
    switch (source_.state()) {
    case AudioCore::PlaybackState::loading:
    case AudioCore::PlaybackState::playing:
        setTicking(true);
        break;
    case AudioCore::PlaybackState::paused:
        setTicking(false);
        break;
    case AudioCore::PlaybackState::stopped: {
        setTicking(false);
        AudioCore::VisBars fresh;
        // Only the geometry survives a stop; heights and peaks start again from a default VisBars.
        fresh.maxHeight = bars_.maxHeight;
        fresh.smallVis = bars_.smallVis;
        fresh.pushDown = bars_.pushDown;
        bars_ = fresh;
        accumulator_ = 0;
        // With -1 here, the next frame (with any other sampleCount) counts as fresh.
        lastSampleCount_ = -1;
        setImage(QImage());
        break;
    }
    }
}

void VisualizerModel::setTicking(bool on)
{
    // The cursor is reset only on a real start or stop transition.
    if (ticker_->isRunning() != on) {
        source_.resetCursor();
        if (on)
            ticker_->start();
        else
            ticker_->stop();
    }
    // Always cleared, so the next tick measures dt as the nominal duration instead of a gap that
    // spans the pause.
    lastTickTime_.reset();
}

void VisualizerModel::tick(double now, double nominal)
{
    // The first tick after starting gets dt = 1/60; later ticks get now − previous tick, for
    // example 0.034.
    const double dt = lastTickTime_ ? now - *lastTickTime_ : nominal;
    lastTickTime_ = now;
    // The time is recorded before the off check, so leaving off does not produce one huge dt.
    if (mode_ == Mode::off)
        return;
    // A clock step backwards gives a negative dt, which is treated as 0.
    tick(dt > 0 ? dt : 0.0);
}

void VisualizerModel::tick(double dt)
{
    const std::optional<AudioCore::VisFrame> frame = source_.frame(dt);
    bool fresh = false;
    if (frame) {
        // A repeated sampleCount means the analyzer has nothing new, so the spectrum is not fed
        // again.
        fresh = frame->sampleCount != lastSampleCount_;
        lastSampleCount_ = frame->sampleCount;
        // The scope is kept even from stale frames, so the oscilloscope and paused redraws have a
        // trace.
        lastScope_ = frame->scope;
    }

    double acc = std::min(dt, maxTickSeconds) + accumulator_;
    // Ticks 0.05 s apart are due 3 steps, not 2.9999…: times that are differences of doubles
    // miss whole steps by rounding error, so a step counts as due that close below it.
    const int due = int(std::floor(acc * 60 + 1e-9));
    // Worked example: dt 0.2 is capped to 0.1, so acc = 0.1. Six steps are due, four are taken,
    // and acc becomes 0.1 − 4/60 ≈ 0.033.
    const int steps = std::min(due, maxStepsPerTick);
    acc = std::max(acc - steps / 60.0, 0.0);
    // Since 0.033 exceeds 1/60, the backlog is dropped rather than carried; an acc under one step
    // carries to the next tick.
    if (acc > stepSeconds)
        acc = 0;
    accumulator_ = acc;

    // Without a fresh frame, the bars step on zeros and fall.
    QList<float> levels = fresh ? frame->spectrum : QList<float>(AudioCore::VisFrame::columnCount, 0.0f);
    // Only the main layout and the dense shade take the full column count; the single-density
    // shade takes the 37 averaged columns.
    if (!layout().isMain() && !layout().isDenseShade())
        levels = shadeLevels(levels);
    for (int i = 0; i < steps; ++i)
        bars_.step(levels);
    render();
}

void VisualizerModel::render()
{
    switch (mode_) {
    case Mode::off:
        setImage(QImage());
        return;
    case Mode::spectrum:
        renderer_.clear();
        renderer_.drawBars(bars_.heights, bars_.peaks, bars_.pushDown);
        break;
    case Mode::oscilloscope:
        renderer_.clear();
        renderer_.drawOscilloscope(lastScope_, bars_.pushDown);
        break;
    }
    // Both drawing modes reach this line; off has already returned with a null image.
    setImage(renderer_.makeImage());
}

void VisualizerModel::setImage(QImage image)
{
    // Both null, or equal in content, means no change, so no signal is emitted.
    if (image.isNull() && image_.isNull())
        return;
    if (!image.isNull() && !image_.isNull() && image == image_)
        return;
    image_ = std::move(image);
    Q_EMIT imageChanged();
}

} // namespace Tavlen
