// Fixed geometry of the classic equalizer window in skin pixels, and the mappings between a gain
// (dB, -12...+12), a slider value (0...100, 50 is 0 dB), a thumb position and a background frame.
// The shade strip's volume and balance bars are in MainSliders.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>

namespace SkinKit {

struct EQLayout {
    static constexpr QSizeF windowSize{275, 116};
    static constexpr QSizeF shadeSize{275, 14};
    static constexpr qreal titleBarHeight = 14;
    static constexpr QRectF shadeButton{254, 3, 9, 9};
    static constexpr QRectF closeButton{264, 3, 9, 9};
    static constexpr std::array<QRectF, 2> titleButtonRects{shadeButton, closeButton};
    static constexpr QRectF onButton{14, 18, 26, 12};
    static constexpr QRectF autoButton{40, 18, 32, 12};
    static constexpr QRectF presetsButton{217, 18, 44, 12};
    // Where the 113 x 19 curve image goes.
    static constexpr QRectF graph{86, 17, 113, 19};
    // The +12, 0 and -12 dB labels of the skin's background, left of the bands.
    static constexpr QRectF plus12{45, 36, 22, 8};
    static constexpr QRectF zero{45, 64, 22, 8};
    static constexpr QRectF minus12{45, 95, 22, 8};
    static constexpr QPointF preampOrigin{21, 38};
    static constexpr QRectF bandStrip{78, 38, 176, 63};
    static constexpr int bandCount = 10;
    static constexpr qreal bandSpacing = 18;
    // Every slider, the preamp's included.
    static constexpr QSizeF bandSize{14, 63};
    static constexpr qreal sliderHeight = 62;
    static constexpr QSizeF thumbSize{11, 11};
    static constexpr qreal thumbInsetX = 1;
    // The thumb's top moves from 0 (value 100) to 51 (value 0).
    static constexpr qreal thumbTravel = 51;
    static constexpr double midValue = 50;
    static constexpr double snapDistance = 5;
    static constexpr int frameCount = 28;

    static QPointF bandOrigin(int band);
    // The band under x: a gap between sliders belongs to the band on its left; left of the strip
    // is band 0, right of it band 9.
    static int bandIndexAtX(qreal x);

    static double valueForGain(float gain);
    static float gainForValue(double value);
    // Values within 5 of the middle become exactly the middle.
    static double snapped(double value);
    // Background frame 0...27; a value that is not finite gives frame 0.
    static int frameForValue(double value);
    // Frame n of the slider background: 28 frames in two rows of 14, 15 pixels across and
    // 65 pixels down.
    static QRectF bandFrameRect(const QRectF& background, int frame);
    // The thumb's top, measured from the slider's top.
    static qreal thumbYForValue(double value);
    // The value for a pointer y measured from the slider's top; the pointer holds the thumb by
    // its middle.
    static double valueForPointerY(qreal y);
};

} // namespace SkinKit
