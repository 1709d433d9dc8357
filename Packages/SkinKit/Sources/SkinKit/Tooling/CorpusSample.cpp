/*
 * Draws a reproducible subset of 0..count−1: the identity order is shuffled from its last position
 * down, then the first n positions are kept and sorted, so callers always see ascending indices.
 */
#include "SkinKit/Tooling/CorpusSample.h"

#include <algorithm>
#include <numeric>

namespace SkinKit {

namespace {

struct SplitMix64 {
    std::uint64_t state;

    std::uint64_t next()
    {
        state += 0x9e3779b97f4a7c15ULL;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
};

} // namespace

std::vector<qint64> CorpusSample::indices(qint64 count, qint64 n, std::uint64_t seed)
{
    // A negative count acts as 0, giving an empty result.
    count = std::max<qint64>(count, 0);
    std::vector<qint64> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), qint64(0));
    if (n >= count)
        return order;

    // Guards the unsigned loop: with count 0, count − 1 would wrap to 2^64 − 1.
    if (count >= 2) {
        SplitMix64 generator {seed};
        for (std::uint64_t i = std::uint64_t(count) - 1; i >= 1; --i) {
            const std::uint64_t j = generator.next() % (i + 1);
            if (j != i)
                std::swap(order[i], order[j]);
        }
    }
    order.resize(static_cast<size_t>(std::max<qint64>(n, 0)));
    std::sort(order.begin(), order.end());
    return order;
}

} // namespace SkinKit
