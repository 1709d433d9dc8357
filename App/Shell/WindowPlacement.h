// Where the welcome window opens: centred on the primary screen's available area, unless the
// player's windows (centred there too at a first launch) lie under that place; then beside them,
// right, left, below or above (the first of these that fits on the area), so neither window
// hides the other's controls. Where none fits, centred. Pure geometry in Qt's global coordinates.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace Tavlen {

struct WelcomePlacement {
    // Space kept between the welcome window and the player's windows, for a window manager's
    // frame around the welcome window.
    static constexpr int gap = 24;

    // The top-left corner for a window of `size` on `available`, clear of `occupied` (empty when
    // no player window is shown).
    static QPoint topLeft(QSize size, const QRect& available, const QRect& occupied);
};

} // namespace Tavlen
