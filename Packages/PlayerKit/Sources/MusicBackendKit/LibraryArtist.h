// An artist as a source lists it. Plain value; equality and hashing cover every field, so a copy
// differs as soon as any field does, the favourite state included.
#pragma once

#include "MusicBackendKit/ArtworkRef.h"
#include "MusicBackendKit/MediaID.h"
#include "Support/HashCombine.h"

#include <QString>

#include <optional>

namespace MusicBackendKit {

struct LibraryArtist {
    MediaID id;                         // kind artist
    QString name;                       // as shown
    std::optional<QString> sortName;    // when the source gives one
    std::optional<ArtworkRef> artwork;
    std::optional<bool> isFavorite;     // absent when the source does not say

    LibraryArtist() = default;
    LibraryArtist(MediaID id, QString name, std::optional<QString> sortName,
                  std::optional<ArtworkRef> artwork)
        : id(std::move(id)), name(std::move(name)), sortName(std::move(sortName)),
          artwork(std::move(artwork))
    {
    }

    friend bool operator==(const LibraryArtist&, const LibraryArtist&) = default;
    friend size_t qHash(const LibraryArtist& a, size_t seed = 0)
    {
        return Support::hashFields(seed, a.id, a.name, a.sortName, a.artwork, a.isFavorite);
    }
};

} // namespace MusicBackendKit
