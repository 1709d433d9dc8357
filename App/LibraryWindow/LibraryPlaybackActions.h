// The playback commands every track list and album cell of the library window shares: the track
// menu of a selection, the primary action (double-click or Return) of a track list, the album
// menu, and the album's double-click. They keep no state; each menu is built when it opens, from
// the values of that moment, and every command goes to the player model (playFromLibrary,
// addToPlaylist, setFavorite) or to the open playlist's editor.
//
// Track menu, for the acted-on rows S (top to bottom):
//   "Play" (disabled for no rows), "Add to Queue" (disabled for no rows), separator,
//   "Add to Playlist" (the ids of S in list order), the favourite entry (the stored flags of S
//   from `rows`, first row wins),
//   group A (an editor with an open playlist whose editing has addRemove): separator,
//     "Remove from Playlist" (disabled for no rows or !canRemove): the `remove` action with the
//     acted-on rows when given, else editor.remove(ids of S);
//   group B (inside A, editing has reorder, exactly one acted-on row at index i):
//     "Move Up" → editor.move({i}, i − 1), disabled on the editor's first row or !canReorder;
//     "Move Down" → editor.move({i}, i + 2), disabled on its last row or !canReorder.
// Rows, not ids, are acted on in groups A and B (a playlist may hold a track twice): an entry
// whose row no longer holds the same id in editor.rows when chosen does nothing.
//
// Main thread.
#pragma once

#include "Widgets/MenuEntry.h"
#include "MusicBackendKit/LibraryTrack.h"
#include "MusicBackendKit/MediaID.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

namespace LibraryBrowser {
class PlaylistEditor;
}

namespace Tavlen {

class PlayerModel;

namespace LibraryPlaybackActions {

// A row acted on: its index in the list and its id.
using ActedRow = std::pair<qsizetype, MusicBackendKit::MediaID>;

struct TrackActions {
    QList<MusicBackendKit::LibraryTrack> rows;     // the tracks the list shows, in display order
    std::optional<MusicBackendKit::MediaID> album; // the album the list shows; none outside one
    std::shared_ptr<LibraryBrowser::PlaylistEditor> editor; // the open playlist's; null outside one
    std::function<void(const QList<ActedRow>&)> remove;     // replaces the editor's remove when given
};

// The acted-on rows as ids, in list order (the rows' order).
QList<MusicBackendKit::MediaID> ids(const QList<ActedRow>& acted);

// The track menu for the acted-on rows (ascending indices into actions.rows).
QList<MenuEntry> trackMenu(PlayerModel& player, const TrackActions& actions, const QList<ActedRow>& acted);
// The primary action: what "Play" does, without a disabled test; no rows do nothing.
void play(PlayerModel& player, const TrackActions& actions, const QList<ActedRow>& acted);

// The album menu: "Play", "Add to Queue", separator, "Add to Playlist" with the one id, the
// favourite entry with the album's stored flag. Nothing is disabled.
QList<MenuEntry> albumMenu(PlayerModel& player, const MusicBackendKit::MediaID& album, std::optional<bool> favorite);
// The album's double-click: the album from its first track, replacing the queue.
void playAlbum(PlayerModel& player, const MusicBackendKit::MediaID& album);

} // namespace LibraryPlaybackActions
} // namespace Tavlen
