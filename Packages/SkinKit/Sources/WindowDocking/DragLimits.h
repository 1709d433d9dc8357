// What a window drag may not leave: the area the moving group snaps into, the screens, the
// primary screen and the height of each kind's title strip. All boxes are in desktop space.
#pragma once

#include "WindowDocking/Box.h"
#include "WindowDocking/WindowKindMap.h"

#include <vector>

namespace WindowDocking {

struct DragLimits {
    // bounds is the bounding box of the screens when there are two or more, the one screen when
    // there is one, and `primary` when there are none.
    DragLimits(std::vector<Box> screens, const Box& primary, WindowKindMap<double> titleBarHeights);

    Box bounds;
    std::vector<Box> screens;
    Box primary;
    WindowKindMap<double> titleBarHeights;
};

} // namespace WindowDocking
