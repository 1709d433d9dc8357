// The direction of one step through the library in name order.
#pragma once

#include <QHashFunctions>

namespace SkinLibrary {

enum class SkinNeighborDirection { next, previous };

inline size_t qHash(SkinNeighborDirection direction, size_t seed = 0)
{
    return ::qHash(static_cast<int>(direction), seed);
}

} // namespace SkinLibrary
