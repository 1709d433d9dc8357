// The classic visualizer: pulls analysis frames from the player (through VisualizerSource),
// advances the falling-bar model at 60 steps a second, renders the 76 x 16 (or shade) bitmap and
// publishes it as `image`. One instance, owned by the player model for the life of the process;
// main thread only.
//
// Ticking: the FrameTicker runs only while the player is loading or playing. Each tick
//   dt = now − previous tick (the nominal frame duration on the first tick after (re)starting);
//   mode off: nothing more; else one frame from the source for dt, and
//   step budget: acc = min(dt, 0.1) + carried; n = min(⌊acc × 60⌋, 4) steps; acc −= n / 60;
//   acc > 1/60 still (more than four were due) drops to 0.
// A frame with a new sampleCount feeds its spectrum; otherwise the bars step with zeros and fall.
// The shade at pixel density 1 has 37 columns: pairs of levels 0…73 averaged.
//
// Player states (applyState, on every stateChanged once started):
//   loading, playing → ticking
//   paused           → not ticking; the image stays (redrawn once on a mode or layout change)
//   stopped          → not ticking; fresh bars (keeping height, shade flag, push-down), no
//                      carried time, no last frame, no image
// The source's cursor is reset whenever the ticker starts or stops, and when spectrum is chosen.
//
// What the player model sets: setColors, setShaded and setScale set, applyLayout() then applies
// (layout main, shade(1) or shade(2); bars' height and push-down; point scale); start() once.
// Persistence: "visualizerMode" (0 spectrum, 1 oscilloscope, 2 off; anything else reads as
// spectrum).
#pragma once

#include "AudioCore/Analyzer/VisBars.h"
#include "SkinKit/Parsers/RGBColor.h"
#include "SkinKit/Vis/VisRenderer.h"

#include <QImage>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

namespace Support {
class Defaults;
}

namespace Tavlen {

class FrameTicker;
class VisualizerSource;

class VisualizerModel : public QObject {
    Q_OBJECT

public:
    enum class Mode { spectrum = 0, oscilloscope = 1, off = 2 };
    static constexpr double maxTickSeconds = 0.1;
    static constexpr int maxStepsPerTick = 4;
    static constexpr double stepSeconds = 1.0 / 60;

    // The source and the defaults must outlive the model.
    VisualizerModel(VisualizerSource& source, QList<SkinKit::RGBColor> colors,
                    Support::Defaults& defaults, std::unique_ptr<FrameTicker> ticker,
                    QObject* parent = nullptr);
    ~VisualizerModel() override;

    Mode mode() const { return mode_; }
    // Null while off or stopped.
    const QImage& image() const { return image_; }
    // Bitmap pixels per skin pixel: 2 only for the shade at double size.
    int pointScale() const { return pointScale_; }

    // Sets the mode (notifying on a change), writes it under "visualizerMode", resets the cursor
    // for spectrum; while paused the frozen frame is redrawn in the new mode, else off clears the
    // image at once and the next tick draws the other modes.
    void setMode(Mode mode);
    // The next mode in declaration order, wrapping.
    static Mode nextMode(Mode mode);

    // What the player model keeps current; each setter is followed by applyLayout() from the
    // caller. The skin's 24 colours; the main window's shade mode, which moves the visualizer into
    // the shade bar; screen pixels per skin pixel (1 at normal size, 2 at double size).
    void setColors(const QList<SkinKit::RGBColor>& colors);
    void setShaded(bool shaded);
    void setScale(double scale);
    // Lays the visualizer out again after the setters above.
    void applyLayout();
    // Once; later calls do nothing. Arms the state observation and applies the current state.
    void start();

    // The colours the next layout draws with.
    const QList<SkinKit::RGBColor>& colors() const { return colors_; }

    const AudioCore::VisBars& bars() const { return bars_; }
    const SkinKit::VisLayout& layout() const { return renderer_.layout(); }
    bool isTicking() const;

Q_SIGNALS:
    void modeChanged();
    void imageChanged();
    void pointScaleChanged();

private:
    void render();
    void setImage(QImage image);
    bool isPaused() const;
    void applyState();
    void setTicking(bool on);
    void tick(double now, double nominal);
    void tick(double dt);

    VisualizerSource& source_;
    Support::Defaults& defaults_;
    std::unique_ptr<FrameTicker> ticker_;
    Mode mode_;
    QImage image_;
    int pointScale_ = 1;
    QList<SkinKit::RGBColor> colors_;
    SkinKit::VisRenderer renderer_;
    AudioCore::VisBars bars_;
    bool isShaded_ = false;
    double scale_ = 2;
    double accumulator_ = 0;
    qint64 lastSampleCount_ = -1;
    QList<float> lastScope_;
    bool running_ = false;
    std::optional<double> lastTickTime_;
};

} // namespace Tavlen
