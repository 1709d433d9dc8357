#include "WindowDocking/DesktopSpace.h"

namespace WindowDocking {

Box DesktopSpace::box(const QRectF& rect) const
{
    const QRectF r = rect.normalized();
    // QRectF::bottom() is y + height: in a space whose y grows upwards, the rectangle's top.
    return {r.x(), primaryTop - r.bottom(), r.width(), r.height()};
}

QRectF DesktopSpace::rect(const Box& box) const
{
    return {box.x, primaryTop - (box.y + box.height), box.width, box.height};
}

} // namespace WindowDocking
