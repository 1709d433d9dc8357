// The Artists section: the active library's artists merged into artist groups (one row per name
// across sources), on PagedListView over the artists list with the browser model's artistRows()
// (recomputed on each itemsChanged and compared by group id). Paging id: the group's last member.
// A row shows the group's artwork at 28 px and its name, with the heart of the group's first
// member; its context menu holds only the favourite entry of that first member (the other members
// have neither). A click selects the group. Named "library.artists"; "No artists" when empty.
//
// Main thread.
#pragma once

#include "AlbumArtView.h"
#include "Widgets/MenuEntry.h"

#include <QWidget>

#include <memory>

namespace LibraryBrowser {
class LibraryBrowserModel;
}

namespace Tavlen {

class LibraryListView;
class PagedListView;
class PlayerModel;

class ArtistListView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int artworkSide = 28;

    ArtistListView(PlayerModel& player, std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library,
                   AlbumArtView::ActiveCache artwork, QWidget* parent = nullptr);
    ~ArtistListView() override;

    PagedListView& pagedList() const { return *paged_; }
    LibraryListView& list() const;
    AlbumArtView& artwork() const { return *artwork_; }
    // The row's menu: the first member's favourite entry; empty without the capability.
    QList<MenuEntry> menu(int row) const;

private:
    void requestArtwork(const QList<int>& rows);
    void showArrived(const MusicBackendKit::ArtworkRef& ref);

    PlayerModel& player_;
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library_;
    AlbumArtView* artwork_;
    PagedListView* paged_;
};

} // namespace Tavlen
