// Geometry and value mappings of the skin-drawn sliders (volume, balance, seek position, the seek
// bar of the main shade strip, the equalizer shade strip's volume and balance bars) and of the
// main window's four toggle buttons. Coordinates are skin pixels of the window that holds the
// control; slider positions are fractions 0...1, volume 0...1 and balance -1...+1 as the player
// keeps them.
#pragma once

#include "Support/AllCases.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>

namespace SkinKit {

struct Sprite;

struct MainSliders {
    struct Slider {
        QPointF origin;     // top-left corner of the track
        QSizeF size;        // the track
        QSizeF thumbSize;
        qreal thumbInsetY;  // how far below origin.y the thumb is drawn
        qreal travel;       // pixels the thumb's left edge moves from fraction 0 to fraction 1

        // The thumb's left edge for a fraction (limited to 0...1), rounded to whole pixels.
        qreal thumbX(double fraction) const;
        // The fraction for a pointer x; the pointer holds the thumb by its middle.
        double fractionForPointerX(qreal x) const;

        friend bool operator==(const Slider&, const Slider&) = default;
    };

    // Which of the three thumb sprites of an equalizer-shade bar is shown.
    enum class ShadeSegment { left, center, right };

    enum class Toggle { shuffle, repeatAll, equalizer, playlist };

    struct ToggleFrame {
        QPointF origin;
        QSizeF size;

        friend bool operator==(const ToggleFrame&, const ToggleFrame&) = default;
    };

    // The volume travel is 51, not the 54 that track less thumb would give.
    static constexpr Slider volume{{107, 57}, {68, 13}, {14, 11}, 1, 51};
    static constexpr Slider balance{{177, 57}, {38, 13}, {14, 11}, 1, 24};
    static constexpr Slider position{{16, 72}, {248, 10}, {29, 10}, 0, 219};
    // In the main window's shade strip.
    static constexpr Slider shadePosition{{226, 4}, {17, 7}, {3, 7}, 0, 14};
    // In the equalizer's shade strip.
    static constexpr Slider eqShadeVolume{{61, 4}, {97, 6}, {3, 7}, 0, 94};
    static constexpr Slider eqShadeBalance{{164, 4}, {43, 6}, {3, 7}, 0, 40};

    // The volume and balance backgrounds are strips of 28 frames, 15 pixels apart, 13 rows shown.
    static constexpr int frameCount = 28;
    static constexpr int frameHeight = 15;
    static constexpr int visibleFrameRows = 13;

    static QString shadePositionThumbName(double fraction);
    static ShadeSegment shadeSegment(double fraction);

    // Background frames 0...27; a value that is not finite gives frame 0.
    static int volumeFrame(float volume);
    static int balanceFrame(float balance);
    // Frame `frame` of a strip starting at the sprite or rectangle; the index is not limited.
    static QRectF frameRect(const Sprite& sprite, qint64 frame);
    static QRectF frameRect(const QRectF& strip, qint64 frame);

    // The middle half of the balance range snaps to the centre.
    static float snappedBalance(float balance);
    static float balanceForFraction(double fraction);
    static double fractionForBalance(float balance);

    static ToggleFrame frame(Toggle toggle);
    // Shuffle and repeat put "SELECTED" before "DEPRESSED", the equalizer and playlist toggles
    // after it, as the sprite table names them.
    static QString spriteName(Toggle toggle, bool selected, bool pressed);
};

} // namespace SkinKit

namespace Support {

template <>
inline constexpr std::array<SkinKit::MainSliders::Toggle, 4> allCases<SkinKit::MainSliders::Toggle>{
    SkinKit::MainSliders::Toggle::shuffle, SkinKit::MainSliders::Toggle::repeatAll,
    SkinKit::MainSliders::Toggle::equalizer, SkinKit::MainSliders::Toggle::playlist};

} // namespace Support
