// A list of radio stations: the radio section's content over the library's own stations, or the
// favourite stations in the favourites detail. PagedListView with RadioRow rows ("No radio
// stations" when the loaded list is empty); the selected station is the view's own (a click
// selects it, nothing else). The context menu acts on the right-clicked station (nothing on empty
// space): "Play" (disabled for nothing), a separator, the favourite entry. A double-click or
// Return plays the first acted-on station of the list alone, replacing the queue from its start.
// The whole list is named "library.radio".
//
// Main thread.
#pragma once

#include "AlbumArtView.h"
#include "Widgets/MenuEntry.h"
#include "LibraryBrowser/PagedList.h"
#include "MusicBackendKit/LibraryRadio.h"

#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

namespace LibraryBrowser {
class LibraryBrowserModel;
}

namespace Tavlen {

class LibraryListView;
class PagedListView;
class PlayerModel;

class RadioListView final : public QWidget {
    Q_OBJECT

public:
    // `list` null: the library's own stations.
    RadioListView(PlayerModel& player, std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library,
                  std::shared_ptr<LibraryBrowser::PagedList<MusicBackendKit::LibraryRadio>> list,
                  AlbumArtView::ActiveCache artwork, QWidget* parent = nullptr);
    ~RadioListView() override;

    PagedListView& pagedList() const { return *paged_; }
    LibraryListView& list() const;
    const std::optional<MusicBackendKit::MediaID>& selected() const { return selected_; }
    // The menu for the acted-on rows (none for empty space).
    QList<MenuEntry> menu(const QList<int>& rows) const;
    // Plays the first station of the list whose id is in `ids`, alone; nothing when none is.
    void play(const QSet<MusicBackendKit::MediaID>& ids) const;

private:
    QSet<MusicBackendKit::MediaID> idsOf(const QList<int>& rows) const;
    void requestArtwork(const QList<int>& rows);
    void showArrived(const MusicBackendKit::ArtworkRef& ref);

    PlayerModel& player_;
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library_;
    std::shared_ptr<LibraryBrowser::PagedList<MusicBackendKit::LibraryRadio>> radios_;
    AlbumArtView* artwork_;
    PagedListView* paged_;
    std::optional<MusicBackendKit::MediaID> selected_;
};

} // namespace Tavlen
