/*
 * Builds the playlists section from a shared list of grouped rows (headers and playlists) and
 * hands it, through lambdas, to a PagedListAdapter shown by a PagedListView, with the message bar
 * below. The row list is recomputed on each itemsChanged of the paged playlists list. The lambdas
 * capture that list and the browser model by shared pointer rather than `this`, so they stay valid
 * as long as the adapter or view keeps them. Selection runs both ways: a click calls the model's
 * select(), and selectedPlaylistChanged makes the view ask selectedID again. The context menu, the
 * drop rule and row lookups all resolve a row through playlist(), which turns away headers and
 * rows beyond what the adapter shows.
 */
#include "PlaylistListView.h"

#include "AddToPlaylistMenu.h"
#include "FavoriteMenuItem.h"
#include "LibraryRowDelegate.h"
#include "Widgets/MenuBuilder.h"
#include "PagedListAdapter.h"
#include "PagedListView.h"
#include "PlaylistMessageBar.h"
#include "PlaylistRowDelegate.h"
#include "LibraryBrowser/FavoritesModel.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/PlaylistsModel.h"
#include "PlayerModel/PlayerModel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace Tavlen {

using LibraryBrowser::LibraryBrowserModel;
using LibraryBrowser::PlaylistGrouping;
using LibraryBrowser::PlaylistsModel;
using MusicBackendKit::LibraryPlaylist;
using PlaylistGroupRow = LibraryBrowser::PlaylistGrouping::Row;

namespace {

// Free functions cannot call tr(), so this uses the same translation context that tr() has inside
// the Q_OBJECT class Tavlen::PlaylistListView.
QString playlistListText(const char* text)
{
    return QCoreApplication::translate("Tavlen::PlaylistListView", text);
}

// What the row shows and reads out: a header's title upper-cased, a playlist's name.
QString playlistListTitle(const PlaylistGroupRow& row)
{
    return row.kind == PlaylistGroupRow::Case::header ? row.group.title().toUpper() : row.record.name;
}

// The row's other roles (the adapter answers the title itself).
QVariant playlistListRowData(const PlayerModel& player, const PlaylistGroupRow& row, int role)
{
    // Header rows answer only these three roles; every other role, indent and favourite roles
    // included, gives an empty variant, so headers get no indent and no heart.
    if (row.kind == PlaylistGroupRow::Case::header) {
        switch (role) {
        case Qt::AccessibleDescriptionRole:
            return row.group.isReadOnly() ? QVariant(playlistListText("Read-only")) : QVariant();
        case LibraryRowDelegate::IsHeaderRole:
            return true;
        case PlaylistRowDelegate::IsReadOnlyRole:
            return row.group.isReadOnly();
        default:
            return {};
        }
    }
    const LibraryPlaylist& playlist = row.record;
    switch (role) {
    case LibraryRowDelegate::IndentRole:
        return PlaylistListView::rowIndent;
    case LibraryRowDelegate::TrailingRole: {
        // countText gives an optional; without a value the trailing role is a null variant and
        // nothing is drawn.
        const auto count = PlaylistGrouping::countText(playlist);
        return count ? QVariant(*count) : QVariant();
    }
    case LibraryRowDelegate::FavoriteIDRole:
        return playlist.id.description();
    case LibraryRowDelegate::FavoriteStoredRole:
        // An absent isFavorite gives a null variant rather than false, so the delegate can tell
        // "no stored value" from "not a favourite".
        return playlist.isFavorite ? QVariant(*playlist.isFavorite) : QVariant();
    default:
        // Any remaining role goes to the shared favourite logic with the playlist's id and stored
        // flag.
        return LibraryRowDelegate::favoriteData(player, playlist.id, playlist.isFavorite, role);
    }
}

// Joins every value the row shows with newlines, so a change to any of them changes the string.
// For example, a playlist "Mix" with count "12" that is a favourite gives "Mix\n12\n1", and a
// writable header "Smart" gives "Smart\n0".
QString playlistListFingerprint(const PlaylistGroupRow& row)
{
    if (row.kind == PlaylistGroupRow::Case::header)
        return row.group.title() + QLatin1Char('\n') + QString::number(row.group.isReadOnly());
    const LibraryPlaylist& playlist = row.record;
    QString print = playlist.name + QLatin1Char('\n') + PlaylistGrouping::countText(playlist).value_or(QString());
    // An absent favourite flag adds an empty field, which differs from "0", so a change from
    // absent to false still changes the fingerprint.
    print += QLatin1Char('\n') + (playlist.isFavorite ? QString::number(*playlist.isFavorite) : QString());
    return print;
}

} // namespace

