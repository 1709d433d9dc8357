// How a play request treats the output's queue: replace it and start at an index, or append.
#pragma once

#include <QHashFunctions>

namespace MusicBackendKit {

struct PlayMode {
    enum class Kind { replace, append };

    Kind kind = Kind::replace;
    qint64 startIndex = 0;  // replace: the zero-based index playback starts at; 0 for append

    static PlayMode replace(qint64 startIndex) { return {Kind::replace, startIndex}; }
    static PlayMode append() { return {Kind::append, 0}; }

    friend bool operator==(const PlayMode&, const PlayMode&) = default;
    friend size_t qHash(const PlayMode& m, size_t seed = 0) noexcept
    {
        return qHashMulti(seed, static_cast<int>(m.kind), m.startIndex);
    }
};

} // namespace MusicBackendKit
