/*
 * Shows the favourites detail column: a heading with the selected kind's title above a stacked
 * layout holding one list per kind. setLibrary tears the lists down and rebuilds them for each
 * library. refresh() picks the stacked page from the favourites model's selectedKind, and shows
 * the pushed view while an album or playlist is selected. Tracks, artists and playlists use
 * PagedListView over a PagedListAdapter built here, while albums and radios use their own views.
 * Changing the kind clears the album and playlist selections, so nothing stays drilled into.
 */
#include "FavoritesDetailView.h"

#include "AlbumListView.h"
#include "AlbumRow.h"
#include "FavoriteKindsAdapter.h"
#include "FavoriteMenuItem.h"
#include "Widgets/LibraryListView.h"
#include "LibraryPlaybackActions.h"
#include "LibraryRowDelegate.h"
#include "Widgets/MenuBuilder.h"
#include "PagedListAdapter.h"
#include "PagedListView.h"
#include "RadioListView.h"
#include "TrackListView.h"
#include "TrackRow.h"
#include "LibraryBrowser/FavoritesModel.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/PlaylistGrouping.h"
#include "MusicBackendKit/ArtistName.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace Tavlen {

using LibraryBrowser::FavoriteKind;
using LibraryBrowser::FavoritesModel;
using LibraryBrowser::LibraryBrowserModel;
using MusicBackendKit::LibraryArtist;
using MusicBackendKit::LibraryPlaylist;
using MusicBackendKit::LibraryTrack;

namespace {

// Side length, in pixels, of the artwork in artist rows.
constexpr int favoritesDetailArtworkSide = 28;

// Row data for an artist. The name, artwork, favourite id and stored flag are answered here, and
// every other role goes to the shared favourite data, which drives the heart.
QVariant favoritesDetailArtistData(const PlayerModel& player, const LibraryArtist& artist, int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return MusicBackendKit::ArtistName::display(artist.name);
    case LibraryRowDelegate::ArtworkSideRole:
        return favoritesDetailArtworkSide;
    case LibraryRowDelegate::ArtworkRefRole:
        // An artist without artwork gives an invalid variant.
        return artist.artwork ? QVariant(artist.artwork->rawValue) : QVariant();
    case LibraryRowDelegate::FavoriteIDRole:
        return artist.id.description();
    case LibraryRowDelegate::FavoriteStoredRole:
        // An unknown stored flag gives an invalid variant rather than false.
        return artist.isFavorite ? QVariant(*artist.isFavorite) : QVariant();
    default:
        return LibraryRowDelegate::favoriteData(player, artist.id, artist.isFavorite, role);
    }
}

QVariant favoritesDetailPlaylistData(const PlayerModel& player, const LibraryPlaylist& playlist, int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return playlist.name;
    case LibraryRowDelegate::TrailingRole: {
        // When countText gives nothing, the row has no trailing text.
        const auto count = LibraryBrowser::PlaylistGrouping::countText(playlist);
        return count ? QVariant(*count) : QVariant();
    }
    case LibraryRowDelegate::FavoriteIDRole:
        return playlist.id.description();
    case LibraryRowDelegate::FavoriteStoredRole:
        return playlist.isFavorite ? QVariant(*playlist.isFavorite) : QVariant();
    default:
        return LibraryRowDelegate::favoriteData(player, playlist.id, playlist.isFavorite, role);
    }
}

// Rows one for one over a favourites list, with the row data of `data`.
template <typename T>
PagedListAdapter* favoritesDetailAdapter(const std::shared_ptr<LibraryBrowser::PagedList<T>>& list,
                                         std::function<QString(const T&)> title,
                                         std::function<QVariant(const T&, int role)> data)
{
    // The lambdas capture the raw pointer rather than the shared pointer, so they stay valid only
    // while the list outlives the adapter.
    LibraryBrowser::PagedList<T>* raw = list.get();
    // A row's identity is its item's id description. find turns such a string back into a MediaID
    // and a row through the list's indexOf. fingerprint is left empty.
    PagedListAdapter::Rows rows{
        .count = [raw] { return raw->items().size(); },
        .id = [raw](qsizetype row) { return raw->items().at(row).id.description(); },
        .title = [raw, title](qsizetype row) { return title(raw->items().at(row)); },
        .pagingID = [raw](qsizetype row) { return raw->items().at(row).id; },
        .fingerprint = {},
        .find = [raw](const QString& id) { return raw->indexOf(PagedListAdapter::mediaID(id)); },
        .data = [raw, data](qsizetype row, int role) { return data(raw->items().at(row), role); },
    };
    // The one-for-one mapping makes row n show item n of the list.
    return new PagedListAdapter(list, std::move(rows), PagedListAdapter::Mapping::itemsOneForOne,
                                PagedListAdapter::pagingOf(list));
}

} // namespace

