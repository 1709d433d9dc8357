// The row of one track in the library window's lists (painted by LibraryRowDelegate): the number
// column (LibraryFormat::trackNumber, "2-5" on disc 2; empty but kept without a number), the
// title, the artist line (ArtistName::display, caption, secondary) unless the album artist is
// given and equals the track's artist name as stored, the duration (LibraryFormat::duration,
// "–:––" when absent) and the heart of the track.
//
// Main thread.
#pragma once

#include "MusicBackendKit/LibraryTrack.h"

#include <QVariant>

#include <optional>

namespace Tavlen {

class PlayerModel;

namespace TrackRow {

// Whether the artist line shows.
bool showsArtist(const MusicBackendKit::LibraryTrack& track, const std::optional<QString>& albumArtist);
QVariant data(const PlayerModel& player, const MusicBackendKit::LibraryTrack& track,
              const std::optional<QString>& albumArtist, int role);

} // namespace TrackRow
} // namespace Tavlen
