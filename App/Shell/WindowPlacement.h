// Where an ordinary window (library, skins, settings, welcome, file info, about) opens the first
// time it shows in a run, so that it does not hide the player's skinned windows:
//
//   1. centred on the screen's available area, when that place is clear of every player window;
//   2. else beside the player's group (the rectangle around its windows), on the side with the
//      most room first (right, left, below, above on a tie), lined up with the centred place
//      along the other axis as far as the area allows: the first side where the window fits on
//      the area;
//   3. else, the screen having no room clear of the group, the place on the area that covers the
//      least of the player's windows (the nearest to the centred place among equals).
//
// Clear means `gap` pixels apart, room for a window manager's frame around the new window, whose
// size is not known before it first shows. Pure geometry in Qt's global coordinates.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace Tavlen {

struct WindowPlacement {
    static constexpr int gap = 24;

    // The top-left corner for a window of `size` on `available`, given the frames of the player's
    // shown windows (none: centred).
    static QPoint topLeft(QSize size, const QRect& available, const QList<QRect>& players);
};

} // namespace Tavlen
