// Fixed geometry of the classic main window, in skin pixels: origin at the window's top-left,
// y downward, rectangles as (x, y, width, height) with exclusive right and bottom edges. Values are
// multiplied by the window's integer scale only where they are drawn or hit-tested.
#pragma once

#include "Support/AllCases.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>

namespace SkinKit {

struct MainWindowLayout {
    enum class TitleButton { options, minimize, shade, close };
    enum class ClutterButton { mainMenu, alwaysOnTop, fileInfo, doubleSize, visualizer };
    // The six transport buttons (the shade strip has the same six, see MainShadeLayout).
    enum class Transport { previous, play, pause, stop, next, eject };

    static constexpr QSizeF size{275, 116};
    static constexpr QSizeF shadeSize{275, 14};
    static constexpr QRectF titleBar{0, 0, 275, 14};
    static constexpr QRectF clutterBar{10, 22, 8, 43};
    // The narrow working lamp left of the play-state icon.
    static constexpr QRectF workIndicator{24, 28, 3, 9};
    // Top-left corner of the play-state icon.
    static constexpr QPointF playIndicator{26, 28};
    static constexpr QRectF timeHitArea{39, 26, 59, 13};
    // Left edges of the time digits: minutes tens, minutes ones, seconds tens, seconds ones.
    static constexpr std::array<qreal, 4> digitXs{48, 60, 78, 90};
    static constexpr qreal digitY = 26;
    static constexpr QRectF visualizer{24, 43, 76, 16};
    // One 6-pixel line of the scrolling title, and the taller area over it that takes the pointer.
    static constexpr QRectF marquee{111, 27, 154, 6};
    static constexpr QRectF marqueeHitArea{111, 24, 154, 12};
    // Top-left corners of the bitrate and sample-rate texts and of the mono and stereo lamps.
    static constexpr QPointF kbps{111, 43};
    static constexpr QPointF khz{156, 43};
    static constexpr QPointF mono{212, 41};
    static constexpr QPointF stereo{239, 41};

    static QRectF rect(TitleButton button);
    // The five clutter-bar buttons tile the bar from y 25 to y 62.
    static QRectF rect(ClutterButton button);
    static QRectF rect(Transport button);

    // The sprite table holds only the selected form of each clutter-bar letter.
    static QString spriteName(ClutterButton button);
    static QString spriteName(Transport button, bool pressed);
};

} // namespace SkinKit

namespace Support {

template <>
inline constexpr std::array<SkinKit::MainWindowLayout::TitleButton, 4>
    allCases<SkinKit::MainWindowLayout::TitleButton>{
        SkinKit::MainWindowLayout::TitleButton::options, SkinKit::MainWindowLayout::TitleButton::minimize,
        SkinKit::MainWindowLayout::TitleButton::shade, SkinKit::MainWindowLayout::TitleButton::close};

template <>
inline constexpr std::array<SkinKit::MainWindowLayout::ClutterButton, 5>
    allCases<SkinKit::MainWindowLayout::ClutterButton>{
        SkinKit::MainWindowLayout::ClutterButton::mainMenu, SkinKit::MainWindowLayout::ClutterButton::alwaysOnTop,
        SkinKit::MainWindowLayout::ClutterButton::fileInfo, SkinKit::MainWindowLayout::ClutterButton::doubleSize,
        SkinKit::MainWindowLayout::ClutterButton::visualizer};

template <>
inline constexpr std::array<SkinKit::MainWindowLayout::Transport, 6> allCases<SkinKit::MainWindowLayout::Transport>{
    SkinKit::MainWindowLayout::Transport::previous, SkinKit::MainWindowLayout::Transport::play,
    SkinKit::MainWindowLayout::Transport::pause,    SkinKit::MainWindowLayout::Transport::stop,
    SkinKit::MainWindowLayout::Transport::next,     SkinKit::MainWindowLayout::Transport::eject};

} // namespace Support
