/*
 * Turns a loaded search result into one flat list of header, artist-group, album and track rows,
 * and shows that list or a searching, failed or no-results page according to the browser model's
 * search phase. SearchResultsModel keeps the tracks in their own list, and each track row holds an
 * index into it, so the view's actions, menus, drags and selection keeping all reach a track
 * through rows() and then tracks(). setLibrary binds the view to a browser model, and each
 * searchChanged or searchTextChanged calls refresh. refresh resets the model only when the results
 * differ from those shown. Clicks and opens go to openRow, which hands artist groups and albums to
 * the browser model's select. Rows that come into view ask the artwork view for their images, and
 * each image that arrives repaints the viewport.
 */
#include "SearchResultsView.h"

#include "AlbumRow.h"
#include "Widgets/LibraryListView.h"
#include "LibraryRowDelegate.h"
#include "Widgets/MenuBuilder.h"
#include "Widgets/PlaceholderView.h"
#include "Widgets/ProgressView.h"
#include "LibraryBrowser/FavoritesModel.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "MusicBackendKit/ArtistGrouper.h"
#include "MusicBackendKit/ArtistName.h"

#include <QItemSelectionModel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace Tavlen {

using LibraryBrowser::LibraryBrowserModel;
using Kind = SearchResultsModel::Row::Kind;
using PhaseKind = LibraryBrowserModel::SearchPhase::Kind;

// Rows ----------------------------------------------------------------------------------------------

SearchResultsModel::SearchResultsModel(PlayerModel& player, QObject* parent)
    : QAbstractListModel(parent), player_(player)
{
}

void SearchResultsModel::setResults(const MusicBackendKit::SearchResults& results)
{
    // All rows are rebuilt inside one reset, and each non-empty section gets its header row first.
    // For example, artists that ArtistGrouper returns as one group, no albums and 3 tracks give
    // header, artist, header, track, track, track: 6 rows, with the track rows holding indices 0,
    // 1 and 2.
    beginResetModel();
    rows_.clear();
    tracks_ = results.tracks;
    if (!results.artists.isEmpty()) {
        rows_ << Row{Kind::header, tr("Artists"), {}, {}, -1};
        for (const auto& group : MusicBackendKit::ArtistGrouper::group(results.artists))
            rows_ << Row{Kind::artist, {}, group, {}, -1};
    }
    if (!results.albums.isEmpty()) {
        rows_ << Row{Kind::header, tr("Albums"), {}, {}, -1};
        for (const auto& album : results.albums)
            rows_ << Row{Kind::album, {}, {}, album, -1};
    }
    if (!results.tracks.isEmpty()) {
        rows_ << Row{Kind::header, tr("Tracks"), {}, {}, -1};
        for (qsizetype track = 0; track < results.tracks.size(); ++track)
            rows_ << Row{Kind::track, {}, {}, {}, track};
    }
    endResetModel();
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const
{
    // A flat list, so only the invisible root has children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const
{
    // An index that is invalid or has a parent answers an invalid QVariant.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = rows_.at(index.row());
    switch (row.kind) {
    case Kind::header:
        // Header rows answer their section title for display and accessibility, and true for
        // IsHeaderRole; every other role is invalid.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return row.header;
        if (role == LibraryRowDelegate::IsHeaderRole)
            return true;
        return {};
    case Kind::artist:
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return row.artist.name;
        case LibraryRowDelegate::ArtworkSideRole:
            return artistArtworkSide;
        case LibraryRowDelegate::ArtworkRefRole:
            // An artist group without artwork answers an invalid QVariant instead of a raw value.
            return row.artist.artwork ? QVariant(row.artist.artwork->rawValue) : QVariant();
        default:
            return {};
        }
    case Kind::album:
        // Every role of an album row comes from AlbumRow::data.
        return AlbumRow::data(player_, row.album, true, role);
    case Kind::track: {
        // row.track indexes tracks_; both are set together in setResults, so the index stays in
        // range until the next reset.
        const auto& track = tracks_.at(row.track);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return track.title;
        case LibraryRowDelegate::DetailRole:
            // The detail line is a single secondary part: the track's artist name as
            // ArtistName::display formats it.
            return LibraryRowDelegate::detailValue({LibraryRowDelegate::DetailPart{
                MusicBackendKit::ArtistName::display(track.artistName), LibraryRowDelegate::Style::secondary, false}});
        default:
            return {};
        }
    }
    }
    return {};
}

Qt::ItemFlags SearchResultsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Headers are neither enabled nor selectable. Only album and track rows can be dragged, which
    // matches dragPayload answering null for the other kinds.
    switch (rows_.at(index.row()).kind) {
    case Kind::header:
        return Qt::NoItemFlags;
    // Artist and album rows are selectable so that the list's keys reach them.
    case Kind::artist:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    case Kind::album:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    case Kind::track:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    }
    return Qt::NoItemFlags;
}

