/*
 * Builds the list widget for one shared album list. The constructor turns the list into
 * index-based row callbacks, feeds them to a PagedListAdapter and a PagedListView, and paints rows
 * through LibraryRowDelegate with one AlbumArtView that this widget owns. A selection goes from
 * the view's rowSelected into the browser model, and comes back through selectedAlbumChanged to
 * refreshSelection. Artwork takes two steps: rows entering view reach requestArtwork, which asks
 * the loader, and imageArrived reaches showArrived, which repaints only the visible rows with that
 * reference. The menu, drag and play handlers first check the row against the loaded items.
 */
#include "AlbumListView.h"

#include "AlbumRow.h"
#include "Widgets/LibraryListView.h"
#include "LibraryPlaybackActions.h"
#include "LibraryRowDelegate.h"
#include "Widgets/MenuBuilder.h"
#include "PagedListAdapter.h"
#include "PagedListView.h"
#include "LibraryBrowser/FavoritesModel.h"
#include "LibraryBrowser/LibraryBrowserModel.h"

#include <QVBoxLayout>

namespace Tavlen {

using LibraryBrowser::LibraryBrowserModel;
using MusicBackendKit::LibraryAlbum;

AlbumListView::AlbumListView(PlayerModel& player, std::shared_ptr<LibraryBrowserModel> library,
                             std::shared_ptr<LibraryBrowser::PagedList<LibraryAlbum>> list, bool showsArtist,
                             AlbumArtView::ActiveCache artwork, QWidget* parent)
    : QWidget(parent), player_(player), library_(std::move(library)), albums_(std::move(list)),
      artwork_(new AlbumArtView(std::move(artwork), this))
{
    setObjectName(showsArtist ? QStringLiteral("library.albums") : QStringLiteral("library.artistAlbums"));
    // The callbacks capture the raw list pointer, so they do not depend on this widget; albums_
    // keeps the list alive for the widget's lifetime.
    LibraryBrowser::PagedList<LibraryAlbum>* raw = albums_.get();
    PlayerModel* playerModel = &player_;
    // A row's id is its album id's description string, and find turns such a string back into a
    // row through indexOf; no fingerprint is given.
    PagedListAdapter::Rows rows{
        .count = [raw] { return raw->items().size(); },
        .id = [raw](qsizetype row) { return raw->items().at(row).id.description(); },
        .title = [raw](qsizetype row) { return raw->items().at(row).title; },
        .pagingID = [raw](qsizetype row) { return raw->items().at(row).id; },
        .fingerprint = {},
        .find = [raw](const QString& id) { return raw->indexOf(PagedListAdapter::mediaID(id)); },
        .data = [raw, playerModel, showsArtist](qsizetype row, int role) {
            return AlbumRow::data(*playerModel, raw->items().at(row), showsArtist, role);
        },
    };
    auto* adapter = new PagedListAdapter(albums_, std::move(rows), PagedListAdapter::Mapping::itemsOneForOne,
                                         PagedListAdapter::pagingOf(albums_));
    // The selection callback gets its own copy of the shared model pointer rather than reading
    // library_ through this.
    const std::shared_ptr<LibraryBrowserModel> model = library_;
    PagedListView::Selection selection{
        .selectedID = [model]() -> std::optional<QString> {
            if (model->selectedAlbum())
                return model->selectedAlbum()->id.description();
            return std::nullopt;
        },
    };
    paged_ = new PagedListView(adapter, tr("No albums"), std::move(selection), this);
    // The connection's context is paged_, so the connection goes away with the view; the row
    // indexes the loaded items directly.
    connect(paged_, &PagedListView::rowSelected, paged_,
            [model, raw](int row) { model->select(raw->items().at(row)); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(paged_);

    LibraryListView& view = paged_->list();
    view.setItemDelegate(new LibraryRowDelegate(player_, artwork_, &view));
    view.setDragPayload([this](int row) { return dragPayload(row); });
    connect(library_.get(), &LibraryBrowserModel::selectedAlbumChanged, paged_, &PagedListView::refreshSelection);
    connect(&view, &LibraryListView::rowsEntered, this, &AlbumListView::requestArtwork);
    connect(artwork_, &AlbumArtView::imageArrived, this, &AlbumListView::showArrived);
    connect(&view, &LibraryListView::primaryAction, this, [this](const QList<int>& rows) {
        // This ignores an empty selection and rows past the loaded items. Only the first selected
        // row is played; for example, rows {3, 7} play album 3.
        if (rows.isEmpty() || rows.constFirst() >= albums_->items().size())
            return;
        LibraryPlaybackActions::playAlbum(player_, albums_->items().at(rows.constFirst()).id);
    });
    connect(&view, &LibraryListView::contextMenuRequested, this,
            [this](int row, const QList<int>&, const QPoint& position) {
                MenuBuilder::popup(menu(row), position, this);
            });
    // Rows repaint on favourite changes only when the model has a favourites model.
    if (const auto& favorites = library_->favorites())
        LibraryRowDelegate::repaintOnFavoriteChanges(*favorites, view.viewport());
}

AlbumListView::~AlbumListView() = default;

LibraryListView& AlbumListView::list() const
{
    return paged_->list();
}

QList<MenuEntry> AlbumListView::menu(int row) const
{
    // A row outside the loaded items, such as the footer, gets no menu.
    if (row < 0 || row >= albums_->items().size())
        return {};
    const LibraryAlbum& album = albums_->items().at(row);
    return LibraryPlaybackActions::albumMenu(player_, album.id, album.isFavorite);
}

QMimeData* AlbumListView::dragPayload(int row) const
{
    // The same bound as the menu: the footer or a stale row gives no payload.
    if (row < 0 || row >= albums_->items().size())
        return nullptr;
    return AlbumRow::payload(albums_->items().at(row).id);
}

void AlbumListView::requestArtwork(const QList<int>& rows)
{
    for (const int row : rows) {
        // Rows past the loaded items are skipped. An album with no artwork still passes its empty
        // optional, and the loader makes no request for it.
        if (row < albums_->items().size())
            artwork_->request(albums_->items().at(row).artwork);
    }
}

void AlbumListView::showArrived(const MusicBackendKit::ArtworkRef& ref)
{
    LibraryListView& view = list();
    // No visible range means no rows are on screen, so there is nothing to repaint.
    const auto range = view.visibleRange();
    if (!range)
        return;
    // The loop is bounded by both the visible range and the loaded count. For example, a range of
    // 10–20 with 15 items loaded checks rows 10–14 and repaints only those whose artwork equals
    // ref.
    for (int row = range->first; row <= range->second && row < albums_->items().size(); ++row) {
        if (albums_->items().at(row).artwork == ref)
            view.viewport()->update(view.visualRect(view.model()->index(row, 0)));
    }
}

} // namespace Tavlen
