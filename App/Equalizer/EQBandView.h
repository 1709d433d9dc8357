// One vertical slider face of the equalizer (a band or the preamp), 14 x 63 skin pixels at its
// origin: the background frame of its level ("EQ_SLIDER_BACKGROUND" through
// Skin::bandFrameImage, nothing when the sheet has no such frame) and the thumb
// ("EQ_SLIDER_THUMB_SELECTED" while held, else "EQ_SLIDER_THUMB"), 11 x 11 at (thumbInsetX,
// EQLayout::thumbYForValue). Levels are 0…100 (50 is 0 dB); EQLayout's functions hold the rules
// for values out of range or not finite. It draws only: the strip or the preamp view above it
// takes the drag.
#pragma once

#include "SkinWidgets/SkinWidget.h"

#include <QImage>

#include <optional>

namespace Tavlen {

class EQBandView : public SkinWidget {
    Q_OBJECT

public:
    // `origin`: the slider's top-left corner in window skin pixels.
    EQBandView(const SkinKit::Skin& skin, QPointF origin, double value, bool isHeld, double scale,
               QWidget* parent);

    double value() const { return value_; }
    bool isHeld() const { return held_; }
    // Each repaints only on a change.
    void setValue(double value);
    void setHeld(bool held);

protected:
    void paintEvent(QPaintEvent* event) override;
    void skinChanged() override;

private:
    const QImage& background();

    double value_;
    bool held_;
    std::optional<int> cachedFrame_;
    QImage cachedBackground_;
};

} // namespace Tavlen
