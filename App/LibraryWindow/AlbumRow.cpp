/*
 * Supplies the values of an album row to LibraryRowDelegate. data() switches on the role and hands
 * any role it does not handle to the delegate's favourite data; detail() builds the detail-line
 * parts; payload() wraps one id for a drag.
 */
#include "AlbumRow.h"

#include "MusicBackendKit/ArtistName.h"
#include "MusicBackendKit/MediaIDTransfer.h"

namespace Tavlen::AlbumRow {

using Style = LibraryRowDelegate::Style;

QList<LibraryRowDelegate::DetailPart> detail(const MusicBackendKit::LibraryAlbum& album, bool showsArtist)
{
    QList<LibraryRowDelegate::DetailPart> parts;
    // The artist part needs both showsArtist and an artist name on the album. For example, an
    // album with year 1999 and no artist yields one part, "1999", in the tertiary style.
    if (showsArtist && album.artistName)
        parts << LibraryRowDelegate::DetailPart{MusicBackendKit::ArtistName::display(*album.artistName),
                                                Style::secondary, false};
    if (album.year)
        parts << LibraryRowDelegate::DetailPart{QString::number(*album.year), Style::tertiary, true};
    return parts;
}

QVariant data(const PlayerModel& player, const MusicBackendKit::LibraryAlbum& album, bool showsArtist, int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return album.title;
    case LibraryRowDelegate::ArtworkSideRole:
        return artworkSide;
    case LibraryRowDelegate::ArtworkRefRole:
        // Gives the artwork reference's raw string, or an invalid variant when the album has none.
        return album.artwork ? QVariant(album.artwork->rawValue) : QVariant();
    case LibraryRowDelegate::DetailRole:
        return LibraryRowDelegate::detailValue(detail(album, showsArtist));
    case LibraryRowDelegate::FavoriteIDRole:
        return album.id.description();
    case LibraryRowDelegate::FavoriteStoredRole:
        // An unknown favourite state stays an invalid variant, distinct from false.
        return album.isFavorite ? QVariant(*album.isFavorite) : QVariant();
    default:
        return LibraryRowDelegate::favoriteData(player, album.id, album.isFavorite, role);
    }
}

QMimeData* payload(const MusicBackendKit::MediaID& id)
{
    // The object is created without a parent, so whoever takes the drag owns it.
    auto* data = new QMimeData;
    MusicBackendKit::MediaIDTransfer{{id}}.writeTo(*data);
    return data;
}

} // namespace Tavlen::AlbumRow
