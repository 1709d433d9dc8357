/*
 * Builds the favourites kinds column: a LibraryListView over a FavoriteKindsAdapter, with a
 * delegate that adds each kind's count. setFavorites switches the model the view follows and
 * reconnects that model's countsChanged and selectedKindChanged signals to refreshCounts and
 * refreshSelection. Choosing a row writes the kind to the model and then redraws the selection
 * from the model. The shown selection is therefore always the one the model holds, never the
 * view's own.
 */
#include "FavoriteKindsView.h"

#include "FavoriteKindsAdapter.h"
#include "Widgets/LibraryListView.h"
#include "Widgets/LibraryStyle.h"
#include "LibraryBrowser/FavoritesModel.h"

#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace Tavlen {

using LibraryBrowser::FavoriteKind;
using LibraryBrowser::FavoritesModel;

namespace {

// Draws the row as usual, then its count right-aligned in secondary digits of one width.
class FavoriteKindsCountDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base paint runs first, so the count is drawn over the row's background and title.
        QStyledItemDelegate::paint(painter, option, index);
        const QVariant count = index.data(FavoriteKindsAdapter::CountRole);
        // A kind with no count is drawn as a plain row.
        if (!count.isValid())
            return;
        painter->save();
        // Monospaced digits keep counts of different values the same width, so they line up from
        // row to row.
        painter->setFont(LibraryStyle::monospacedDigits(option.font));
        painter->setPen(LibraryStyle::secondary());
        // The count is inset 8 pixels from the trailing edge and centred vertically.
        painter->drawText(option.rect.adjusted(0, 0, -8, 0), Qt::AlignRight | Qt::AlignVCenter,
                          QString::number(count.toLongLong()));
        painter->restore();
    }
};

} // namespace

FavoriteKindsView::FavoriteKindsView(QWidget* parent)
    : QWidget(parent), adapter_(new FavoriteKindsAdapter(this)), list_(new LibraryListView(this))
{
    setObjectName(QStringLiteral("library.favorites.content"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);
    list_->setObjectName(QStringLiteral("library.favorites"));
    list_->setItemDelegate(new FavoriteKindsCountDelegate(list_));
    list_->setModel(adapter_);
    connect(list_, &LibraryListView::rowChosen, this, [this](int row) {
        // The local copy holds the model for the duration of this call, even if favorites_ is
        // replaced meanwhile.
        const auto favorites = favorites_;
        // A row of -1 (a deselection) or a row past the end sets nothing.
        if (favorites && row >= 0 && row < adapter_->rowCount())
            favorites->setSelectedKind(FavoriteKind::allCases().at(size_t(row)));
        // The selection is always redrawn, even when nothing was set. This undoes a deselection by
        // showing the model's kind again.
        refreshSelection();
    });
}

FavoriteKindsView::~FavoriteKindsView() = default;

void FavoriteKindsView::setFavorites(std::shared_ptr<FavoritesModel> favorites)
{
    // The old model's connections are dropped first, so its signals stop reaching this view.
    for (const auto& connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    favorites_ = std::move(favorites);
    if (favorites_) {
        connections_ << connect(favorites_.get(), &FavoritesModel::countsChanged, this,
                                &FavoriteKindsView::refreshCounts);
        connections_ << connect(favorites_.get(), &FavoritesModel::selectedKindChanged, this,
                                &FavoriteKindsView::refreshSelection);
    }
    // Both refreshes also run for a null model, which clears the counts and the selection.
    refreshCounts();
    refreshSelection();
}

void FavoriteKindsView::refreshCounts()
{
    // A null model gives an empty hash, so every count becomes invalid.
    adapter_->setCounts(favorites_ ? favorites_->counts() : QHash<FavoriteKind, qint64>());
}

void FavoriteKindsView::refreshSelection()
{
    // A null model gives nullopt, so no row shows as selected.
    list_->showSelectedRow(favorites_ ? std::optional<int>(FavoriteKindsAdapter::rowOf(favorites_->selectedKind()))
                                      : std::nullopt);
}

} // namespace Tavlen