// rows_ is worked out from the current items here, so the adapter has rows before the first
// itemsChanged.
PlaylistListView::PlaylistListView(PlayerModel& player, std::shared_ptr<LibraryBrowserModel> library, QWidget* parent)
    : QWidget(parent), player_(player), library_(std::move(library)),
      rows_(std::make_shared<QList<PlaylistGroupRow>>(PlaylistGrouping::rows(library_->playlists()->items()))),
      messageBar_(new PlaylistMessageBar(this))
{
    setObjectName(QStringLiteral("library.playlists"));
    // The rows hold the model they show until they go. The grouping is worked out once per
    // change of the list, before the adapter compares its rows (connected first).
    const std::shared_ptr<LibraryBrowserModel> model = library_;
    const std::shared_ptr<QList<PlaylistGroupRow>> rows = rows_;
    // Qt calls a signal's direct connections in the order they were made, which is why this one is
    // made before the adapter exists.
    connect(model->playlists().get(), &LibraryBrowser::PagedListBase::itemsChanged, this,
            [model, rows] { *rows = PlaylistGrouping::rows(model->playlists()->items()); });
    // A pointer, not the reference member, is captured so the data lambda can be copied freely.
    PlayerModel* playerModel = &player_;
    PagedListAdapter::Rows adapterRows{
        .count = [rows] { return rows->size(); },
        .id = [rows](qsizetype row) { return rows->at(row).id(); },
        .title = [rows](qsizetype row) { return playlistListTitle(rows->at(row)); },
        .pagingID =
            [rows](qsizetype row) {
                // A header has no item of its own in the paged list, so it borrows its group's
                // last playlist id; a playlist row uses its own.
                const PlaylistGroupRow& at = rows->at(row);
                return at.kind == PlaylistGroupRow::Case::header ? at.group.playlists.constLast().id : at.record.id;
            },
        .fingerprint = [rows](qsizetype row) { return playlistListFingerprint(rows->at(row)); },
        .find = {},
        .data = [rows, playerModel](qsizetype row, int role) {
            return playlistListRowData(*playerModel, rows->at(row), role);
        },
    };
    auto* adapter = new PagedListAdapter(model->playlists(), std::move(adapterRows), PagedListAdapter::Mapping::derived,
                                         PagedListAdapter::pagingOf(model->playlists()));
    // The size test turns away any row past the grouped rows, so only playlist rows can be
    // selected.
    adapter->setSelectable(
        [rows](int row) { return row < rows->size() && rows->at(row).kind == PlaylistGroupRow::Case::playlist; });
    PagedListView::Selection selection{
        .selectedID = [model]() -> std::optional<QString> {
            // The id is built with PlaylistGroupRow::playlist, so it matches the id() the adapter
            // reports for that playlist's row.
            if (model->selectedPlaylist())
                return PlaylistGroupRow::playlist(*model->selectedPlaylist()).id();
            return std::nullopt;
        },
    };
    paged_ = new PagedListView(adapter, playlistListText("No playlists"), std::move(selection), this);
    // Same guard as setSelectable: clicks on headers or past the rows select nothing.
    connect(paged_, &PagedListView::rowSelected, paged_, [model, rows](int row) {
        if (row < rows->size() && rows->at(row).kind == PlaylistGroupRow::Case::playlist)
            model->select(rows->at(row).record);
    });
    messageBar_->setModel(model->playlistsModel());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 gives the list all spare height; the bar keeps only its own size.
    layout->addWidget(paged_, 1);
    layout->addWidget(messageBar_);

    LibraryListView& view = paged_->list();
    view.setItemDelegate(new PlaylistRowDelegate(player_, &view));
    // Capturing `this` holds because the view is a child of this widget and cannot outlive it.
    view.setDropRule([this](const QMimeData& data, const LibraryListView::DropPlace& place, bool perform) {
        return drop(data, place, perform);
    });
    connect(library_.get(), &LibraryBrowserModel::selectedPlaylistChanged, paged_, &PagedListView::refreshSelection);
    connect(&view, &LibraryListView::contextMenuRequested, this,
            [this](int row, const QList<int>&, const QPoint& position) {
                MenuBuilder::popup(menu(row), position, this);
            });
    connect(&view, &LibraryListView::deleteRequested, this, &PlaylistListView::deleteSelected);
    // Favourites may be absent; only when present do favourite changes repaint the viewport.
    if (const auto& favorites = library_->favorites())
        LibraryRowDelegate::repaintOnFavoriteChanges(*favorites, view.viewport());
}

