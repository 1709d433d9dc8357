// An album as a source lists it. Plain value; equality and hashing cover every field.
#pragma once

#include "MusicBackendKit/ArtworkRef.h"
#include "MusicBackendKit/MediaID.h"
#include "Support/HashCombine.h"

#include <QString>

#include <optional>

namespace MusicBackendKit {

struct LibraryAlbum {
    MediaID id;                          // kind album
    QString title;
    std::optional<MediaID> artistID;     // when the source links the album's artist
    std::optional<QString> artistName;
    std::optional<qint64> year;          // release year
    std::optional<qint64> trackCount;
    std::optional<ArtworkRef> artwork;
    std::optional<bool> isFavorite;

    LibraryAlbum() = default;
    LibraryAlbum(MediaID id, QString title, std::optional<MediaID> artistID,
                 std::optional<QString> artistName, std::optional<qint64> year,
                 std::optional<qint64> trackCount, std::optional<ArtworkRef> artwork)
        : id(std::move(id)), title(std::move(title)), artistID(std::move(artistID)),
          artistName(std::move(artistName)), year(year), trackCount(trackCount),
          artwork(std::move(artwork))
    {
    }

    friend bool operator==(const LibraryAlbum&, const LibraryAlbum&) = default;
    friend size_t qHash(const LibraryAlbum& a, size_t seed = 0)
    {
        return Support::hashFields(seed, a.id, a.title, a.artistID, a.artistName, a.year,
                                   a.trackCount, a.artwork, a.isFavorite);
    }
};

} // namespace MusicBackendKit
