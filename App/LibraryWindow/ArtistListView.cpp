/*
 * Builds the Artists list over the browser model's artist groups. The row callbacks read
 * artistRows() by index. The adapter maps them as derived rows over model->artists() and spots
 * changed rows by a text fingerprint. A click selects the group, and either selection signal
 * refreshes the highlight. Artwork follows the same request-then-repaint path as the album list.
 * The menu and artwork requests also check rows against the adapter's rowsShown().
 */
#include "ArtistListView.h"

#include "FavoriteMenuItem.h"
#include "Widgets/LibraryListView.h"
#include "LibraryRowDelegate.h"
#include "Widgets/MenuBuilder.h"
#include "PagedListAdapter.h"
#include "PagedListView.h"
#include "LibraryBrowser/FavoritesModel.h"
#include "LibraryBrowser/LibraryBrowserModel.h"

#include <QVBoxLayout>

namespace Tavlen {

using LibraryBrowser::LibraryBrowserModel;
using MusicBackendKit::ArtistGroup;

namespace {

QVariant artistListRowData(const PlayerModel& player, const ArtistGroup& group, int role)
{
    // Expects each group to have at least one member; the heart and favourite roles come from that
    // first member.
    const auto& first = group.members.constFirst();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return group.name;
    case LibraryRowDelegate::ArtworkSideRole:
        return ArtistListView::artworkSide;
    case LibraryRowDelegate::ArtworkRefRole:
        return group.artwork ? QVariant(group.artwork->rawValue) : QVariant();
    case LibraryRowDelegate::FavoriteIDRole:
        return first.id.description();
    case LibraryRowDelegate::FavoriteStoredRole:
        return first.isFavorite ? QVariant(*first.isFavorite) : QVariant();
    default:
        return LibraryRowDelegate::favoriteData(player, first.id, first.isFavorite, role);
    }
}

} // namespace

ArtistListView::ArtistListView(PlayerModel& player, std::shared_ptr<LibraryBrowserModel> library,
                               AlbumArtView::ActiveCache artwork, QWidget* parent)
    : QWidget(parent), player_(player), library_(std::move(library)),
      artwork_(new AlbumArtView(std::move(artwork), this))
{
    setObjectName(QStringLiteral("library.artists"));
    // The rows hold the model they show until they go.
    const std::shared_ptr<LibraryBrowserModel> model = library_;
    PlayerModel* playerModel = &player_;
    PagedListAdapter::Rows rows{
        .count = [model] { return model->artistRows().size(); },
        .id = [model](qsizetype row) { return model->artistRows().at(row).id; },
        .title = [model](qsizetype row) { return model->artistRows().at(row).name; },
        .pagingID = [model](qsizetype row) { return model->artistRows().at(row).members.constLast().id; },
        .fingerprint =
            [model](qsizetype row) {
                const ArtistGroup& group = model->artistRows().at(row);
                // The fingerprint joins the name, member count, artwork reference and the first
                // member's favourite state with newlines. For example, a group named "Name" with 2
                // members, no artwork and favourite true gives "Name\n2\n\n1"; an unknown
                // favourite state leaves the last field empty.
                QString print = group.name + QLatin1Char('\n') + QString::number(group.members.size());
                print += QLatin1Char('\n') + (group.artwork ? group.artwork->rawValue : QString());
                const auto& first = group.members.constFirst();
                print += QLatin1Char('\n') + (first.isFavorite ? QString::number(*first.isFavorite) : QString());
                return print;
            },
        .find = {},
        .data = [model, playerModel](qsizetype row, int role) {
            return artistListRowData(*playerModel, model->artistRows().at(row), role);
        },
    };
    // The derived mapping is used because rows are groups computed from the artists list, not its
    // items one for one.
    auto* adapter = new PagedListAdapter(model->artists(), std::move(rows), PagedListAdapter::Mapping::derived,
                                         PagedListAdapter::pagingOf(model->artists()));
    PagedListView::Selection selection{
        .selectedID = [model]() -> std::optional<QString> {
            if (model->selectedArtistGroup())
                return model->selectedArtistGroup()->id;
            return std::nullopt;
        },
    };
    paged_ = new PagedListView(adapter, tr("No artists"), std::move(selection), this);
    connect(paged_, &PagedListView::rowSelected, paged_,
            [model](int row) { model->select(model->artistRows().at(row)); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(paged_);

    LibraryListView& view = paged_->list();
    view.setItemDelegate(new LibraryRowDelegate(player_, artwork_, &view));
    // A change to either the selected group or the selected artist re-reads the highlighted row.
    for (auto signal : {&LibraryBrowserModel::selectedArtistGroupChanged, &LibraryBrowserModel::selectedArtistChanged})
        connect(library_.get(), signal, paged_, &PagedListView::refreshSelection);
    connect(&view, &LibraryListView::rowsEntered, this, &ArtistListView::requestArtwork);
    connect(artwork_, &AlbumArtView::imageArrived, this, &ArtistListView::showArrived);
    connect(&view, &LibraryListView::contextMenuRequested, this,
            [this](int row, const QList<int>&, const QPoint& position) {
                MenuBuilder::popup(menu(row), position, this);
            });
    if (const auto& favorites = library_->favorites())
        LibraryRowDelegate::repaintOnFavoriteChanges(*favorites, view.viewport());
}

ArtistListView::~ArtistListView() = default;

LibraryListView& ArtistListView::list() const
{
    return paged_->list();
}

QList<MenuEntry> ArtistListView::menu(int row) const
{
    const QList<ArtistGroup>& groups = library_->artistRows();
    // A row must exist in artistRows() and also be among the rows the adapter shows; a row the
    // model has but the adapter does not yet show gets no menu.
    if (row < 0 || row >= groups.size() || row >= paged_->adapter().rowsShown())
        return {};
    const auto& first = groups.at(row).members.constFirst();
    // FavoriteMenuItem may give no entry, in which case the menu is empty.
    if (auto entry = FavoriteMenuItem::entry(player_, {{first.id, first.isFavorite}}))
        return {*entry};
    return {};
}

void ArtistListView::requestArtwork(const QList<int>& rows)
{
    const QList<ArtistGroup>& groups = library_->artistRows();
    for (const int row : rows) {
        // The same double bound as menu(), so rows not yet shown request no artwork.
        if (row < groups.size() && row < paged_->adapter().rowsShown())
            artwork_->request(groups.at(row).artwork);
    }
}

void ArtistListView::showArrived(const MusicBackendKit::ArtworkRef& ref)
{
    LibraryListView& view = list();
    const auto range = view.visibleRange();
    if (!range)
        return;
    const QList<ArtistGroup>& groups = library_->artistRows();
    // Only visible rows that exist in artistRows() and carry this exact reference are repainted.
    for (int row = range->first; row <= range->second && row < groups.size(); ++row) {
        if (groups.at(row).artwork == ref)
            view.viewport()->update(view.visualRect(view.model()->index(row, 0)));
    }
}

} // namespace Tavlen
