// A paged list of albums (the Albums section over allAlbums with the artist shown, or an
// artist's albums without it), on PagedListView with AlbumRow rows and their artwork: a click
// selects the album in the browser model, a double-click (or Return) plays it from its first
// track, a right-click opens the album menu of the row under the pointer, and a row drags its one
// album id. The whole list is named "library.albums" or "library.artistAlbums"; "No albums" when
// the loaded list is empty.
//
// Artwork: the list's AlbumArtView loads thumbnails for the rows that enter view, and the rows
// showing an arrived reference repaint.
//
// Main thread.
#pragma once

#include "AlbumArtView.h"
#include "Widgets/MenuEntry.h"
#include "LibraryBrowser/PagedList.h"
#include "MusicBackendKit/LibraryAlbum.h"

#include <QWidget>

#include <memory>

class QMimeData;

namespace LibraryBrowser {
class LibraryBrowserModel;
}

namespace Tavlen {

class LibraryListView;
class PagedListView;
class PlayerModel;

class AlbumListView final : public QWidget {
    Q_OBJECT

public:
    AlbumListView(PlayerModel& player, std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library,
                  std::shared_ptr<LibraryBrowser::PagedList<MusicBackendKit::LibraryAlbum>> list, bool showsArtist,
                  AlbumArtView::ActiveCache artwork, QWidget* parent = nullptr);
    ~AlbumListView() override;

    PagedListView& pagedList() const { return *paged_; }
    LibraryListView& list() const;
    AlbumArtView& artwork() const { return *artwork_; }
    // The album menu of a row; empty for the footer.
    QList<MenuEntry> menu(int row) const;
    // The drag payload of a row (the caller's); null for the footer.
    QMimeData* dragPayload(int row) const;

private:
    void showArrived(const MusicBackendKit::ArtworkRef& ref);
    void requestArtwork(const QList<int>& rows);

    PlayerModel& player_;
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library_;
    std::shared_ptr<LibraryBrowser::PagedList<MusicBackendKit::LibraryAlbum>> albums_;
    AlbumArtView* artwork_;
    PagedListView* paged_;
};

} // namespace Tavlen
