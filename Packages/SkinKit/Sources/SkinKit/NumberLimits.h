// Limits and conversions for the numbers the skin engine's geometry and texts are given.
// Times, rates, sizes and pointer positions reach this code from media files, the network,
// stored settings and the pointer, so any double may arrive: before a double becomes an integer,
// NaN counts as 0 and everything else is clamped to the target range (an unchecked cast would be
// undefined behaviour).
#pragma once

#include "Support/CheckedNumbers.h"

#include <QtGlobal>

#include <limits>

namespace SkinKit::NumberLimits {

// Truncated toward zero and clamped to [lo, hi]; NaN gives 0 (clamped to [lo, hi] as well).
inline qint64 truncated(double value,
                        qint64 lo = std::numeric_limits<qint64>::min(),
                        qint64 hi = std::numeric_limits<qint64>::max())
{
    const qint64 zero = 0 < lo ? lo : (0 > hi ? hi : 0);
    return Support::checkedInt<qint64>(value, lo, hi).value_or(zero);
}

// a + b that sticks at the ends of the 64-bit range instead of overflowing.
inline qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// A double limited to [lo, hi]; NaN takes the lower limit.
inline double limited(double value, double lo, double hi)
{
    return Support::checkedDouble(value, lo, hi).value_or(lo);
}

} // namespace SkinKit::NumberLimits
