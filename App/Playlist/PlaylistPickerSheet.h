// The load-playlist picker: a dialog over the active library's playlists, which it neither loads
// nor plays; it reports one decision through decided and never closes itself (the presenter
// closes it when told).
//
// Layout, a vertical stack 12 px apart, inset 20 px: the title "Load Playlist" in bold; a search
// field (placeholder "Search", object and accessible name "playlist.picker.search"); the tree
// (object and accessible name "playlist.picker.list", at least 320 × 300, single selection) with
// one header row per group of the matching playlists and the group's playlists beneath, always
// expanded; a row with a stretch, "Cancel" and "Load" (the default button, disabled while nothing
// is chosen). An overlay over the tree reads "Loading…" while the list loads with nothing to show,
// "No playlists" otherwise when nothing matches.
//
//   matching   the loaded playlists whose name contains the trimmed search (case-insensitive),
//              all of them for a blank search; recomputed on every edit and list change
//   selection  kept as a MediaID, so a refilter keeps it while the playlist is still listed
//   chosen     the first matching playlist with the selected id, else none
//
// decided is emitted exactly once: "Cancel", Escape and closing give none, "Load" gives chosen, a
// double click on a playlist row gives that playlist. Whenever rows come into view (a change, a
// scroll, a resize) the last shown playlist goes to the paged list's loadMoreIfNeeded.
//
// Main thread only. It keeps the browser model it was built with (a source switch does not
// change what it shows).
#pragma once

#include "MusicBackendKit/LibraryPlaylist.h"

#include <QDialog>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace LibraryBrowser {
class LibraryBrowserModel;
template <typename T>
class PagedList;
}

namespace Tavlen {

class PlaylistPickerListModel;

class PlaylistPickerSheet : public QDialog {
    Q_OBJECT

public:
    explicit PlaylistPickerSheet(std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library,
                                 QWidget* parent = nullptr);
    ~PlaylistPickerSheet() override;

    QList<MusicBackendKit::LibraryPlaylist> matching() const;
    std::optional<MusicBackendKit::LibraryPlaylist> chosen() const;
    const std::optional<MusicBackendKit::MediaID>& selection() const { return selection_; }

    QLineEdit* searchField() const { return search_; }
    QTreeView* list() const { return list_; }
    PlaylistPickerListModel* listModel() const { return listModel_; }
    QLabel* overlay() const { return overlay_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* loadButton() const { return load_; }

Q_SIGNALS:
    // The one decision: the playlist to load, or none.
    void decided(const std::optional<MusicBackendKit::LibraryPlaylist>& chosen);

public Q_SLOTS:
    // Escape and the window's close: finishes with none; the dialog stays until the presenter
    // closes it.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void followSelection();
    void followChosen();
    void loadMoreForShownRows();
    void finish(const std::optional<MusicBackendKit::LibraryPlaylist>& result);

    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library_;
    std::shared_ptr<LibraryBrowser::PagedList<MusicBackendKit::LibraryPlaylist>> playlists_;
    bool finished_ = false;
    bool refreshing_ = false;
    std::optional<MusicBackendKit::MediaID> selection_;
    QLineEdit* search_;
    QTreeView* list_;
    PlaylistPickerListModel* listModel_;
    QLabel* overlay_;
    QPushButton* cancel_;
    QPushButton* load_;
};

} // namespace Tavlen
