// The detail column's tracks of the selected album or playlist, in the five states of the
// browser model's track list: idle (an empty area), loading (a centred progress indicator),
// failed ("Couldn't load the tracks", the message, "Retry" → retryTracks()), loaded without
// tracks ("No tracks"), and loaded: the header (the heading in title-3 bold, the summary of count
// and total time, and for an open playlist the detail line with the lock of a read-only one,
// "library.playlist.detail") above a plain list with several rows selectable (the view's own
// selection), the track menu, the primary action (double-click or Return) and dragging a row's
// one id. The heading (the album's title, else the playlist's name, else empty) is also the
// column's title, shown in the slim title bar "library.detail.title" unless the owner shows it.
// The whole view is named "library.tracks".
//
// An album selection wins over a playlist selection everywhere here. For an open playlist, editable
// or not, the playlist's track editor (PlaylistTracksView) takes the plain list's place.
//
// Focus: focusTracks() gives the keyboard to the tracks shown (the plain list or the playlist's);
// while they load the view holds it itself and hands it on when they come, unless it moved on.
//
// Main thread.
#pragma once

#include "LibraryPlaybackActions.h"
#include "Widgets/MenuEntry.h"

#include <QWidget>

#include <memory>

class QLabel;
class QMimeData;
class QStackedLayout;

namespace LibraryBrowser {
class LibraryBrowserModel;
}

namespace Tavlen {

class LibraryListView;
class PlaceholderView;
class PlayerModel;
class PlaylistTracksView;
class ProgressView;
class TrackRowsModel;

class TrackListView final : public QWidget {
    Q_OBJECT

public:
    enum class State { idle, loading, failed, empty, loaded };

    explicit TrackListView(PlayerModel& player, QWidget* parent = nullptr);
    ~TrackListView() override;

    // The model shown; null shows nothing. Rebinding drops the old model's connections.
    void setLibrary(std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library);
    // Whether the view shows its own title bar (an owner with a title bar of its own hides it).
    void setShowsTitleBar(bool shows);

    State state() const { return state_; }
    QString heading() const { return heading_; }
    QString summary() const;
    LibraryListView& list() const { return *list_; }
    TrackRowsModel& rows() const { return *rows_; }
    // The open playlist's tracks (shown in the plain list's place).
    PlaylistTracksView& playlistTracks() const { return *playlistTracks_; }
    // What the list's gestures act with now.
    LibraryPlaybackActions::TrackActions actions() const;
    // The track menu for rows acted on (ascending).
    QList<MenuEntry> menu(const QList<int>& rows) const;
    QMimeData* dragPayload(int row) const;
    // Gives the focus to the tracks, now or once they are shown.
    void focusTracks();

Q_SIGNALS:
    void headingChanged();

private:
    void refresh();
    LibraryListView& shownList() const;
    QList<LibraryPlaybackActions::ActedRow> acted(const QList<int>& rows) const;

    PlayerModel& player_;
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library_;
    QList<QMetaObject::Connection> connections_;
    QLabel* titleBar_;
    QStackedLayout* stack_;
    QWidget* idle_;
    ProgressView* progress_;
    PlaceholderView* failed_;
    PlaceholderView* empty_;
    QWidget* loaded_;
    QLabel* headingLabel_;
    QLabel* summaryLabel_;
    QWidget* playlistDetail_;
    QLabel* lock_;
    QLabel* playlistDetailText_;
    LibraryListView* list_;
    TrackRowsModel* rows_;
    PlaylistTracksView* playlistTracks_;
    State state_ = State::idle;
    QString heading_;
};

} // namespace Tavlen
