/*
 * Holds one recommendation row's items as a flat list model, answering the id role itself and
 * handing every other role to DiscoverItemRow::data. setItems picks the lightest change notice
 * that still keeps attached views correct.
 */
#include "DiscoverItemsAdapter.h"

#include "DiscoverItemRow.h"

namespace Tavlen {

using MusicBackendKit::RecommendationItem;

DiscoverItemsAdapter::DiscoverItemsAdapter(QObject* parent) : QAbstractListModel(parent) {}

void DiscoverItemsAdapter::setItems(QList<RecommendationItem> items)
{
    if (items == items_)
        return;
    // Example: old ids [a, b], new [a, b] with a renamed: same ids, so only dataChanged for rows 0
    // to 1 and the views keep their selection; new [b, a] or [a] resets the model.
    bool sameIDs = items.size() == items_.size();
    for (qsizetype row = 0; sameIDs && row < items.size(); ++row)
        sameIDs = items.at(row).id() == items_.at(row).id();
    if (sameIDs) {
        items_ = std::move(items);
        Q_EMIT dataChanged(index(0, 0), index(int(items_.size()) - 1, 0));
        return;
    }
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
}

int DiscoverItemsAdapter::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(items_.size());
}

QVariant DiscoverItemsAdapter::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RecommendationItem& item = items_.at(index.row());
    if (role == ItemIDRole)
        return item.id();
    return DiscoverItemRow::data(item, role);
}

Qt::ItemFlags DiscoverItemsAdapter::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace Tavlen
