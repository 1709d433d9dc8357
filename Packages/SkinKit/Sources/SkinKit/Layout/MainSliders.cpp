// Slider and toggle mappings of the main window and the equalizer shade strip.
#include "SkinKit/Layout/MainSliders.h"

#include "SkinKit/NumberLimits.h"
#include "SkinKit/Sprites/Sprite.h"

#include <cmath>

namespace SkinKit {

qreal MainSliders::Slider::thumbX(double fraction) const
{
    // The fraction is limited, scaled by travel and rounded. Volume fraction 0.5 gives 107 +
    // round(25.5) = 107 + 26 = 133.
    return origin.x() + std::round(NumberLimits::limited(fraction, 0, 1) * travel);
}

double MainSliders::Slider::fractionForPointerX(qreal x) const
{
    // !(travel > 0) also rejects a NaN travel, and it avoids dividing by zero.
    if (!(travel > 0))
        return 0;
    // Half the thumb width is taken off so the pointer sits on the thumb's middle. Volume x 140
    // gives (140 − 107 − 7) / 51, about 0.51.
    return NumberLimits::limited((x - origin.x() - thumbSize.width() / 2) / travel, 0, 1);
}

QString MainSliders::shadePositionThumbName(double fraction)
{
    // The limits are inclusive, so exactly 0.33 and 0.66 already use the side sprites.
    if (fraction <= 0.33)
        return QStringLiteral("MAIN_SHADE_POSITION_THUMB_LEFT");
    if (fraction >= 0.66)
        return QStringLiteral("MAIN_SHADE_POSITION_THUMB_RIGHT");
    return QStringLiteral("MAIN_SHADE_POSITION_THUMB");
}

MainSliders::ShadeSegment MainSliders::shadeSegment(double fraction)
{
    // These cut points are quarters, unlike the thirds of shadePositionThumbName. 0.75 already
    // counts as right.
    if (fraction < 0.25)
        return ShadeSegment::left;
    if (fraction < 0.75)
        return ShadeSegment::center;
    return ShadeSegment::right;
}

int MainSliders::volumeFrame(float volume)
{
    if (!std::isfinite(volume))
        return 0;
    // Volume 0.5 gives round(14) − 1 = 13. Volume 0 gives −1 before the result is brought into
    // 0...27.
    const double frame = std::round(double(volume) * frameCount) - 1;
    return int(NumberLimits::truncated(frame, 0, frameCount - 1));
}

int MainSliders::balanceFrame(float balance)
{
    if (!std::isfinite(balance))
        return 0;
    // The sign is dropped, so −0.5 and +0.5 both give floor(13.5) = 13.
    const double frame = std::floor(std::fabs(double(balance)) * (frameCount - 1));
    return int(NumberLimits::truncated(frame, 0, frameCount - 1));
}

QRectF MainSliders::frameRect(const Sprite& sprite, qint64 frame)
{
    return frameRect(sprite.rect(), frame);
}

QRectF MainSliders::frameRect(const QRectF& strip, qint64 frame)
{
    // Frames start 15 pixels apart but only 13 rows are returned, so the 2 rows between frames are
    // never shown. Frame 13 starts 195 pixels down.
    return {strip.x(), strip.y() + qreal(frame) * frameHeight, strip.width(),
            qreal(visibleFrameRows)};
}

float MainSliders::snappedBalance(float balance)
{
    // The test is strict, so −0.25 and +0.25 are kept as they are.
    return std::fabs(balance) < 0.25f ? 0.0f : balance;
}

float MainSliders::balanceForFraction(double fraction)
{
    // Zero, negative and NaN fractions all give full left, −1. A fraction of 0.75 gives 0.5.
    if (!(fraction > 0))
        return -1;
    return float(std::min(fraction, 1.0) * 2 - 1);
}

double MainSliders::fractionForBalance(float balance)
{
    // Balance −1 gives 0, 0 gives 0.5 and +1 gives 1.
    return (NumberLimits::limited(balance, -1, 1) + 1) * 0.5;
}

MainSliders::ToggleFrame MainSliders::frame(Toggle toggle)
{
    switch (toggle) {
    case Toggle::shuffle: return {{164, 89}, {47, 15}};
    case Toggle::repeatAll: return {{210, 89}, {28, 15}};
    case Toggle::equalizer: return {{219, 58}, {23, 12}};
    case Toggle::playlist: return {{242, 58}, {23, 12}};
    }
    // Reached only for a value that is none of the four toggles, and it gives an empty frame.
    return {};
}

QString MainSliders::spriteName(Toggle toggle, bool selected, bool pressed)
{
    QString name;
    bool depressedFirst = false;
    switch (toggle) {
    case Toggle::shuffle: name = QStringLiteral("MAIN_SHUFFLE_BUTTON"); break;
    case Toggle::repeatAll: name = QStringLiteral("MAIN_REPEAT_BUTTON"); break;
    case Toggle::equalizer:
        name = QStringLiteral("MAIN_EQ_BUTTON");
        depressedFirst = true;
        break;
    case Toggle::playlist:
        name = QStringLiteral("MAIN_PLAYLIST_BUTTON");
        depressedFirst = true;
        break;
    }
    // Shuffle gives "MAIN_SHUFFLE_BUTTON_SELECTED_DEPRESSED", while the equalizer toggle gives
    // "MAIN_EQ_BUTTON_DEPRESSED_SELECTED".
    if (selected && pressed)
        return name + (depressedFirst ? QStringLiteral("_DEPRESSED_SELECTED")
                                      : QStringLiteral("_SELECTED_DEPRESSED"));
    if (selected)
        return name + QStringLiteral("_SELECTED");
    if (pressed)
        return name + QStringLiteral("_DEPRESSED");
    return name;
}

} // namespace SkinKit
