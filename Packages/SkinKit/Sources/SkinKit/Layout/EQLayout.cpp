// Equalizer window geometry and value mappings.
#include "SkinKit/Layout/EQLayout.h"

#include "SkinKit/NumberLimits.h"

#include <cmath>

namespace SkinKit {

QPointF EQLayout::bandOrigin(int band)
{
    // Bands are 18 pixels apart from the strip's left edge, so band 3 starts at x 78 + 54 = 132.
    return {bandStrip.x() + bandSpacing * band, bandStrip.y()};
}

int EQLayout::bandIndexAtX(qreal x)
{
    // x 100 gives (100 - 78) / 18 = 1.22, so band 1. x 92, just past band 0's 14-pixel slider,
    // gives 0.78, still band 0.
    const double quotient = (x - bandStrip.x()) / bandSpacing;
    // A NaN or infinite x gives band 0.
    if (!std::isfinite(quotient))
        return 0;
    return int(NumberLimits::truncated(std::floor(quotient), 0, bandCount - 1));
}

double EQLayout::valueForGain(float gain)
{
    // A gain of 6 dB gives (6 + 12) / 24 × 100 = 75.
    return NumberLimits::limited((double(gain) + 12) / 24 * 100, 0, 100);
}

float EQLayout::gainForValue(double value)
{
    // This is the inverse of valueForGain: 75 gives 0.75 × 24 − 12 = 6 dB.
    return float(NumberLimits::limited(value, 0, 100) / 100 * 24 - 12);
}

double EQLayout::snapped(double value)
{
    // The test is strict, so 53 snaps to 50 but 55 stays 55.
    return std::fabs(value - midValue) < snapDistance ? midValue : value;
}

int EQLayout::frameForValue(double value)
{
    if (!std::isfinite(value) || value <= 0)
        return 0;
    // The value is scaled to 0...27 and rounded. 50 gives 13.5, which std::round takes away from
    // zero to 14. Values at or below 0 give 0 before any scaling.
    return int(NumberLimits::truncated(std::round(std::min(value, 100.0) / 100 * (frameCount - 1)),
                                       0, frameCount - 1));
}

QRectF EQLayout::bandFrameRect(const QRectF& background, int frame)
{
    // Frame 20 is column 6 and row 1, so it sits 90 pixels right and 65 pixels down from the
    // background's origin.
    const int column = frame % 14;
    const int row = frame / 14;
    return {background.x() + column * 15.0, background.y() + row * 65.0, bandSize.width(),
            bandSize.height()};
}

qreal EQLayout::thumbYForValue(double value)
{
    // Value 100 gives 0, value 0 gives 51, and value 50 gives floor(25.5) = 25.
    return std::floor((1 - NumberLimits::limited(value, 0, 100) / 100) * thumbTravel);
}

double EQLayout::valueForPointerY(qreal y)
{
    // The thumb's half height of 5.5 is taken off first. y 5.5 gives t = 0, which is value 100,
    // and y 56.5 gives t = 1, which is value 0.
    const double t = (y - thumbSize.height() / 2) / thumbTravel;
    return (1 - NumberLimits::limited(t, 0, 1)) * 100;
}

} // namespace SkinKit