// The heading is a new QLabel handed to DetailColumnView. The stack's host takes the remaining
// height (stretch 1). The refresh at construction shows the Tracks heading before any library is
// set.
FavoritesDetailView::FavoritesDetailView(PlayerModel& player, AlbumArtView::ActiveCache artwork, QWidget* parent)
    : DetailColumnView(player, new QLabel, parent), player_(player), artwork_(std::move(artwork))
{
    setObjectName(QStringLiteral("library.favorites.detail"));
    headingLabel()->setObjectName(QStringLiteral("library.favorites.heading"));
    auto* kindsHost = new QWidget;
    kinds_ = new QStackedLayout(kindsHost);
    pageLayout()->addWidget(kindsHost, 1);
    refresh();
}

FavoritesDetailView::~FavoritesDetailView() = default;

void FavoritesDetailView::setLibrary(std::shared_ptr<LibraryBrowserModel> library)
{
    // Setting the same library again returns early, so the lists and the track selection survive.
    if (library == library_)
        return;
    for (const auto& connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    // Old lists are taken out of the stack and hidden at once. deleteLater then defers their
    // destruction to the event loop, so a list whose own signal led here is not destroyed in the
    // middle of that call.
    for (const QPointer<QWidget>& list : std::as_const(kindLists_)) {
        if (list) {
            kinds_->removeWidget(list);
            list->hide();
            list->deleteLater();
        }
    }
    kindLists_.clear();
    pagedLists_.clear();
    // The selected track id belonged to the old library, so it is cleared.
    selectedTrack_.reset();
    library_ = std::move(library);
    tracks().setLibrary(library_);
    if (library_) {
        // A change of the album or playlist selection can switch the pushed view on or off, so
        // both signals trigger refresh.
        for (auto signal : {&LibraryBrowserModel::selectedAlbumChanged, &LibraryBrowserModel::selectedPlaylistChanged})
            connections_ << connect(library_.get(), signal, this, &FavoritesDetailView::refresh);
        if (const auto& favorites = library_->favorites())
            connections_ << connect(favorites.get(), &FavoritesModel::selectedKindChanged, this,
                                    &FavoritesDetailView::kindChanged);
        // Lists are built only when there is a library. Without one, the stack stays empty and
        // refresh only sets the heading.
        buildLists();
    }
    refresh();
}

void FavoritesDetailView::buildLists()
{
    // A library without a favourites model gets no lists.
    const auto& favorites = library_->favorites();
    if (!favorites)
        return;
    kindLists_.insert(FavoriteKind::tracks, makeTrackList());
    kindLists_.insert(FavoriteKind::albums,
                      new AlbumListView(player_, library_, favorites->albums(), true, artwork_));
    kindLists_.insert(FavoriteKind::artists, makeArtistList());
    kindLists_.insert(FavoriteKind::playlists, makePlaylistList());
    kindLists_.insert(FavoriteKind::radios, new RadioListView(player_, library_, favorites->radios(), artwork_));
    // The pages are added in allCases() order. refresh() switches pages by widget, not by index.
    for (const FavoriteKind kind : FavoriteKind::allCases())
        kinds_->addWidget(kindLists_.value(kind));
}

QWidget* FavoritesDetailView::makeTrackList()
{
    const auto list = library_->favorites()->tracks();
    PlayerModel* player = &player_;
    auto* adapter = favoritesDetailAdapter<LibraryTrack>(
        list, [](const LibraryTrack& track) { return track.title; },
        [player](const LibraryTrack& track, int role) { return TrackRow::data(*player, track, std::nullopt, role); });
    LibraryBrowser::PagedList<LibraryTrack>* raw = list.get();
    // Unlike the playlist list, the selected track is kept here in selectedTrack_ rather than in
    // the library model.
    PagedListView::Selection selection{
        .selectedID = [this]() -> std::optional<QString> {
            return selectedTrack_ ? std::optional<QString>(selectedTrack_->description()) : std::nullopt;
        },
    };
    auto* paged = new PagedListView(adapter, tr("No favorite tracks"), std::move(selection));
    // The selected row's id is stored, and then the tracks list redraws its selection through
    // selectedID.
    connect(paged, &PagedListView::rowSelected, this, [this, raw](int row) {
        selectedTrack_ = raw->items().at(row).id;
        if (PagedListView* paged = pagedLists_.value(FavoriteKind::tracks))
            paged->refreshSelection();
    });
    paged->setObjectName(QStringLiteral("library.favorites.tracks.list"));
    pagedLists_.insert(FavoriteKind::tracks, paged);
    LibraryListView& view = paged->list();
    // Track rows get no artwork view.
    view.setItemDelegate(new LibraryRowDelegate(player_, nullptr, &view));
    // A row out of range gives no drag payload. Otherwise the payload is built from the track's
    // id.
    view.setDragPayload([raw](int row) -> QMimeData* {
        if (row < 0 || row >= raw->items().size())
            return nullptr;
        return AlbumRow::payload(raw->items().at(row).id);
    });
    // The chosen rows are played with the whole favourite track list as context. Rows out of range
    // are dropped.
    connect(&view, &LibraryListView::primaryAction, this, [this, raw](const QList<int>& rows) {
        QList<LibraryPlaybackActions::ActedRow> acted;
        for (const int row : rows) {
            if (row >= 0 && row < raw->items().size())
                acted << LibraryPlaybackActions::ActedRow(row, raw->items().at(row).id);
        }
        LibraryPlaybackActions::play(player_, LibraryPlaybackActions::TrackActions{raw->items(), {}, {}, {}}, acted);
    });
    connect(&view, &LibraryListView::contextMenuRequested, this,
            [this](int, const QList<int>& rows, const QPoint& position) {
                // The menu is built when it is requested, from the list as it is at that moment.
                MenuBuilder::popup(trackMenu(rows), position, this);
            });
    return paged;
}

QWidget* FavoritesDetailView::makeArtistList()
{
    const auto list = library_->favorites()->artists();
    PlayerModel* player = &player_;
    auto* adapter = favoritesDetailAdapter<LibraryArtist>(
        list, [](const LibraryArtist& artist) { return MusicBackendKit::ArtistName::display(artist.name); },
        [player](const LibraryArtist& artist, int role) { return favoritesDetailArtistData(*player, artist, role); });
    LibraryBrowser::PagedList<LibraryArtist>* raw = list.get();
    // The row-selected lambda captures a weak pointer, so it does not keep the library alive. Once
    // the library is gone, a selection does nothing.
    const std::weak_ptr<LibraryBrowserModel> weak = library_;
    PagedListView::Selection selection{
        .selectedID = []() -> std::optional<QString> { return std::nullopt; },
    };
    auto* paged = new PagedListView(adapter, tr("No favorite artists"), std::move(selection));
    connect(paged, &PagedListView::rowSelected, paged, [weak, raw](int row) {
        if (const auto library = weak.lock())
            library->select(raw->items().at(row));
    });
    paged->setObjectName(QStringLiteral("library.favorites.artists.list"));
    pagedLists_.insert(FavoriteKind::artists, paged);
    // The artwork view is parented to the paged list, so it is deleted along with it.
    auto* artwork = new AlbumArtView(artwork_, paged);
    LibraryListView& view = paged->list();
    view.setItemDelegate(new LibraryRowDelegate(player_, artwork, &view));
    // Rows entering view request their artwork. Only the upper bound of each row is checked.
    connect(&view, &LibraryListView::rowsEntered, artwork, [artwork, raw](const QList<int>& rows) {
        for (const int row : rows) {
            if (row < raw->items().size())
                artwork->request(raw->items().at(row).artwork);
        }
    });
    // Any arriving image repaints the whole viewport.
    connect(artwork, &AlbumArtView::imageArrived, &view, [&view] { view.viewport()->update(); });
    connect(&view, &LibraryListView::contextMenuRequested, this,
            [this](int row, const QList<int>&, const QPoint& position) {
                MenuBuilder::popup(artistMenu(row), position, this);
            });
    return paged;
}

QWidget* FavoritesDetailView::makePlaylistList()
{
    const auto list = library_->favorites()->playlists();
    PlayerModel* player = &player_;
    auto* adapter = favoritesDetailAdapter<LibraryPlaylist>(
        list, [](const LibraryPlaylist& playlist) { return playlist.name; },
        [player](const LibraryPlaylist& playlist, int role) {
            return favoritesDetailPlaylistData(*player, playlist, role);
        });
    LibraryBrowser::PagedList<LibraryPlaylist>* raw = list.get();
    const std::weak_ptr<LibraryBrowserModel> weak = library_;
    PagedListView::Selection selection{
        .selectedID = [weak]() -> std::optional<QString> {
            const auto library = weak.lock();
            if (library && library->selectedPlaylist())
                return library->selectedPlaylist()->id.description();
            return std::nullopt;
        },
    };
    auto* paged = new PagedListView(adapter, tr("No favorite playlists"), std::move(selection));
    connect(paged, &PagedListView::rowSelected, paged, [weak, raw](int row) {
        if (const auto library = weak.lock())
            library->select(raw->items().at(row));
    });
    paged->setObjectName(QStringLiteral("library.favorites.playlists.list"));
    pagedLists_.insert(FavoriteKind::playlists, paged);
    LibraryListView& view = paged->list();
    view.setItemDelegate(new LibraryRowDelegate(player_, nullptr, &view));
    // This connection is stored in connections_, so it is dropped on the next library change.
    connections_ << connect(library_.get(), &LibraryBrowserModel::selectedPlaylistChanged, paged,
                            &PagedListView::refreshSelection);
    connect(&view, &LibraryListView::contextMenuRequested, this,
            [this](int row, const QList<int>&, const QPoint& position) {
                MenuBuilder::popup(playlistMenu(row), position, this);
            });
    return paged;
}

QWidget* FavoritesDetailView::kindList(FavoriteKind kind) const
{
    // The result is null when the kind has no list, which happens with no library or no favourites
    // model.
    return kindLists_.value(kind);
}

PagedListView* FavoritesDetailView::pagedList(FavoriteKind kind) const
{
    return pagedLists_.value(kind);
}

QString FavoritesDetailView::heading() const
{
    return headingLabel()->text();
}

QList<MenuEntry> FavoritesDetailView::trackMenu(const QList<int>& rows) const
{
    // Every menu is empty without a library or a favourites model.
    if (!library_ || !library_->favorites())
        return {};
    const QList<LibraryTrack>& tracks = library_->favorites()->tracks()->items();
    QList<LibraryPlaybackActions::ActedRow> acted;
    for (const int row : rows) {
        if (row >= 0 && row < tracks.size())
            acted << LibraryPlaybackActions::ActedRow(row, tracks.at(row).id);
    }
    return LibraryPlaybackActions::trackMenu(player_, LibraryPlaybackActions::TrackActions{tracks, {}, {}, {}}, acted);
}

QList<MenuEntry> FavoritesDetailView::artistMenu(int row) const
{
    if (!library_ || !library_->favorites())
        return {};
    const QList<LibraryArtist>& artists = library_->favorites()->artists()->items();
    if (row < 0 || row >= artists.size())
        return {};
    // The menu holds a single item with the artist's stored flag. Without the capability, no entry
    // is made and the menu is empty.
    if (auto entry = FavoriteMenuItem::entry(player_, {{artists.at(row).id, artists.at(row).isFavorite}}))
        return {*entry};
    return {};
}

QList<MenuEntry> FavoritesDetailView::playlistMenu(int row) const
{
    if (!library_ || !library_->favorites())
        return {};
    const QList<LibraryPlaylist>& playlists = library_->favorites()->playlists()->items();
    if (row < 0 || row >= playlists.size())
        return {};
    // Same rule as the artist menu, applied to the playlist at this row.
    if (auto entry = FavoriteMenuItem::entry(player_, {{playlists.at(row).id, playlists.at(row).isFavorite}}))
        return {*entry};
    return {};
}

void FavoritesDetailView::kindChanged()
{
    // Another kind returns to its list: nothing stays drilled into.
    if (library_) {
        // Both selections are cleared, so returning to the kind's list never leaves a pushed album
        // or playlist behind.
        library_->setSelectedAlbum(std::nullopt);
        library_->setSelectedPlaylist(std::nullopt);
    }
    refresh();
}

void FavoritesDetailView::back()
{
    if (!library_)
        return;
    // The refresh happens through the selection-changed signals connected in setLibrary.
    library_->setSelectedAlbum(std::nullopt);
    library_->setSelectedPlaylist(std::nullopt);
}

void FavoritesDetailView::refresh()
{
    const auto& favorites = library_ ? library_->favorites() : nullptr;
    // Without a favourites model, the heading falls back to the Tracks title.
    const FavoriteKind kind = favorites ? favorites->selectedKind() : FavoriteKind(FavoriteKind::tracks);
    headingLabel()->setText(FavoriteKindsAdapter::title(kind));
    // When the kind has no list, the stack keeps its current page.
    if (QWidget* list = kindLists_.value(kind))
        kinds_->setCurrentWidget(list);
    // The pushed view shows while either an album or a playlist is selected.
    showPushed(library_ && (library_->selectedAlbum() || library_->selectedPlaylist()));
}

} // namespace Tavlen
