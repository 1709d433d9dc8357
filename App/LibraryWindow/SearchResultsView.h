// The content column while a search is active, by the browser model's search phase: "Searching…"
// (idle or searching), "Search failed" with the message verbatim and "Retry" ("library.retry",
// searchNow()), the no-results placeholder ("magnifyingglass", "No results for “text”"), or one
// list with the sections Artists (the result's artists merged by ArtistGrouper; a click, Return or
// Space selects the group), Albums (AlbumRow with the artist; a click, Return or Space selects the
// album, a right-click opens the album menu, a row drags its one id) and Tracks (title and artist
// line; the list's track actions over the result's tracks, no album: menu, double-click or
// Return, dragging one id). Header rows cannot be selected; artist, album and track rows can, so
// Tab and the arrows reach every result, but the track actions act on the selected tracks alone
// (the selection is the view's own; its tracks are kept across new results). Named
// "library.results" in every state.
//
// Main thread.
#pragma once

#include "AlbumArtView.h"
#include "LibraryPlaybackActions.h"
#include "Widgets/MenuEntry.h"
#include "MusicBackendKit/ArtistGroup.h"
#include "MusicBackendKit/LibraryAlbum.h"
#include "MusicBackendKit/LibraryTrack.h"
#include "MusicBackendKit/SearchResults.h"

#include <QAbstractListModel>
#include <QWidget>

#include <memory>

class QMimeData;
class QStackedLayout;

namespace LibraryBrowser {
class LibraryBrowserModel;
}

namespace Tavlen {

class LibraryListView;
class PlaceholderView;
class PlayerModel;
class ProgressView;

// The rows of a loaded result: section headers, artist groups, albums and tracks.
class SearchResultsModel final : public QAbstractListModel {
    Q_OBJECT

public:
    struct Row {
        enum class Kind { header, artist, album, track };
        Kind kind = Kind::header;
        QString header;
        MusicBackendKit::ArtistGroup artist;
        MusicBackendKit::LibraryAlbum album;
        qsizetype track = -1; // index into the result's tracks
    };
    static constexpr int artistArtworkSide = 28;

    explicit SearchResultsModel(PlayerModel& player, QObject* parent = nullptr);

    void setResults(const MusicBackendKit::SearchResults& results);
    const QList<Row>& rows() const { return rows_; }
    const QList<MusicBackendKit::LibraryTrack>& tracks() const { return tracks_; }

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    PlayerModel& player_;
    QList<Row> rows_;
    QList<MusicBackendKit::LibraryTrack> tracks_;
};

class SearchResultsView final : public QWidget {
    Q_OBJECT

public:
    enum class State { searching, failed, noResults, list };

    SearchResultsView(PlayerModel& player, AlbumArtView::ActiveCache artwork, QWidget* parent = nullptr);
    ~SearchResultsView() override;

    void setLibrary(std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library);

    State state() const { return state_; }
    SearchResultsModel& results() const { return *results_; }
    LibraryListView& list() const { return *list_; }
    AlbumArtView& artwork() const { return *artwork_; }
    // The menu of a right-click on `row` (-1: empty space) with the track rows acted on.
    QList<MenuEntry> menu(int row, const QList<int>& actedRows) const;
    QMimeData* dragPayload(int row) const;
    // What a click, Return or Space on a row does: selects an artist group or an album.
    void openRow(int row);
    // The primary action on the acted-on rows.
    void primary(const QList<int>& actedRows);

private:
    void refresh();
    LibraryPlaybackActions::TrackActions actions() const;
    QList<LibraryPlaybackActions::ActedRow> acted(const QList<int>& rows) const;
    void requestArtwork(const QList<int>& rows);
    void showArrived(const MusicBackendKit::ArtworkRef& ref);

    PlayerModel& player_;
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library_;
    QList<QMetaObject::Connection> connections_;
    AlbumArtView* artwork_;
    QStackedLayout* stack_;
    ProgressView* progress_;
    PlaceholderView* failed_;
    PlaceholderView* noResults_;
    LibraryListView* list_;
    SearchResultsModel* results_;
    std::optional<MusicBackendKit::SearchResults> shown_;
    State state_ = State::searching;
};

} // namespace Tavlen
