// Which screen a box belongs to. Called on every drag event, so linear in the screens and free
// of allocation. Screens are boxes in desktop space, in the caller's order; that order breaks
// ties.
#pragma once

#include "WindowDocking/Box.h"

#include <span>

namespace WindowDocking {

class ScreenSelection {
public:
    // The screen that overlaps `box` most (both overlap extents > 0; the earlier screen wins
    // equal areas); when none overlaps, the screen at the smallest squared gap (earlier wins
    // ties). With no screens, or none at a finite distance, the fallback.
    static Box nearest(const Box& box, std::span<const Box> screens, const Box& fallback);

    // The screen that overlaps `box` most, as in nearest; the fallback when none overlaps.
    static Box bounds(const Box& box, std::span<const Box> screens, const Box& fallback);
};

} // namespace WindowDocking
