#include "WindowPlacement.h"

#include <algorithm>
#include <array>

namespace Tavlen {

namespace {

// The start of `extent` pixels moved into [low, high] as far as it goes (to `low` when the extent
// is the larger).
int within(int start, int extent, int low, int high)
{
    return std::max(low, std::min(start, high - extent + 1));
}

bool clearOf(const QRect& place, const QList<QRect>& players)
{
    const QRect kept = place.adjusted(-WindowPlacement::gap, -WindowPlacement::gap, WindowPlacement::gap,
                                      WindowPlacement::gap);
    return std::none_of(players.begin(), players.end(), [&](const QRect& player) { return kept.intersects(player); });
}

// The starts along one axis at which the covered area can stop falling or rising as the window
// moves: where an edge of the window meets an edge of a player window, the ends of the area and
// the centred start. For a fixed place along the other axis the covered area is linear between
// two such starts, so its least value lies at one of them.
QList<int> turningStarts(int extent, int low, int high, int centred, const QList<QPair<int, int>>& spans)
{
    QList<int> starts{low, high - extent + 1, centred};
    for (const auto& [first, last] : spans)
        starts << first - extent << last + 1 - extent << first << last + 1;
    for (int& start : starts)
        start = within(start, extent, low, high);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

qint64 squared(qint64 value)
{
    return value * value;
}

// The area of the player's windows that a window at `place` covers.
qint64 coveredArea(const QRect& place, const QList<QRect>& players)
{
    qint64 area = 0;
    for (const QRect& player : players) {
        const QRect covered = place.intersected(player);
        if (!covered.isEmpty())
            area += qint64(covered.width()) * covered.height();
    }
    return area;
}

} // namespace

QPoint WindowPlacement::topLeft(QSize size, const QRect& available, const QList<QRect>& players)
{
    QRect centred(QPoint(0, 0), size);
    centred.moveCenter(available.center());
    centred.moveTopLeft({within(centred.x(), size.width(), available.left(), available.right()),
                         within(centred.y(), size.height(), available.top(), available.bottom())});
    if (clearOf(centred, players))
        return centred.topLeft();

    // Beside the group, the side with the most room first.
    QRect group;
    for (const QRect& player : players)
        group |= player;
    struct Side {
        int room;
        QPoint at;
    };
    std::array<Side, 4> sides{{
        {available.right() - group.right(), {group.right() + 1 + gap, centred.y()}},
        {group.left() - available.left(), {group.left() - gap - size.width(), centred.y()}},
        {available.bottom() - group.bottom(), {centred.x(), group.bottom() + 1 + gap}},
        {group.top() - available.top(), {centred.x(), group.top() - gap - size.height()}},
    }};
    std::stable_sort(sides.begin(), sides.end(), [](const Side& a, const Side& b) { return a.room > b.room; });
    for (const Side& side : sides) {
        const QRect place(side.at, size);
        if (available.contains(place) && clearOf(place, players))
            return place.topLeft();
    }

    // No room clear of the group: the place that covers the least of it.
    QList<QPair<int, int>> across;
    QList<QPair<int, int>> down;
    for (const QRect& player : players) {
        across << qMakePair(player.left(), player.right());
        down << qMakePair(player.top(), player.bottom());
    }
    const QList<int> xs = turningStarts(size.width(), available.left(), available.right(), centred.x(), across);
    const QList<int> ys = turningStarts(size.height(), available.top(), available.bottom(), centred.y(), down);
    QPoint best = centred.topLeft();
    qint64 bestArea = coveredArea(centred, players);
    qint64 bestDistance = 0;
    for (const int x : xs) {
        for (const int y : ys) {
            const qint64 area = coveredArea(QRect(QPoint(x, y), size), players);
            const qint64 distance = squared(x - centred.x()) + squared(y - centred.y());
            if (area < bestArea || (area == bestArea && distance < bestDistance)) {
                best = {x, y};
                bestArea = area;
                bestDistance = distance;
            }
        }
    }
    return best;
}

} // namespace Tavlen
