// One event of a source's live library.
#pragma once

#include "MusicBackendKit/MediaID.h"
#include "Support/HashCombine.h"

#include <optional>

namespace MusicBackendKit {

struct LibraryChange {
    enum class Kind {
        playlistAdded,    // a playlist was created
        playlistUpdated,  // a playlist's contents or attributes changed
        playlistDeleted,  // a playlist was deleted
        favoriteChanged,  // an item's favourite state changed
        played,           // something was played: play-history lists may have changed
    };

    Kind kind = Kind::played;
    MediaID id;                      // the item; unused for played
    std::optional<bool> isFavorite;  // favoriteChanged: the new state, absent when not said

    static LibraryChange playlistAdded(MediaID id) { return {Kind::playlistAdded, std::move(id), {}}; }
    static LibraryChange playlistUpdated(MediaID id)
    {
        return {Kind::playlistUpdated, std::move(id), {}};
    }
    static LibraryChange playlistDeleted(MediaID id)
    {
        return {Kind::playlistDeleted, std::move(id), {}};
    }
    static LibraryChange favoriteChanged(MediaID id, std::optional<bool> isFavorite)
    {
        return {Kind::favoriteChanged, std::move(id), isFavorite};
    }
    static LibraryChange played() { return {Kind::played, {}, {}}; }

    friend bool operator==(const LibraryChange&, const LibraryChange&) = default;
    friend size_t qHash(const LibraryChange& c, size_t seed = 0)
    {
        return Support::hashFields(seed, static_cast<int>(c.kind), c.id, c.isFavorite);
    }
};

} // namespace MusicBackendKit
