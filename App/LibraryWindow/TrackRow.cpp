/*
 * Answers each role of one track row for the library lists: the title, the formatted number, an
 * optional artist detail line, the formatted duration and favorite data. Any other role goes to
 * LibraryRowDelegate::favoriteData with the player.
 */
#include "TrackRow.h"

#include "LibraryRowDelegate.h"
#include "LibraryBrowser/LibraryFormat.h"
#include "MusicBackendKit/ArtistName.h"

namespace Tavlen::TrackRow {

bool showsArtist(const MusicBackendKit::LibraryTrack& track, const std::optional<QString>& albumArtist)
{
    // This is an exact string comparison. With album artist "X", a track by "X" hides the line and
    // a track by "Y" shows it; with no album artist the line always shows.
    return !albumArtist || *albumArtist != track.artistName;
}

QVariant data(const PlayerModel& player, const MusicBackendKit::LibraryTrack& track,
              const std::optional<QString>& albumArtist, int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return track.title;
    case LibraryRowDelegate::NumberRole:
        return LibraryBrowser::LibraryFormat::trackNumber(track);
    case LibraryRowDelegate::DetailRole:
        if (!showsArtist(track, albumArtist))
            return {};
        return LibraryRowDelegate::detailValue({LibraryRowDelegate::DetailPart{
            MusicBackendKit::ArtistName::display(track.artistName), LibraryRowDelegate::Style::secondary, false}});
    case LibraryRowDelegate::TrailingRole:
        return LibraryBrowser::LibraryFormat::duration(track.duration);
    case LibraryRowDelegate::FavoriteIDRole:
        return track.id.description();
    case LibraryRowDelegate::FavoriteStoredRole:
        // An unknown favorite state gives a null QVariant rather than false.
        return track.isFavorite ? QVariant(*track.isFavorite) : QVariant();
    default:
        return LibraryRowDelegate::favoriteData(player, track.id, track.isFavorite, role);
    }
}

} // namespace Tavlen::TrackRow
