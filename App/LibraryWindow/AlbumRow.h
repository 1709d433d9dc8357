// The row of one album in the library window's lists (painted by LibraryRowDelegate): a 40-px
// thumbnail, the title, and a detail line of the artist (ArtistName::display, secondary, only
// when the list shows artists and the album names one) and the year (plain digits, tertiary,
// monospaced digits, when present); never a track count; the heart of the album.
//
// Main thread.
#pragma once

#include "LibraryRowDelegate.h"
#include "MusicBackendKit/LibraryAlbum.h"

#include <QMimeData>

namespace Tavlen {

class PlayerModel;

namespace AlbumRow {

inline constexpr int artworkSide = 40;

QList<LibraryRowDelegate::DetailPart> detail(const MusicBackendKit::LibraryAlbum& album, bool showsArtist);
// The row's data for a role (display, artwork, detail, heart roles); invalid for others.
QVariant data(const PlayerModel& player, const MusicBackendKit::LibraryAlbum& album, bool showsArtist, int role);
// The drag payload of a row: the one id (a new object, the caller's).
QMimeData* payload(const MusicBackendKit::MediaID& id);

} // namespace AlbumRow
} // namespace Tavlen
