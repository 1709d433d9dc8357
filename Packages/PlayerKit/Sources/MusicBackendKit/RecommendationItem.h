// One suggestion of a recommendation row: a library record, or a bare reference (`Other`) that
// the source did not turn into one. The derived members give every case one identity, title
// line, subtitle line, kind and picture for the tiles that show it.
#pragma once

#include "MusicBackendKit/ArtworkRef.h"
#include "MusicBackendKit/LibraryAlbum.h"
#include "MusicBackendKit/LibraryArtist.h"
#include "MusicBackendKit/LibraryPlaylist.h"
#include "MusicBackendKit/LibraryTrack.h"
#include "MusicBackendKit/MediaID.h"
#include "MusicBackendKit/MediaKind.h"
#include "Support/HashCombine.h"

#include <QString>

#include <optional>
#include <variant>

namespace MusicBackendKit {

struct RecommendationItem {
    struct Other {
        QString uri;                     // the item's address in the source
        std::optional<MediaKind> kind;   // when known
        QString name;
        std::optional<QString> subtitle;
        std::optional<ArtworkRef> artwork;

        friend bool operator==(const Other&, const Other&) = default;
        friend size_t qHash(const Other& o, size_t seed = 0)
        {
            return Support::hashFields(seed, o.uri, o.kind, o.name, o.subtitle, o.artwork);
        }
    };

    // Cases in order: artist, album, track, playlist, other.
    std::variant<LibraryArtist, LibraryAlbum, LibraryTrack, LibraryPlaylist, Other> value;

    static RecommendationItem artist(LibraryArtist a) { return {std::move(a)}; }
    static RecommendationItem album(LibraryAlbum a) { return {std::move(a)}; }
    static RecommendationItem track(LibraryTrack t) { return {std::move(t)}; }
    static RecommendationItem playlist(LibraryPlaylist p) { return {std::move(p)}; }
    static RecommendationItem other(QString uri, std::optional<MediaKind> kind, QString name,
                                    std::optional<QString> subtitle,
                                    std::optional<ArtworkRef> artwork)
    {
        return {Other{std::move(uri), kind, std::move(name), std::move(subtitle),
                      std::move(artwork)}};
    }

    // The record id's raw value (no kind word), or the uri.
    QString id() const;
    // The record's id, or for Other a MediaID of its kind and uri when the kind is known.
    std::optional<MediaID> mediaID() const;
    QString name() const;
    // "Artist", the album's artist name (or "Album" when absent), the track's artist name,
    // "Playlist", or for Other its subtitle, else its capitalised kind word, else "".
    QString subtitle() const;
    std::optional<MediaKind> kind() const;
    std::optional<ArtworkRef> artwork() const;
    // True for a bare reference that resolve() may turn into a record.
    bool isMapping() const { return std::holds_alternative<Other>(value); }

    friend bool operator==(const RecommendationItem&, const RecommendationItem&) = default;
    friend size_t qHash(const RecommendationItem& item, size_t seed = 0)
    {
        return std::visit(
            [&](const auto& payload) {
                return Support::hashFields(seed, item.value.index(), payload);
            },
            item.value);
    }
};

} // namespace MusicBackendKit
