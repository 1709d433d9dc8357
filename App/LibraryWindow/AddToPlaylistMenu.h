// The library window's two ways of putting library items into a playlist:
//  - entry(): the "Add to Playlist" submenu of the track, album and recommendation menus. Absent
//    when the active library's playlists backend lacks playlistEditing; disabled for no items;
//    its lines are the playlists model's addEntries excluding the open playlist (the playlist
//    selected in the playlists section), each adding the items through the player model, and
//    "New Playlist…", which asks the name sheet to create a playlist with the items.
//  - addsDroppedItems(): the drop rule list views call from dropEvent for a row's playlist.
//
// Main thread.
#pragma once

#include "Widgets/MenuEntry.h"
#include "MusicBackendKit/LibraryPlaylist.h"
#include "MusicBackendKit/MediaID.h"

#include <QList>

#include <optional>

class QMimeData;

namespace LibraryBrowser {
class LibraryBrowserModel;
class PlaylistsModel;
}

namespace Tavlen {

class PlayerModel;

namespace AddToPlaylistMenu {

// The playlist whose tracks the playlists section shows: the selected playlist while the section
// is playlists, else none.
std::optional<MusicBackendKit::MediaID> openPlaylist(const LibraryBrowser::LibraryBrowserModel& library);

// The submenu for `items` (in the caller's order), read from the active library now; none
// without playlistEditing.
std::optional<MenuEntry> entry(PlayerModel& player, const QList<MusicBackendKit::MediaID>& items);

// Whether the data carries our payload type (a drag may enter).
bool offersItems(const QMimeData& data);

// The drop of `data` on a row showing `playlist`: refused (false, nothing called) without a
// playlist, for a playlist without addRemove, for a library without playlistEditing, for a
// payload that does not read, or when no album or track id is left; otherwise adds the album and
// track ids in payload order (duplicates kept) through player.addToPlaylist and answers true.
bool addsDroppedItems(const QMimeData& data, const std::optional<MusicBackendKit::LibraryPlaylist>& playlist,
                      PlayerModel& player);

} // namespace AddToPlaylistMenu
} // namespace Tavlen
