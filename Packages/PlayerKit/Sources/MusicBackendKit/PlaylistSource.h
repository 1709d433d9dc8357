// Where a playlist comes from: the user's own library, the source itself, or an outside content
// provider (with its display name).
#pragma once

#include "Support/HashCombine.h"

#include <QString>

namespace MusicBackendKit {

struct PlaylistSource {
    enum class Kind { user, builtIn, provider };

    Kind kind = Kind::user;
    QString name;  // the provider's display name; empty for the other kinds

    static PlaylistSource user() { return {Kind::user, {}}; }
    static PlaylistSource builtIn() { return {Kind::builtIn, {}}; }
    static PlaylistSource provider(QString name) { return {Kind::provider, std::move(name)}; }

    friend bool operator==(const PlaylistSource&, const PlaylistSource&) = default;
    friend size_t qHash(const PlaylistSource& s, size_t seed = 0)
    {
        return Support::hashFields(seed, static_cast<int>(s.kind), s.name);
    }
};

} // namespace MusicBackendKit
