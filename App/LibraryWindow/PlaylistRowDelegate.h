// The painter of the playlist list's rows: group headers are drawn here (the title as given, in
// the caption font, semibold, secondary; then, for a read-only group, the "lock.fill" symbol at
// the caption2 size, 4 px after it), playlist rows by LibraryRowDelegate (indent, name, trailing
// count, heart), which also takes their clicks and tooltips.
//
// Main thread.
#pragma once

#include "LibraryRowDelegate.h"

#include <QStyledItemDelegate>

namespace Tavlen {

class PlayerModel;

class PlaylistRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum Role {
        IsReadOnlyRole = Qt::UserRole + 200, // header rows: the group is read-only
    };
    static constexpr int lockSpacing = 4;

    // Paints `list`'s rows, as its child.
    PlaylistRowDelegate(PlayerModel& player, LibraryListView* list);

    // QAbstractItemDelegate
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    LibraryRowDelegate rows_;
};

} // namespace Tavlen
