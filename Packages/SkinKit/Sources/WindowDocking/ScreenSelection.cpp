/*
 * Picks a screen for a box from a list in the caller's order. Both entry points first look for the
 * screen with the largest positive overlap area. Only nearest then falls back to the screen at the
 * smallest squared edge gap, before the caller's fallback box.
 */
#include "WindowDocking/ScreenSelection.h"

#include <algorithm>
#include <limits>

namespace WindowDocking {

namespace {

// The screen with the largest positive overlap area, or nullptr.
const Box* largestOverlap(const Box& box, std::span<const Box> screens)
{
    const Box* kept = nullptr;
    double keptArea = 0;
    for (const Box& screen : screens) {
        const double width = std::min(screen.right(), box.right()) - std::max(box.x, screen.x);
        const double height = std::min(screen.bottom(), box.bottom()) - std::max(box.y, screen.y);
        // Touching or separate ranges give a zero or negative extent and are skipped, so keptArea
        // only ever holds a positive area.
        if (!(width > 0 && height > 0))
            continue;
        const double area = width * height;
        // The strict greater-than keeps the earlier screen when areas are equal.
        if (kept == nullptr || area > keptArea) {
            kept = &screen;
            keptArea = area;
        }
    }
    return kept;
}

} // namespace

Box ScreenSelection::nearest(const Box& box, std::span<const Box> screens, const Box& fallback)
{
    if (const Box* overlapping = largestOverlap(box, screens))
        return *overlapping;

    const Box* kept = nullptr;
    double minimum = std::numeric_limits<double>::max();
    for (const Box& screen : screens) {
        // The gap on an axis is zero where the ranges overlap; box right 100 and screen x 130 give
        // gapX 30, and with gapY 40 the distance is 900 + 1600 = 2500.
        const double gapX = std::max({0.0, screen.x - box.right(), box.x - screen.right()});
        const double gapY = std::max({0.0, screen.y - box.bottom(), box.y - screen.bottom()});
        const double distance = gapX * gapX + gapY * gapY;
        if (distance < minimum) {
            kept = &screen;
            minimum = distance;
        }
    }
    return kept != nullptr ? *kept : fallback;
}

Box ScreenSelection::bounds(const Box& box, std::span<const Box> screens, const Box& fallback)
{
    const Box* overlapping = largestOverlap(box, screens);
    return overlapping != nullptr ? *overlapping : fallback;
}

} // namespace WindowDocking
