// Fixed geometry of the main window's shade strip (275 x 14 skin pixels): title buttons, the mini
// time, the small visualizer, the six transport hit areas and the rectangles that must not start
// a window drag.
#pragma once

#include "SkinKit/Layout/MainWindowLayout.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <array>

namespace SkinKit {

struct MainShadeLayout {
    // The same six buttons as the full main window's.
    using Transport = MainWindowLayout::Transport;

    static constexpr QSizeF size{275, 14};
    // Options, minimize, shade and close, where the full main window has them.
    static constexpr std::array<QRectF, 4> buttonRects{
        QRectF{6, 3, 9, 9}, QRectF{244, 3, 9, 9}, QRectF{254, 3, 9, 9}, QRectF{264, 3, 9, 9}};
    // Top-left corner and width of the mini time image, and the x of its five characters inside
    // it: sign, minutes tens, minutes ones, seconds tens, seconds ones.
    static constexpr QPointF miniTimeOrigin{127, 4};
    static constexpr int miniTimeImageWidth = 30;
    static constexpr std::array<int, 5> miniTimeCellX{1, 7, 12, 20, 25};
    static constexpr QRectF miniTimeHitArea{127, 4, 30, 6};
    static constexpr QRectF visualizerFrame{79, 5, 76, 5};

    // Hit areas over the shade background; the six touch each other from x 169 to x 225.
    static QRectF frame(Transport button);

    // The 13 rectangles of the strip that must not start a window drag: the four buttons, the
    // mini time, the visualizer, the six transports in case order and the seek bar's track.
    static QList<QRectF> dragExclusions();
};

} // namespace SkinKit
