// Playlist scroll position, offset and handle value.
#include "SkinKit/Display/PlaylistScroll.h"

#include "SkinKit/Layout/PlaylistLayout.h"
#include "SkinKit/NumberLimits.h"

#include <algorithm>
#include <cmath>

namespace SkinKit {

qint64 PlaylistScroll::overflow(qint64 count, qint64 visibleRows)
{
    // count - visibleRows is negative when the window has room for more rows than the list holds,
    // and the max makes that 0. For example, 5 tracks in 8 visible rows give 0.
    return std::max<qint64>(count - visibleRows, 0);
}

qint64 PlaylistScroll::offset(double position, qint64 count, qint64 visibleRows)
{
    const qint64 rows = overflow(count, visibleRows);
    // Adding 0.5 before floor rounds halves up to a whole row. Position 50 with 7 overflow rows
    // gives floor(3.5 + 0.5) = 4.
    const double first = std::floor(position / 100 * double(rows) + 0.5);
    return NumberLimits::truncated(first, 0, rows);
}

double PlaylistScroll::handleValue(double position, qint64 count, qint64 visibleRows)
{
    // The range is computed here, not taken from overflow. Any range below 1 returns 0 before the
    // divisions below can divide by zero.
    const qint64 range = count - visibleRows;
    if (range < 1)
        return 0;
    // The position is snapped first to a whole row and then to a whole percent. Position 33 with
    // range 7 gives rows floor(2.31 + 0.5) = 2, then percent floor(28.57 + 0.5) = 29, so the
    // result is 0.29.
    const double rows = std::floor(position * double(range) / 100 + 0.5);
    const double percent = std::floor(rows / double(range) * 100 + 0.5);
    return percent / 100;
}

double PlaylistScroll::positionScrollingBy(qint64 rows, double position, qint64 count,
                                           qint64 visibleRows)
{
    const qint64 range = count - visibleRows;
    if (range < 1)
        return 0;
    // The rows are added to the current first row, not to the raw position. Offset 4 plus 2 rows
    // with range 7 gives p = 6/7, about 85.7 after scaling.
    const double p =
        (double(offset(position, count, visibleRows)) + double(rows)) / double(range);
    // !(p > 0) also catches NaN, not only zero and negative sums.
    if (!(p > 0))
        return 0;
    return std::min(p, 1.0) * 100;
}

double PlaylistScroll::positionForWheelDelta(qreal delta, double position, qint64 count)
{
    if (count < 1)
        return 0;
    // The wheel distance is taken as a share of the full list height. A delta of 26 on 10 tracks
    // (130 pixels) moves the position by 20.
    const double listHeight = double(count) * PlaylistLayout::rowHeight;
    return NumberLimits::limited(position + delta / listHeight * 100, 0, 100);
}

std::pair<qint64, qint64> PlaylistScroll::visibleRange(double position, qint64 count,
                                                       qint64 visibleRows)
{
    const qint64 first = offset(position, count, visibleRows);
    // saturatingAdd keeps first + visibleRows from overflowing, and the min keeps the end from
    // passing the last track.
    return {first, std::min(count, NumberLimits::saturatingAdd(first, visibleRows))};
}

} // namespace SkinKit
