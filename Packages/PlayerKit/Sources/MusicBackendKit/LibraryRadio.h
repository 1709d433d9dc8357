// An internet radio station as a source lists it.
#pragma once

#include "MusicBackendKit/ArtworkRef.h"
#include "MusicBackendKit/MediaID.h"
#include "Support/HashCombine.h"

#include <QString>

#include <optional>

namespace MusicBackendKit {

struct LibraryRadio {
    MediaID id;  // kind radio
    QString name;
    std::optional<ArtworkRef> artwork;
    std::optional<bool> isFavorite;  // absent when the source does not say

    LibraryRadio() = default;
    LibraryRadio(MediaID id, QString name, std::optional<ArtworkRef> artwork,
                 std::optional<bool> isFavorite)
        : id(std::move(id)), name(std::move(name)), artwork(std::move(artwork)),
          isFavorite(isFavorite)
    {
    }

    friend bool operator==(const LibraryRadio&, const LibraryRadio&) = default;
    friend size_t qHash(const LibraryRadio& r, size_t seed = 0)
    {
        return Support::hashFields(seed, r.id, r.name, r.artwork, r.isFavorite);
    }
};

} // namespace MusicBackendKit
