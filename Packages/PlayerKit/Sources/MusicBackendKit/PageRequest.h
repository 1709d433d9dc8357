// The question of a paged read: a window of a list by offset (from 0) and largest size.
#pragma once

#include <QHashFunctions>

namespace MusicBackendKit {

struct PageRequest {
    qint64 offset = 0;
    qint64 limit = 0;

    // Offset 0, limit 100: the first page the library asks for.
    static constexpr PageRequest first() { return {0, 100}; }

    friend bool operator==(const PageRequest&, const PageRequest&) = default;
    friend size_t qHash(const PageRequest& r, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, r.offset, r.limit);
    }
};

} // namespace MusicBackendKit
