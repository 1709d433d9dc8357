// The discover section's content column: the selected recommendation row of the library's
// discover model, or "Select a row" with "sparkles" when no loaded row has the selected key.
// For a row ("library.discover.items"), under a slim title bar with the row's name, by the state
// of its items:
//   idle, loading   a centred progress indicator
//   failed          "Couldn't load " + name, the message, Retry → refresh(row)
//   loaded          the header (name, subtitle when not empty, "Play All", the icon-only
//                   "Refresh" → refresh(row)) over "Nothing here yet" (the row's symbol and
//                   subtitle) for no items, else the item list: several rows selectable, the
//                   context menu and the primary action (double-click or Return).
// While shown, the row's items load when they are idle or failed: when the content first shows
// and each time the selected key changes (loadItemsIfNeeded).
//
// Playing: the media ids of the acted-on items in list order, items without one left out; none
// plays nothing. "Play", the primary action and "Play All" replace the queue from the first id
// and then schedule the discover model's refresh of the loaded rows; "Add to Queue" appends and
// schedules nothing. The menu: "Play", "Add to Queue" (both disabled without a media id), and
// with playlist editing a separator and "Add to Playlist" for the album and track ids alone.
//
// The selection (item ids) is the view's: it survives a change of row and a reload of the items,
// and starts empty each time the content shows anew.
//
// Main thread.
#pragma once

#include "AlbumArtView.h"
#include "Widgets/MenuEntry.h"
#include "MusicBackendKit/MediaID.h"
#include "MusicBackendKit/RecommendationItem.h"
#include "MusicBackendKit/RecommendationRow.h"

#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace LibraryBrowser {
class LibraryBrowserModel;
}

namespace Tavlen {

class DiscoverItemsAdapter;
class LibraryListView;
class PlaceholderView;
class PlayerModel;
class ProgressView;

class DiscoverRowView final : public QWidget {
    Q_OBJECT

public:
    enum class State { selectRow, progress, failed, empty, loaded };

    DiscoverRowView(PlayerModel& player, AlbumArtView::ActiveCache artwork, QWidget* parent = nullptr);
    ~DiscoverRowView() override;

    // The model shown; null shows "Select a row". Rebinding drops the old model's connections.
    void setLibrary(std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library);

    State state() const { return state_; }
    const std::optional<MusicBackendKit::RecommendationRow>& row() const { return row_; }
    QString title() const;
    const QSet<QString>& selection() const { return selection_; }
    LibraryListView& list() const { return *list_; }
    DiscoverItemsAdapter& items() const { return *items_; }
    PlaceholderView& selectRowPlaceholder() const { return *selectRow_; }
    PlaceholderView& failedPlaceholder() const { return *failed_; }
    PlaceholderView& emptyPlaceholder() const { return *empty_; }
    QPushButton& playAllButton() const { return *playAll_; }
    QToolButton& refreshButton() const { return *refresh_; }
    QLabel& subtitleLabel() const { return *subtitle_; }

    // The media ids of the items whose id is in `ids`, in list order, leaving out items without one.
    static QList<MusicBackendKit::MediaID> playable(const QSet<QString>& ids,
                                                    const QList<MusicBackendKit::RecommendationItem>& items);
    // The menu for the acted-on rows (ascending).
    QList<MenuEntry> menu(const QList<int>& rows) const;
    // Replaces the queue with `ids` and schedules the refresh of the loaded rows; nothing for none.
    void play(const QList<MusicBackendKit::MediaID>& ids) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void setItems(const QList<MusicBackendKit::RecommendationItem>& items);
    void selectionEdited();
    QSet<QString> idsOf(const QList<int>& rows) const;
    void requestArtwork(const QList<int>& rows);

    PlayerModel& player_;
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library_;
    QList<QMetaObject::Connection> connections_;
    QStackedLayout* stack_;
    PlaceholderView* selectRow_;
    QWidget* content_;
    QLabel* titleBar_;
    QStackedLayout* rowStack_;
    ProgressView* progress_;
    PlaceholderView* failed_;
    QWidget* loaded_;
    QLabel* name_;
    QLabel* subtitle_;
    QPushButton* playAll_;
    QToolButton* refresh_;
    QStackedLayout* itemsStack_;
    PlaceholderView* empty_;
    AlbumArtView* artwork_;
    LibraryListView* list_;
    DiscoverItemsAdapter* items_;
    State state_ = State::selectRow;
    std::optional<MusicBackendKit::RecommendationRow> row_;
    // The key whose items were asked for since the content showed.
    std::optional<QString> askedKey_;
    QSet<QString> selection_;
    bool applyingSelection_ = false;
};

} // namespace Tavlen
