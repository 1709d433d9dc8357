// Scroll arithmetic of the playlist window. The scroll position is a percentage 0...100 of the
// rows that do not fit (0 shows the first rows, 100 the last); the handle value is that position
// snapped to whole rows, as a fraction.
#pragma once

#include <QtGlobal>

#include <utility>

namespace SkinKit {

struct PlaylistScroll {
    // The rows that do not fit: max(count - visibleRows, 0).
    static qint64 overflow(qint64 count, qint64 visibleRows);
    // The first visible row.
    static qint64 offset(double position, qint64 count, qint64 visibleRows);
    // Not limited to 0...1.
    static double handleValue(double position, qint64 count, qint64 visibleRows);
    static double positionScrollingBy(qint64 rows, double position, qint64 count,
                                      qint64 visibleRows);
    // A wheel distance counts as skin pixels of a list count x 13 pixels tall.
    static double positionForWheelDelta(qreal delta, double position, qint64 count);
    // The visible row indices, from first up to (not including) second.
    static std::pair<qint64, qint64> visibleRange(double position, qint64 count,
                                                  qint64 visibleRows);
};

} // namespace SkinKit
