// The favourites section's detail column: the selected kind's title as a heading (title-2 bold)
// over that kind's list, and, while an album or a playlist is selected in the library, its track
// list pushed in their place. The pushed page is derived from the library's selectedAlbum (which
// wins) and selectedPlaylist on every change, never stored; Back (the title bar's button) clears
// both, and so does a change of the favourites model's kind, which returns to the kind's list.
//
// The kinds' lists (built for each library, over the favourites model's paged lists):
//  - tracks: TrackRow rows without an album artist, "No favorite tracks"; a click only highlights
//    the row (the view's own selectedTrack); the track menu and primary action of the loaded
//    favourite tracks, outside any album or playlist.
//  - albums: AlbumListView with the artist shown; a click selects the album (pushing its tracks).
//  - artists: artwork at 28 px, the display name and the heart, "No favorite artists", no row
//    shown selected; a click selects the artist, which leaves for the artists section; the menu
//    holds the artist's favourite entry.
//  - playlists: name, "∞" or the track count, the heart, "No favorite playlists"; the selected
//    playlist shows selected; a click selects it (pushing its tracks); the menu holds its
//    favourite entry.
//  - radios: RadioListView over the favourite stations.
//
// The whole view is named "library.favorites.detail".
//
// Main thread.
#pragma once

#include "AlbumArtView.h"
#include "DetailColumnView.h"
#include "Widgets/MenuEntry.h"
#include "LibraryBrowser/FavoriteKind.h"
#include "MusicBackendKit/MediaID.h"

#include <QHash>
#include <QPointer>

#include <memory>
#include <optional>

class QStackedLayout;

namespace LibraryBrowser {
class LibraryBrowserModel;
}

namespace Tavlen {

class PagedListView;
class PlayerModel;

class FavoritesDetailView final : public DetailColumnView {
    Q_OBJECT

public:
    FavoritesDetailView(PlayerModel& player, AlbumArtView::ActiveCache artwork, QWidget* parent = nullptr);
    ~FavoritesDetailView() override;

    // The model shown; null shows nothing. Rebinding drops the old model's lists.
    void setLibrary(std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library);

    QString heading() const;
    // The list of a kind; null without a favourites model.
    QWidget* kindList(LibraryBrowser::FavoriteKind kind) const;
    // The paged list of the tracks, artists or playlists kind; null for the others.
    PagedListView* pagedList(LibraryBrowser::FavoriteKind kind) const;
    const std::optional<MusicBackendKit::MediaID>& selectedTrack() const { return selectedTrack_; }

    // The menus of the kinds' rows (ascending acted-on rows; a row for artists and playlists).
    QList<MenuEntry> trackMenu(const QList<int>& rows) const;
    QList<MenuEntry> artistMenu(int row) const;
    QList<MenuEntry> playlistMenu(int row) const;

private:
    void buildLists();
    QWidget* makeTrackList();
    QWidget* makeArtistList();
    QWidget* makePlaylistList();
    void kindChanged();
    void back() override;
    void refresh() override;

    PlayerModel& player_;
    AlbumArtView::ActiveCache artwork_;
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library_;
    QList<QMetaObject::Connection> connections_;
    QStackedLayout* kinds_;
    QHash<int, QPointer<QWidget>> kindLists_;
    QHash<int, QPointer<PagedListView>> pagedLists_;
    std::optional<MusicBackendKit::MediaID> selectedTrack_;
};

} // namespace Tavlen
