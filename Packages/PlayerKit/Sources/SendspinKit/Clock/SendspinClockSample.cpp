/*
 * Computes the offset and error bound of one exchange in 128-bit arithmetic, so that no difference
 * or sum of server times can overflow before the final clamp.
 */
#include "SendspinKit/Clock/SendspinClockSample.h"

#include <limits>

namespace SendspinKit {

namespace {

using Wide = __int128;

// Halved toward zero, then clamped into qint64.
qint64 halfClamped(Wide value)
{
    // Division truncates toward zero, so a sum of −3 gives −1, not −2.
    const Wide half = value / 2;
    if (half > std::numeric_limits<qint64>::max())
        return std::numeric_limits<qint64>::max();
    if (half < std::numeric_limits<qint64>::min())
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(half);
}

} // namespace

qint64 SendspinClockSample::measurement() const
{
    return halfClamped((Wide(t2) - t1) + (Wide(t3) - t4));
}

qint64 SendspinClockSample::maxError() const
{
    return halfClamped((Wide(t4) - t1) - (Wide(t3) - t2));
}

} // namespace SendspinKit
