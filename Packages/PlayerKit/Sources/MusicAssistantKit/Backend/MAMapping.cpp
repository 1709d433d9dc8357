/*
 * Converts Music Assistant server models into MusicBackendKit library values. It picks artwork
 * from image lists and joins artist names for display. It turns provider domains into display
 * names and decides each playlist's source and editing rights. It also maps the media kind
 * enumerations onto each other. Each conversion is a pure function of its input, with helpers such
 * as artwork() and providerDisplayName() shared across the item types.
 */
#include "MusicAssistantKit/Backend/MAMapping.h"

#include "MusicAssistantKit/MAURI.h"

#include "MusicBackendKit/ArtistName.h"
#include "MusicBackendKit/MediaID.h"

#include <QHash>

namespace MusicAssistantKit {

using namespace MusicBackendKit;

std::optional<ArtworkRef> MAMapping::artwork(const std::optional<MAMetadata>& metadata)
{
    if (!metadata || !metadata->images)
        return std::nullopt;
    // Images without a non-empty proxy id are skipped entirely. The first "thumb" found wins at
    // once; otherwise the first usable image of any type is used.
    const MAMediaItemImage* first = nullptr;
    for (const MAMediaItemImage& image : *metadata->images) {
        if (!image.proxyID || image.proxyID->isEmpty())
            continue;
        if (image.type && *image.type == u"thumb")
            return ArtworkRef(*image.proxyID);
        if (!first)
            first = &image;
    }
    if (!first)
        return std::nullopt;
    return ArtworkRef(*first->proxyID);
}

std::optional<QString> MAMapping::artistNames(const std::optional<QList<MAItemMapping>>& artists)
{
    // An empty artist list gives none rather than an empty string.
    if (!artists || artists->isEmpty())
        return std::nullopt;
    QStringList names;
    names.reserve(artists->size());
    for (const MAItemMapping& artist : *artists)
        names.append(ArtistName::display(artist.name));
    // For example, two artists "A" and "B" give "A, B", each passed through ArtistName::display
    // first.
    return names.join(QStringLiteral(", "));
}

QString MAMapping::providerDisplayName(const QString& domain)
{
    static const QHash<QString, QString> known{
        {QStringLiteral("ytmusic"), QStringLiteral("YouTube Music")},
        {QStringLiteral("tidal"), QStringLiteral("Tidal")},
        {QStringLiteral("qobuz"), QStringLiteral("Qobuz")},
        {QStringLiteral("plex"), QStringLiteral("Plex")},
        {QStringLiteral("deezer"), QStringLiteral("Deezer")},
        {QStringLiteral("soundcloud"), QStringLiteral("SoundCloud")},
        {QStringLiteral("filesystem_local"), QStringLiteral("Local Files")},
        {QStringLiteral("filesystem_smb"), QStringLiteral("SMB Share")},
    };
    // Known domains use the table. Others are split on underscores with empty pieces skipped, and
    // each piece gets an upper-case first letter, so "my__source" gives "My Source".
    if (auto found = known.constFind(domain); found != known.cend())
        return *found;
    QStringList words;
    for (const QString& piece : domain.split(u'_', Qt::SkipEmptyParts))
        words.append(piece.left(1).toUpper() + piece.mid(1));
    return words.join(u' ');
}

PlaylistSource MAMapping::playlistSource(const MAPlaylist& playlist)
{
    // The first provider mapping's domain is preferred; playlist.provider is used only when that
    // mapping or its domain is missing.
    std::optional<QString> domain;
    if (playlist.providerMappings && !playlist.providerMappings->isEmpty()
        && playlist.providerMappings->constFirst().providerDomain)
        domain = playlist.providerMappings->constFirst().providerDomain;
    else
        domain = playlist.provider;
    if (!domain)
        return PlaylistSource::user();
    // For "builtin", an owner of "Music Assistant" forces builtIn. Otherwise an editable playlist
    // counts as user's, and one that is not editable, or whose editability is unknown, counts as
    // builtIn.
    if (*domain == u"builtin") {
        if (playlist.owner && *playlist.owner == u"Music Assistant")
            return PlaylistSource::builtIn();
        return playlist.isEditable.value_or(false) ? PlaylistSource::user() : PlaylistSource::builtIn();
    }
    // Library playlists belong to the user; every other domain becomes a provider source named by
    // its display name.
    if (*domain == u"library")
        return PlaylistSource::user();
    return PlaylistSource::provider(providerDisplayName(*domain));
}

LibraryArtist MAMapping::libraryArtist(const MAArtist& artist)
{
    LibraryArtist result(MediaID(MediaKind::artist, artist.uri), ArtistName::display(artist.name), artist.sortName,
                         artwork(artist.metadata));
    result.isFavorite = artist.favorite;
    return result;
}

LibraryAlbum MAMapping::libraryAlbum(const MAAlbum& album)
{
    QString title = album.name;
    // An empty name falls back to the first provider mapping's item id, then to "Untitled".
    if (title.isEmpty())
        title = album.providerMappings && !album.providerMappings->isEmpty()
            ? album.providerMappings->constFirst().itemID
            : QStringLiteral("Untitled");
    std::optional<MediaID> artistID;
    // Only the first artist supplies the id, while artistNames joins every artist.
    if (album.artists && !album.artists->isEmpty())
        artistID = MediaID(MediaKind::artist, album.artists->constFirst().uri);
    LibraryAlbum result(MediaID(MediaKind::album, album.uri), std::move(title), std::move(artistID),
                        artistNames(album.artists), album.year, std::nullopt, artwork(album.metadata));
    result.isFavorite = album.favorite;
    return result;
}

LibraryTrack MAMapping::libraryTrack(const MATrack& track)
{
    std::optional<MediaID> artistID;
    if (track.artists && !track.artists->isEmpty())
        artistID = MediaID(MediaKind::artist, track.artists->constFirst().uri);
    std::optional<MediaID> albumID;
    std::optional<QString> albumName;
    if (track.album) {
        albumID = MediaID(MediaKind::album, track.album->uri);
        albumName = track.album->name;
    }
    std::optional<qint64> bitrate;
    std::optional<double> sampleRate;
    std::optional<qint64> channels;
    if (track.providerMappings && !track.providerMappings->isEmpty()) {
        if (const auto& format = track.providerMappings->constFirst().audioFormat) {
            // A zero or negative bitrate is dropped, while channels are copied as given.
            if (format->bitRate && *format->bitRate > 0)
                bitrate = format->bitRate;
            if (format->sampleRate)
                sampleRate = double(*format->sampleRate);
            channels = format->channels;
        }
    }
    std::optional<ArtworkRef> art = artwork(track.metadata);
    // With no usable track artwork, the album's image is used when it has a proxy id.
    if (!art && track.album && track.album->image && track.album->image->proxyID)
        art = ArtworkRef(*track.album->image->proxyID);
    LibraryTrack result(MediaID(MediaKind::track, track.uri), track.name, std::move(artistID),
                        artistNames(track.artists).value_or(ArtistName::unknown()), std::move(albumID),
                        std::move(albumName), track.trackNumber, track.discNumber, track.duration, bitrate,
                        sampleRate, channels, std::move(art));
    result.isFavorite = track.favorite;
    result.playlistPosition = track.position;
    return result;
}

LibraryPlaylist MAMapping::libraryPlaylist(const MAPlaylist& playlist, bool canReorder)
{
    const bool isEditable = playlist.isEditable.value_or(false);
    const bool isDynamic = playlist.isDynamic.value_or(false);
    PlaylistSource source = playlistSource(playlist);
    PlaylistEditing editing;
    // Adding and removing needs an editable, non-dynamic playlist; reordering also needs
    // canReorder.
    if (isEditable && !isDynamic) {
        editing = editing | PlaylistEditing::addRemove;
        if (canReorder)
            editing = editing | PlaylistEditing::reorder;
    }
    // Rename and delete go with every non-built-in source, even a playlist that is not editable.
    if (source.kind != PlaylistSource::Kind::builtIn)
        editing = editing | PlaylistEditing::rename | PlaylistEditing::delete_;
    std::optional<QString> libraryID;
    // Only playlists whose provider is "library" carry a library item id.
    if (playlist.provider && *playlist.provider == u"library")
        libraryID = playlist.itemID;
    return LibraryPlaylist(MediaID(MediaKind::playlist, playlist.uri), playlist.name, std::nullopt,
                           artwork(playlist.metadata), isEditable, isDynamic, playlist.owner, std::move(source),
                           editing, playlist.favorite, std::move(libraryID));
}

MediaKind MAMapping::mediaKind(MAMediaKind kind)
{
    // Converts by integer value, so MAMediaKind and MediaKind::Value must list the kinds in the
    // same order. serverMediaKind relies on the same match.
    return MediaKind(static_cast<MediaKind::Value>(static_cast<int>(kind)));
}

MAMediaKind MAMapping::serverMediaKind(MediaKind kind)
{
    return static_cast<MAMediaKind>(static_cast<int>(MediaKind::Value(kind)));
}

LibraryRadio MAMapping::libraryRadio(const MARadio& radio)
{
    return LibraryRadio(MediaID(MediaKind::radio, radio.uri), radio.name, artwork(radio.metadata), radio.favorite);
}

RecommendationRow MAMapping::recommendationRow(const MARecommendationFolder& folder)
{
    std::optional<QString> providerName;
    // "recommendations" and "library" folders get no provider name. Others use the text before the
    // first hyphen, so "tidal-abc" gives "Tidal".
    if (folder.provider != u"recommendations" && folder.provider != u"library") {
        const QStringList pieces = folder.provider.split(u'-', Qt::SkipEmptyParts);
        providerName = providerDisplayName(pieces.isEmpty() ? folder.provider : pieces.constFirst());
    }
    // Only a type of exactly "timeline" makes a timeline row; a missing or other type gives a
    // shelf.
    const auto kind = folder.type && *folder.type == u"timeline" ? RecommendationRow::Kind::timeline
                                                                  : RecommendationRow::Kind::shelf;
    return RecommendationRow(folder.provider, folder.itemID, folder.name, folder.subtitle, folder.icon,
                             folder.enabledByDefault, kind, std::move(providerName));
}

std::optional<RecommendationItem> MAMapping::recommendationItem(const MARecommendationItem& item)
{
    struct Visitor {
        std::optional<RecommendationItem> operator()(const MAArtist& artist) const
        {
            return RecommendationItem::artist(libraryArtist(artist));
        }
        std::optional<RecommendationItem> operator()(const MAAlbum& album) const
        {
            return RecommendationItem::album(libraryAlbum(album));
        }
        std::optional<RecommendationItem> operator()(const MATrack& track) const
        {
            return RecommendationItem::track(libraryTrack(track));
        }
        std::optional<RecommendationItem> operator()(const MAPlaylist& playlist) const
        {
            // Recommended playlists are mapped without reordering rights.
            return RecommendationItem::playlist(libraryPlaylist(playlist, false));
        }
        std::optional<RecommendationItem> operator()(const MAItemMapping& mapping) const
        {
            // The kind comes from the mapping's media type when it reads as a raw value, else from
            // the URI's type. When neither works it stays none.
            std::optional<MAMediaKind> kind;
            if (mapping.mediaType)
                kind = fromRawValue<MAMediaKind>(*mapping.mediaType);
            if (!kind) {
                if (const std::optional<MAURI> uri = MAURI::parse(mapping.uri))
                    kind = uri->mediaType;
            }
            std::optional<ArtworkRef> art;
            if (mapping.image && mapping.image->proxyID)
                art = ArtworkRef(*mapping.image->proxyID);
            return RecommendationItem::other(mapping.uri, kind ? std::optional(mediaKind(*kind)) : std::nullopt,
                                             mapping.name, std::nullopt, std::move(art));
        }
        std::optional<RecommendationItem> operator()(const MARecommendationItem::Unknown&) const
        {
            // Items of unknown type produce no recommendation.
            return std::nullopt;
        }
    };
    return std::visit(Visitor{}, item.value);
}

} // namespace MusicAssistantKit
