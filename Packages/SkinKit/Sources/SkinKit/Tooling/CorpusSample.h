// The one seeded sampler of the corpus tooling: the same (count, n, seed) gives the same indices
// on every platform. SplitMix64 feeds a Fisher–Yates shuffle that takes exactly one draw per
// position (count − 1 draws, no correction of modulo bias); the first n positions, sorted, are
// the sample. All arithmetic is on std::uint64_t, whose wrap-around modulo 2^64 is part of the
// algorithm. With n ≥ count nothing is drawn and every index is picked.
#pragma once

#include <QList>
#include <QtGlobal>
#include <cstdint>
#include <vector>

namespace SkinKit {

class CorpusSample {
public:
    // Ascending distinct indices in 0..count−1, at most max(n, 0) of them.
    static std::vector<qint64> indices(qint64 count, qint64 n, std::uint64_t seed);

    // The items at indices(items.size(), n, seed), in ascending index order.
    template <typename T>
    static QList<T> pick(const QList<T>& items, qint64 n, std::uint64_t seed)
    {
        QList<T> picked;
        const std::vector<qint64> chosen = indices(items.size(), n, seed);
        picked.reserve(qsizetype(chosen.size()));
        for (const qint64 index : chosen)
            picked.append(items.at(qsizetype(index)));
        return picked;
    }
};

} // namespace SkinKit
