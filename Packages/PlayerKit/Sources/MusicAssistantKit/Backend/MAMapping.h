// The one translation of the Music Assistant server's library records into the contract's
// library records: identities (the server URI as raw value), the artwork choice (an image proxy
// id), the artist line, provider names and a playlist's origin and editing rights; radio
// stations, recommendation rows and recommendation items likewise. Pure functions of one record;
// nothing fails.
#pragma once

#include "MusicAssistantKit/Backend/MARadio.h"
#include "MusicAssistantKit/MAMediaKind.h"
#include "MusicAssistantKit/Models/MAAlbum.h"
#include "MusicAssistantKit/Models/MAArtist.h"
#include "MusicAssistantKit/Models/MAItemMapping.h"
#include "MusicAssistantKit/Models/MAMetadata.h"
#include "MusicAssistantKit/Models/MAPlaylist.h"
#include "MusicAssistantKit/Models/MARecommendationFolder.h"
#include "MusicAssistantKit/Models/MARecommendationItem.h"
#include "MusicAssistantKit/Models/MATrack.h"

#include "MusicBackendKit/ArtworkRef.h"
#include "MusicBackendKit/LibraryAlbum.h"
#include "MusicBackendKit/LibraryArtist.h"
#include "MusicBackendKit/LibraryPlaylist.h"
#include "MusicBackendKit/LibraryRadio.h"
#include "MusicBackendKit/LibraryTrack.h"
#include "MusicBackendKit/MediaKind.h"
#include "MusicBackendKit/PlaylistSource.h"
#include "MusicBackendKit/RecommendationItem.h"
#include "MusicBackendKit/RecommendationRow.h"

#include <QList>
#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MAMapping {
public:
    MAMapping() = delete;

    // The first image with a non-empty proxy id of type exactly "thumb", else the first image
    // with a non-empty proxy id; none without such an image.
    static std::optional<MusicBackendKit::ArtworkRef> artwork(const std::optional<MAMetadata>& metadata);
    // Display names joined by ", "; none for an absent or empty list.
    static std::optional<QString> artistNames(const std::optional<QList<MAItemMapping>>& artists);
    // "filesystem_local" → "Local Files"; unknown domains as capitalised words.
    static QString providerDisplayName(const QString& domain);
    static MusicBackendKit::PlaylistSource playlistSource(const MAPlaylist& playlist);

    static MusicBackendKit::LibraryArtist libraryArtist(const MAArtist& artist);
    static MusicBackendKit::LibraryAlbum libraryAlbum(const MAAlbum& album);
    static MusicBackendKit::LibraryTrack libraryTrack(const MATrack& track);
    // `canReorder`: the server offers moving playlist tracks.
    static MusicBackendKit::LibraryPlaylist libraryPlaylist(const MAPlaylist& playlist, bool canReorder);

    // The two kind enumerations have the same cases in the same order.
    static MusicBackendKit::MediaKind mediaKind(MAMediaKind kind);
    static MAMediaKind serverMediaKind(MusicBackendKit::MediaKind kind);

    // Kind radio with the record's "uri"; artwork as artwork(); the favourite flag as sent.
    static MusicBackendKit::LibraryRadio libraryRadio(const MARadio& radio);
    // Timeline only for the type "timeline" exactly; no provider name for the providers
    // "recommendations" and "library", else the display name of the first non-empty piece of
    // the provider between "-" characters.
    static MusicBackendKit::RecommendationRow recommendationRow(const MARecommendationFolder& folder);
    // None for an item of unknown shape. Playlists never carry the reorder right. A bare mapping
    // becomes `other`: its kind from "media_type", else from the URI; no subtitle; the artwork
    // of its one image's proxy id, taken unchanged.
    static std::optional<MusicBackendKit::RecommendationItem> recommendationItem(const MARecommendationItem& item);
};

} // namespace MusicAssistantKit
