// Paints one cell of the library grid from SkinGridModel's roles and hit-tests it: in the
// 275 : 116 area the thumbnail or the placeholder with the name, the 2 px accent border inside the
// edge for the current skin; 6 below, the caption row (the name elided in the middle, the orange
// "exclamationmark.triangle" for partial or red "xmark.octagon" for failed, "doc.on.doc" and the
// file count for 2 files or more, secondary); the whole cell at opacity 0.5 for failed. A left
// press and release inside the cell asks to apply it, never for a failed skin.
//
// Main thread.
#pragma once

#include "SkinsGridCellDelegate.h"

namespace Tavlen {

class SkinCellDelegate final : public SkinsGridCellDelegate {
    Q_OBJECT

public:
    explicit SkinCellDelegate(QObject* parent = nullptr);

    int captionHeight() const override;

    // QAbstractItemDelegate
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

Q_SIGNALS:
    void applyRequested(int row);

private:
    int pressedRow_ = -1;
};

} // namespace Tavlen
