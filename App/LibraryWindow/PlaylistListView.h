// The Playlists section: the active library's playlists grouped by origin (PlaylistGrouping's
// rows, worked out once per change of the loaded list), on PagedListView over the playlists list,
// with the playlists model's message bar under it; list and bar together are "library.playlists".
// "No playlists" when the loaded list is empty.
//
//  - Header rows: the group's title upper-cased (caption, semibold, secondary), the lock
//    "lock.fill" ("Read-only") for a read-only group; not indented, never selected, no menu, no
//    drops. Paging id: the last playlist of the group.
//  - Playlist rows: indented 8 px, the name, "∞" for a dynamic playlist or the track count in
//    monospaced digits (nothing without one), the heart; selected from `selectedPlaylist`, a
//    click selects the playlist through the browser model. Paging id: the playlist.
//  - A playlist row's menu: the favourite entry, then with playlistEditing "New Playlist…",
//    separator, "Rename…" ("library.playlist.rename"), "Delete…" (both enabled by the rights, with
//    the refusal as tooltip, and checking the right again when chosen), separator, "Export as
//    M3U8…" (needs a library id), "Import Playlist…".
//  - Each playlist row is a drop target for library items (the add-to-playlist drop rule).
//  - The Delete key on the list asks to delete the selected playlist when it may be deleted.
//
// Main thread.
#pragma once

#include "Widgets/LibraryListView.h"
#include "Widgets/MenuEntry.h"
#include "LibraryBrowser/PlaylistGrouping.h"

#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class QMimeData;

namespace LibraryBrowser {
class LibraryBrowserModel;
}

namespace Tavlen {

class PagedListView;
class PlayerModel;
class PlaylistMessageBar;

class PlaylistListView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int rowIndent = 8;

    PlaylistListView(PlayerModel& player, std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library,
                     QWidget* parent = nullptr);
    ~PlaylistListView() override;

    PagedListView& pagedList() const { return *paged_; }
    LibraryListView& list() const;
    PlaylistMessageBar& messageBar() const { return *messageBar_; }
    // The rows shown: headers and playlists.
    const QList<LibraryBrowser::PlaylistGrouping::Row>& rows() const { return *rows_; }
    // The playlist of a row; none for headers, the footer and rows out of range.
    std::optional<MusicBackendKit::LibraryPlaylist> playlist(int row) const;
    // The row's context menu; empty for headers.
    QList<MenuEntry> menu(int row) const;
    // The Delete command: the selected playlist awaits delete confirmation when it may be deleted.
    void deleteSelected();

private:
    bool drop(const QMimeData& data, const LibraryListView::DropPlace& place, bool perform);

    PlayerModel& player_;
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library_;
    std::shared_ptr<QList<LibraryBrowser::PlaylistGrouping::Row>> rows_;
    PagedListView* paged_;
    PlaylistMessageBar* messageBar_;
};

} // namespace Tavlen