PlaylistListView::~PlaylistListView() = default;

LibraryListView& PlaylistListView::list() const
{
    return paged_->list();
}

std::optional<LibraryPlaylist> PlaylistListView::playlist(int row) const
{
    // A row must be both within the grouped rows and among the rows the adapter currently shows.
    if (row < 0 || row >= rows_->size() || row >= paged_->adapter().rowsShown())
        return std::nullopt;
    const PlaylistGroupRow& at = rows_->at(row);
    if (at.kind != PlaylistGroupRow::Case::playlist)
        return std::nullopt;
    return at.record;
}

QList<MenuEntry> PlaylistListView::menu(int row) const
{
    const auto found = playlist(row);
    if (!found)
        return {};
    // Copied so each action lambda carries its own playlist value.
    const LibraryPlaylist p = *found;
    QList<MenuEntry> entries;
    // The favourite entry comes before the rights check, so it appears even when editing is not
    // allowed.
    if (auto favorite = FavoriteMenuItem::entry(player_, {{p.id, p.isFavorite}}))
        entries << *favorite;
    const std::shared_ptr<PlaylistsModel>& playlists = library_->playlistsModel();
    // Without a playlists model or editing rights, the menu holds only the favourite entry, or
    // nothing.
    if (!playlists || !playlists->canEdit())
        return entries;
    // Each action checks its right again: it may have gone while the menu was open.
    const std::weak_ptr<PlaylistsModel> weak = playlists;
    // QPointer becomes null once the PlayerModel is destroyed, so Export and Import then do
    // nothing.
    const QPointer<PlayerModel> model(&player_);
    // One refusal text serves as tooltip for both Rename and Delete; it is empty when there is
    // none.
    const QString refusal = playlists->refusal(p).value_or(QString());
    entries << MenuEntry::item(playlistListText("New Playlist…"), [weak] {
        if (const auto current = weak.lock())
            current->askToCreate({});
    });
    entries << MenuEntry::separator();
    MenuEntry rename = MenuEntry::item(
        playlistListText("Rename…"),
        [weak, p] {
            if (const auto current = weak.lock())
                current->askToRename(p);
        },
        playlists->canRename(p));
    rename.tooltip = refusal;
    entries << rename.identified(QStringLiteral("library.playlist.rename"));
    MenuEntry remove = MenuEntry::item(
        playlistListText("Delete…"),
        [weak, p] {
            if (const auto current = weak.lock())
                current->askToDelete(p);
        },
        playlists->canDelete(p));
    remove.tooltip = refusal;
    entries << remove;
    entries << MenuEntry::separator();
    // Export is enabled only for a playlist with a library id.
    entries << MenuEntry::item(
        playlistListText("Export as M3U8…"),
        [model, p] {
            if (model)
                model->exportLibraryPlaylist(p);
        },
        p.libraryID.has_value());
    entries << MenuEntry::item(playlistListText("Import Playlist…"), [model] {
        if (model)
            model->importLibraryPlaylist();
    });
    return entries;
}

void PlaylistListView::deleteSelected()
{
    // Nothing happens without a selected playlist or a playlists model; askToDelete receives the
    // selection as it is.
    const auto& selected = library_->selectedPlaylist();
    if (selected && library_->playlistsModel())
        library_->playlistsModel()->askToDelete(*selected);
}

bool PlaylistListView::drop(const QMimeData& data, const LibraryListView::DropPlace& place, bool perform)
{
    // Playlist rows take drops; headers, the footer and empty space refuse them.
    const auto target = playlist(place.row);
    if (!target)
        return false;
    // A probe with perform false only checks that the data carries items that can be added,
    // without adding them.
    if (!perform)
        return AddToPlaylistMenu::offersItems(data);
    // The real drop adds the items to the playlist of the target row.
    return AddToPlaylistMenu::addsDroppedItems(data, target, player_);
}

} // namespace Tavlen