// View ----------------------------------------------------------------------------------------------

SearchResultsView::SearchResultsView(PlayerModel& player, AlbumArtView::ActiveCache artwork, QWidget* parent)
    : QWidget(parent), player_(player), artwork_(new AlbumArtView(std::move(artwork), this)),
      progress_(new ProgressView(ProgressView::Size::regular)), failed_(new PlaceholderView),
      noResults_(new PlaceholderView), list_(new LibraryListView), results_(new SearchResultsModel(player, this))
{
    setObjectName(QStringLiteral("library.results"));
    progress_->setObjectName(QStringLiteral("library.results.progress"));
    progress_->setLabel(tr("Searching…"));
    failed_->setObjectName(QStringLiteral("library.results.failed"));
    noResults_->setObjectName(QStringLiteral("library.results.none"));
    list_->setObjectName(QStringLiteral("library.results.list"));
    // Header rows are lower than result rows.
    list_->setUniformItemSizes(false);
    list_->setModel(results_);
    list_->setOwnSelection(true);
    list_->setItemDelegate(new LibraryRowDelegate(player_, artwork_, list_));
    // Drags ask this view for their payload row by row.
    list_->setDragPayload([this](int row) { return dragPayload(row); });

    auto* host = new QWidget;
    stack_ = new QStackedLayout(host);
    // Every page is added to the stack once here; refresh only switches between them.
    for (QWidget* page : {static_cast<QWidget*>(progress_), static_cast<QWidget*>(failed_),
                          static_cast<QWidget*>(noResults_), static_cast<QWidget*>(list_)})
        stack_->addWidget(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(host);

    // A click, Return or Space opens an artist or album row; Return and a double-click play tracks.
    list_->setOpensRow([this](int row) {
        // Rows out of range, header rows and track rows do not open.
        if (row < 0 || row >= results_->rows().size())
            return false;
        const Kind kind = results_->rows().at(row).kind;
        return kind == Kind::artist || kind == Kind::album;
    });
    // A click and the list's opened signal both go to openRow, which ignores header and track
    // rows.
    connect(list_, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { openRow(index.row()); });
    connect(list_, &LibraryListView::opened, this, &SearchResultsView::openRow);
    connect(list_, &LibraryListView::primaryAction, this, &SearchResultsView::primary);
    connect(list_, &LibraryListView::contextMenuRequested, this,
            [this](int row, const QList<int>& rows, const QPoint& position) {
                MenuBuilder::popup(menu(row, rows), position, this);
            });
    connect(list_, &LibraryListView::rowsEntered, this, &SearchResultsView::requestArtwork);
    connect(artwork_, &AlbumArtView::imageArrived, this, &SearchResultsView::showArrived);
    // With no library bound yet, the phase counts as idle, so the view starts on the searching
    // page.
    refresh();
}

SearchResultsView::~SearchResultsView() = default;

void SearchResultsView::setLibrary(std::shared_ptr<LibraryBrowserModel> library)
{
    // Binding the same pointer again does nothing.
    if (library == library_)
        return;
    // The old model's connections are dropped before the new one is bound, so its signals no
    // longer reach this view.
    for (const auto& connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    library_ = std::move(library);
    // Clearing shown_ makes the next refresh reset the rows, even when the new model's results
    // equal the old.
    shown_.reset();
    if (library_) {
        connections_ << connect(library_.get(), &LibraryBrowserModel::searchChanged, this, &SearchResultsView::refresh);
        connections_ << connect(library_.get(), &LibraryBrowserModel::searchTextChanged, this,
                                &SearchResultsView::refresh);
        // The model may have no favorites; then no repaint connection is made.
        if (const auto& favorites = library_->favorites())
            connections_ << LibraryRowDelegate::repaintOnFavoriteChanges(*favorites, list_->viewport());
    }
    refresh();
}

void SearchResultsView::refresh()
{
    // No library counts as the idle phase.
    const auto phase = library_ ? library_->search() : LibraryBrowserModel::SearchPhase::idle();
    switch (phase.kind) {
    case PhaseKind::loaded:
        if (phase.results.isEmpty()) {
            state_ = State::noResults;
            noResults_->setContent(QStringLiteral("magnifyingglass"),
                                   tr("No results for “") + library_->searchText() + tr("”"));
            stack_->setCurrentWidget(noResults_);
        } else {
            state_ = State::list;
            // Comparing against the results last shown means a signal that brings the same results
            // leaves the rows and the selection untouched.
            if (shown_ != phase.results) {
                // The selection is the view's own and outlives new results.
                QSet<MusicBackendKit::MediaID> selected;
                // The ids of the selected tracks are collected before the reset; selected header,
                // artist and album rows are not kept.
                for (const int row : list_->selectedRowsInOrder()) {
                    if (results_->rows().at(row).kind == Kind::track)
                        selected.insert(results_->tracks().at(results_->rows().at(row).track).id);
                }
                shown_ = phase.results;
                results_->setResults(phase.results);
                // Reselects by id. For example, a track selected at row 5 whose id lands at row 3
                // in the new results comes back selected at row 3.
                for (int row = 0; row < results_->rows().size(); ++row) {
                    const auto& shownRow = results_->rows().at(row);
                    if (shownRow.kind == Kind::track && selected.contains(results_->tracks().at(shownRow.track).id))
                        list_->selectionModel()->select(results_->index(row), QItemSelectionModel::Select);
                }
            }
            stack_->setCurrentWidget(list_);
        }
        break;
    case PhaseKind::failed:
        state_ = State::failed;
        failed_->setContent(QStringLiteral("exclamationmark.triangle"), tr("Search failed"), phase.message);
        // Retry checks library_ when it is clicked, because the view may have been rebound or
        // cleared since.
        failed_->addAction(tr("Retry"), QStringLiteral("library.retry"), [this] {
            if (library_)
                library_->searchNow();
        });
        stack_->setCurrentWidget(failed_);
        break;
    // Both idle and searching show the progress page.
    case PhaseKind::idle:
    case PhaseKind::searching:
        state_ = State::searching;
        stack_->setCurrentWidget(progress_);
        break;
    }
}

LibraryPlaybackActions::TrackActions SearchResultsView::actions() const
{
    // The actions cover all of the result's tracks with no album set.
    LibraryPlaybackActions::TrackActions actions;
    actions.rows = results_->tracks();
    return actions;
}

QList<LibraryPlaybackActions::ActedRow> SearchResultsView::acted(const QList<int>& rows) const
{
    QList<LibraryPlaybackActions::ActedRow> result;
    // Skips rows out of range and rows that are not tracks. Each ActedRow pairs the index into
    // tracks() with the track's id, not the list row. For example, rows header, track 0, track 1
    // with acted rows 0 and 2 give one ActedRow(1, id of track 1).
    for (const int row : rows) {
        if (row < 0 || row >= results_->rows().size())
            continue;
        const auto& shown = results_->rows().at(row);
        if (shown.kind == Kind::track)
            result << LibraryPlaybackActions::ActedRow(shown.track, results_->tracks().at(shown.track).id);
    }
    return result;
}

QList<MenuEntry> SearchResultsView::menu(int row, const QList<int>& actedRows) const
{
    // An album row gets the album menu. Any other row, including -1 for empty space, headers and
    // artists, gets the track menu over the acted rows.
    if (row >= 0 && row < results_->rows().size() && results_->rows().at(row).kind == Kind::album) {
        const auto& album = results_->rows().at(row).album;
        return LibraryPlaybackActions::albumMenu(player_, album.id, album.isFavorite);
    }
    return LibraryPlaybackActions::trackMenu(player_, actions(), acted(actedRows));
}

QMimeData* SearchResultsView::dragPayload(int row) const
{
    // Album rows drag the album's id and track rows the track's id; rows out of range, headers and
    // artists drag nothing.
    if (row < 0 || row >= results_->rows().size())
        return nullptr;
    const auto& shown = results_->rows().at(row);
    if (shown.kind == Kind::album)
        return AlbumRow::payload(shown.album.id);
    if (shown.kind == Kind::track)
        return AlbumRow::payload(results_->tracks().at(shown.track).id);
    return nullptr;
}

void SearchResultsView::openRow(int row)
{
    // With no library, or a row out of range, this does nothing; header and track rows do nothing
    // either.
    if (!library_ || row < 0 || row >= results_->rows().size())
        return;
    const auto shown = results_->rows().at(row);
    if (shown.kind == Kind::artist)
        library_->select(shown.artist);
    else if (shown.kind == Kind::album)
        library_->select(shown.album);
}

void SearchResultsView::primary(const QList<int>& actedRows)
{
    LibraryPlaybackActions::play(player_, actions(), acted(actedRows));
}

void SearchResultsView::requestArtwork(const QList<int>& rows)
{
    for (const int row : rows) {
        // Only artist and album rows request artwork; tracks and headers ask for nothing.
        if (row >= results_->rows().size())
            continue;
        const auto& shown = results_->rows().at(row);
        if (shown.kind == Kind::artist)
            artwork_->request(shown.artist.artwork);
        else if (shown.kind == Kind::album)
            artwork_->request(shown.album.artwork);
    }
}

void SearchResultsView::showArrived(const MusicBackendKit::ArtworkRef&)
{
    // Repaints the whole viewport whatever image arrived, so every visible row picks up its
    // artwork.
    list_->viewport()->update();
}

} // namespace Tavlen
