// A rectangle in desktop space: x as in the platform's screen coordinates, y measured downwards
// from the top edge of the primary screen, so `y` is the top edge and `bottom` lies below it.
// Window and screen boxes have positive width and height; the docking rules rely on that.
#pragma once

#include "Support/HashCombine.h"

namespace WindowDocking {

struct Box {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double left() const { return x; }
    double top() const { return y; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }

    // Each field rounded to the nearest whole number, halves away from zero.
    Box rounded() const;

    friend bool operator==(const Box&, const Box&) = default;
    friend size_t qHash(const Box& box, size_t seed = 0)
    {
        return Support::hashFields(seed, box.x, box.y, box.width, box.height);
    }
};

} // namespace WindowDocking
