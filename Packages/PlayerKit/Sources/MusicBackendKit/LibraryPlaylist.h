// A playlist as a source lists it. Plain value; equality and hashing cover every field.
#pragma once

#include "MusicBackendKit/ArtworkRef.h"
#include "MusicBackendKit/MediaID.h"
#include "MusicBackendKit/PlaylistEditing.h"
#include "MusicBackendKit/PlaylistSource.h"
#include "Support/HashCombine.h"

#include <QString>

#include <optional>

namespace MusicBackendKit {

struct LibraryPlaylist {
    MediaID id;                        // kind playlist; the id the contract operations take
    QString name;
    std::optional<qint64> trackCount;
    std::optional<ArtworkRef> artwork;
    bool isEditable = false;           // the source reports it as editable
    bool isDynamic = false;            // the source computes its contents itself
    std::optional<QString> owner;      // the owner's name as the source reports it
    PlaylistSource source;
    PlaylistEditing editing;           // the edits the program offers for it
    std::optional<bool> isFavorite;
    std::optional<QString> libraryID;  // its id within the source's own library, when held there

    LibraryPlaylist() = default;
    LibraryPlaylist(MediaID id, QString name, std::optional<qint64> trackCount,
                    std::optional<ArtworkRef> artwork, bool isEditable, bool isDynamic,
                    std::optional<QString> owner, PlaylistSource source, PlaylistEditing editing,
                    std::optional<bool> isFavorite, std::optional<QString> libraryID)
        : id(std::move(id)), name(std::move(name)), trackCount(trackCount),
          artwork(std::move(artwork)), isEditable(isEditable), isDynamic(isDynamic),
          owner(std::move(owner)), source(std::move(source)), editing(editing),
          isFavorite(isFavorite), libraryID(std::move(libraryID))
    {
    }

    friend bool operator==(const LibraryPlaylist&, const LibraryPlaylist&) = default;
    friend size_t qHash(const LibraryPlaylist& p, size_t seed = 0)
    {
        return Support::hashFields(seed, p.id, p.name, p.trackCount, p.artwork, p.isEditable,
                                   p.isDynamic, p.owner, p.source, p.editing, p.isFavorite,
                                   p.libraryID);
    }
};

} // namespace MusicBackendKit
