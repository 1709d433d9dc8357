// The items of one recommendation row as a list model, one row per item in the given order
// (DiscoverItemRow's roles, and the item's id). setItems() with equal items changes nothing, with
// the same ids in the same order reports the rows changed, and otherwise resets the model.
//
// Main thread.
#pragma once

#include "MusicBackendKit/RecommendationItem.h"

#include <QAbstractListModel>

namespace Tavlen {

class DiscoverItemsAdapter final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { ItemIDRole = Qt::UserRole + 1 }; // RecommendationItem::id()

    explicit DiscoverItemsAdapter(QObject* parent = nullptr);

    void setItems(QList<MusicBackendKit::RecommendationItem> items);
    const QList<MusicBackendKit::RecommendationItem>& items() const { return items_; }

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<MusicBackendKit::RecommendationItem> items_;
};

} // namespace Tavlen
