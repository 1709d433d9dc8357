// The open playlist's tracks, editable in place (the track list shows it for every open playlist,
// editable or not). Top to bottom: the reorder caption, the list, the edit bar.
//
//  - Caption "Reordering needs a newer Music Assistant." with "OK" ("library.playlist.reorderCaption"),
//    while the editor says reordering needs a newer server and the user has not dismissed it;
//    "OK" stores true under "library.playlists.reorderCaptionDismissed" (a stored value that is
//    not a bool counts as false), one flag for every playlist and server.
//  - The list: TrackRows without album artist, several rows selectable, the track menu and the
//    primary action of every track list, with "Remove from Playlist" going through askToRemove;
//    dragging out carries the pressed row's id alone.
//  - PlaylistEditBar under the list.
//
// Rows are positions: a playlist may hold a track twice, so removals, moves and the confirmation
// name rows as (index, id) pairs, and the editor acts only on pairs whose index still holds that
// id. The view never changes its rows itself; every change comes from the editor's rows through
// the host (setContent).
//
// Removal (askToRemove, the Delete key, "Remove from Playlist"): nothing without rows or while the
// editor cannot remove; fewer than 10 rows go at once; 10 or more ask "Remove N tracks from
// “Name”?" (N the number of rows) with "Remove" and "Cancel" (a window-modal box, a new one each
// time); at "Remove" the rows that still hold their ids go.
//
// Drags: a drag that starts and ends in this list is a reorder (only while the editor can
// reorder; the rows dragged are the selection when the pressed row is selected, else the pressed
// row, and only a single row moves), and never an add; drags from elsewhere add to the open
// playlist through the drop rule of the add-to-playlist menu.
//
// Selection upkeep: a removal or a move keeps the surviving rows selected; after any other change
// of the rows the selection is rebuilt by id, the k-th selected copy of a track taking its k-th
// copy in the new rows (rows that vanished leave it). Another playlist starts with no selection.
//
// Source switch (setLibrary with another model) and another playlist close the removal
// confirmation without acting.
//
// Main thread.
#pragma once

#include "ConfirmationBox.h"
#include "Widgets/LibraryListView.h"
#include "LibraryPlaybackActions.h"
#include "Widgets/MenuEntry.h"
#include "PlaylistTrackRows.h"
#include "MusicBackendKit/LibraryPlaylist.h"
#include "MusicBackendKit/LibraryTrack.h"

#include <QList>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QMimeData;

namespace LibraryBrowser {
class LibraryBrowserModel;
}

namespace Tavlen {

class PlayerModel;
class PlaylistEditBar;

class PlaylistTracksView final : public QWidget {
    Q_OBJECT

public:
    // Removals of this many rows or more ask first.
    static constexpr int confirmationThreshold = 10;

    // "library.playlists.reorderCaptionDismissed"
    static QString captionDismissedKey();
    // The type of the row-drag marker a drag from this list carries beside the library payload.
    static QString rowDragMimeType();

    explicit PlaylistTracksView(PlayerModel& player, QWidget* parent = nullptr);
    ~PlaylistTracksView() override;

    // The active library; another model closes the removal confirmation.
    void setLibrary(std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library);
    // The playlist shown and its rows, as the host passes them.
    void setContent(const MusicBackendKit::LibraryPlaylist& playlist,
                    const QList<MusicBackendKit::LibraryTrack>& tracks);

    LibraryListView& list() const { return *list_; }
    PlaylistTrackRows& rows() const { return *rows_; }
    PlaylistEditBar& editBar() const { return *editBar_; }
    QWidget& caption() const { return *caption_; }
    // The open removal confirmation; null when none.
    QMessageBox* removalConfirmation() const { return confirmation_.box(); }
    // The selected rows, ascending.
    QList<int> selectedRows() const { return list_->selectedRowsInOrder(); }
    // What the list's gestures act with now.
    LibraryPlaybackActions::TrackActions actions();
    // The track menu for rows acted on (ascending).
    QList<MenuEntry> menu(const QList<int>& rows);
    // The drag of a row: the row's id, and the marker of a drag from this list.
    QMimeData* dragPayload(int row) const;

private:
    struct RowDrag {
        int view = 0;
        QList<int> rows;
        int pressed = -1;
        QString id;
    };
    using ActedRow = LibraryPlaybackActions::ActedRow;

    QList<ActedRow> acted(const QList<int>& rows) const;
    void askToRemove(const QList<ActedRow>& rows);
    void remove(const QList<ActedRow>& rows);
    void presentConfirmation(const QList<ActedRow>& rows);
    QString confirmTitle(qsizetype count) const;
    bool drop(const QMimeData& data, const LibraryListView::DropPlace& place, bool perform);
    bool reorder(const RowDrag& drag, int gap);
    std::optional<RowDrag> rowDrag(const QMimeData& data) const;
    void reselect(const QList<MusicBackendKit::MediaID>& selectedIDs);
    void deselect(const QList<ActedRow>& rows);
    void refreshCaption();
    bool captionDismissed() const;

    PlayerModel& player_;
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library_;
    QList<QMetaObject::Connection> connections_;
    std::optional<MusicBackendKit::LibraryPlaylist> playlist_;
    std::optional<PlaylistTrackRows::Edit> expected_;
    const int token_;
    QWidget* caption_;
    LibraryListView* list_;
    PlaylistTrackRows* rows_;
    PlaylistEditBar* editBar_;
    ConfirmationBox confirmation_;
};

} // namespace Tavlen
