/*
 * Lists radio stations from a paged list through PagedListAdapter and PagedListView, and plays or
 * favourites them from the list's gestures and context menu. The adapter reads each row straight
 * from the paged list's loaded items, using MediaID descriptions as row ids, which find turns back
 * into a row. The selected station is kept here as an id that PagedListView asks for through
 * selectedID; a clicked row stores its id and refreshes the selection. Artwork is requested for
 * rows entering view and repainted, among the visible rows, where it arrives.
 */
#include "RadioListView.h"

#include "Controllers/OutputsController.h"
#include "FavoriteMenuItem.h"
#include "Widgets/LibraryListView.h"
#include "LibraryRowDelegate.h"
#include "Widgets/MenuBuilder.h"
#include "PagedListAdapter.h"
#include "PagedListView.h"
#include "RadioRow.h"
#include "LibraryBrowser/FavoritesModel.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "MusicBackendKit/PlayRequest.h"
#include "PlayerModel/PlayerModel.h"

#include <QVBoxLayout>

namespace Tavlen {

using LibraryBrowser::LibraryBrowserModel;
using MusicBackendKit::LibraryRadio;
using MusicBackendKit::MediaID;

RadioListView::RadioListView(PlayerModel& player, std::shared_ptr<LibraryBrowserModel> library,
                             std::shared_ptr<LibraryBrowser::PagedList<LibraryRadio>> list,
                             AlbumArtView::ActiveCache artwork, QWidget* parent)
    : QWidget(parent), player_(player), library_(std::move(library)),
      radios_(list ? std::move(list) : library_->radios()), artwork_(new AlbumArtView(std::move(artwork), this))
{
    setObjectName(QStringLiteral("library.radio"));
    // The row lambdas capture raw pointers; radios_ holds the list for as long as this view lives.
    LibraryBrowser::PagedList<LibraryRadio>* raw = radios_.get();
    PlayerModel* playerModel = &player_;
    PagedListAdapter::Rows rows{
        .count = [raw] { return raw->items().size(); },
        .id = [raw](qsizetype row) { return raw->items().at(row).id.description(); },
        .title = [raw](qsizetype row) { return raw->items().at(row).name; },
        .pagingID = [raw](qsizetype row) { return raw->items().at(row).id; },
        .fingerprint = {},
        .find = [raw](const QString& id) { return raw->indexOf(PagedListAdapter::mediaID(id)); },
        .data = [raw, playerModel](qsizetype row, int role) {
            return RadioRow::data(*playerModel, raw->items().at(row), role);
        },
    };
    auto* adapter = new PagedListAdapter(radios_, std::move(rows), PagedListAdapter::Mapping::itemsOneForOne,
                                         PagedListAdapter::pagingOf(radios_));
    PagedListView::Selection selection{
        .selectedID = [this]() -> std::optional<QString> {
            return selected_ ? std::optional<QString>(selected_->description()) : std::nullopt;
        },
    };
    // "No radio stations" is shown as it stands, not translated.
    paged_ = new PagedListView(adapter, QStringLiteral("No radio stations"), std::move(selection), this);
    connect(paged_, &PagedListView::rowSelected, this, [this, raw](int row) {
        // Storing the id rather than the row lets the selection follow the station when rows shift
        // as pages load.
        selected_ = raw->items().at(row).id;
        paged_->refreshSelection();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(paged_);

    LibraryListView& view = paged_->list();
    view.setItemDelegate(new LibraryRowDelegate(player_, artwork_, &view));
    connect(&view, &LibraryListView::rowsEntered, this, &RadioListView::requestArtwork);
    connect(artwork_, &AlbumArtView::imageArrived, this, &RadioListView::showArrived);
    connect(&view, &LibraryListView::primaryAction, this, [this](const QList<int>& rows) { play(idsOf(rows)); });
    connect(&view, &LibraryListView::contextMenuRequested, this,
            [this](int, const QList<int>& rows, const QPoint& position) {
                MenuBuilder::popup(menu(rows), position, this);
            });
    // Without a favourites model the rows are not repainted on favourite changes.
    if (const auto& favorites = library_->favorites())
        LibraryRowDelegate::repaintOnFavoriteChanges(*favorites, view.viewport());
}

RadioListView::~RadioListView() = default;

LibraryListView& RadioListView::list() const
{
    return paged_->list();
}

QSet<MediaID> RadioListView::idsOf(const QList<int>& rows) const
{
    QSet<MediaID> ids;
    for (const int row : rows) {
        // Rows outside the loaded items are skipped, and the set drops repeated ids.
        if (row >= 0 && row < radios_->items().size())
            ids.insert(radios_->items().at(row).id);
    }
    return ids;
}

QList<MenuEntry> RadioListView::menu(const QList<int>& rows) const
{
    const QSet<MediaID> ids = idsOf(rows);
    // The menu holds the list, not the view: it may run after the view has gone.
    const QPointer<PlayerModel> model(&player_);
    const auto radios = radios_;
    QList<MenuEntry> entries;
    entries << MenuEntry::item(
        tr("Play"),
        [model, radios, ids] {
            // The list is scanned when Play runs, so a station that has left the list by then
            // plays nothing.
            for (const LibraryRadio& radio : radios->items()) {
                if (ids.contains(radio.id)) {
                    if (model)
                        model->outputs().playFromLibrary(MusicBackendKit::PlayRequest{{radio.id},
                                                                            MusicBackendKit::PlayMode::replace(0)});
                    return;
                }
            }
        },
        !ids.isEmpty());
    entries << MenuEntry::separator();
    QHash<MediaID, std::optional<bool>> favorites;
    for (const LibraryRadio& radio : radios_->items()) {
        // Each id contributes the favourite state of its first row in the list; FavoriteMenuItem
        // may give no entry, and then the menu ends with the separator.
        if (ids.contains(radio.id) && !favorites.contains(radio.id))
            favorites.insert(radio.id, radio.isFavorite);
    }
    if (auto favorite = FavoriteMenuItem::entry(player_, favorites))
        entries << *favorite;
    return entries;
}

void RadioListView::play(const QSet<MediaID>& ids) const
{
    // List order decides: with ids {B, A} and a list [A, B], A plays, from the start of a replaced
    // queue.
    for (const LibraryRadio& radio : radios_->items()) {
        if (ids.contains(radio.id)) {
            player_.outputs().playFromLibrary(MusicBackendKit::PlayRequest{{radio.id}, MusicBackendKit::PlayMode::replace(0)});
            return;
        }
    }
}

void RadioListView::requestArtwork(const QList<int>& rows)
{
    for (const int row : rows) {
        // Rows beyond the loaded items request nothing.
        if (row < radios_->items().size())
            artwork_->request(radios_->items().at(row).artwork);
    }
}

void RadioListView::showArrived(const MusicBackendKit::ArtworkRef& ref)
{
    LibraryListView& view = list();
    const auto range = view.visibleRange();
    if (!range)
        return;
    // Only visible rows that are loaded are checked, and each one holding the arrived reference is
    // repainted alone.
    for (int row = range->first; row <= range->second && row < radios_->items().size(); ++row) {
        if (radios_->items().at(row).artwork == ref)
            view.viewport()->update(view.visualRect(view.model()->index(row, 0)));
    }
}

} // namespace Tavlen
