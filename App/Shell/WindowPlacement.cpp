#include "WelcomePlacement.h"

#include <algorithm>

namespace Tavlen {

QPoint WelcomePlacement::topLeft(QSize size, const QRect& available, const QRect& occupied)
{
    QRect centred(QPoint(0, 0), size);
    centred.moveCenter(available.center());
    if (occupied.isEmpty() || !centred.adjusted(-gap, -gap, gap, gap).intersects(occupied))
        return centred.topLeft();
    // Beside the player's windows, lined up with the centred place along the other axis as far as
    // the area allows.
    const auto within = [](int start, int extent, int low, int high) {
        return std::max(low, std::min(start, high - extent + 1));
    };
    const int y = within(centred.y(), size.height(), available.top(), available.bottom());
    const int x = within(centred.x(), size.width(), available.left(), available.right());
    const QPoint candidates[] = {
        {occupied.right() + 1 + gap, y},
        {occupied.left() - gap - size.width(), y},
        {x, occupied.bottom() + 1 + gap},
        {x, occupied.top() - gap - size.height()},
    };
    for (const QPoint& candidate : candidates) {
        if (available.contains(QRect(candidate, size)))
            return candidate;
    }
    return centred.topLeft();
}

} // namespace Tavlen
