// Paints one cell of the museum grid from MuseumGridModel's roles and hit-tests it: in the
// 275 : 116 area the screenshot or the placeholder with the display name, the "Downloaded" badge
// ("checkmark.circle.fill", caption2, padding 5/1, a capsule of green at 35 % under the palette's
// base colour at 75 %, 4 in from the top trailing corner) while a local copy exists; 6 below, the
// name row: the display name elided in the middle and the action control at its ideal size (a
// mini spinner while downloading, else the button "Retry", "Apply" or "Download"). A double click
// on the thumbnail area and a click on the button (pressed look while held) ask for the primary
// action.
//
// Main thread.
#pragma once

#include "SkinsGridCellDelegate.h"

namespace Tavlen {

class MuseumCellDelegate final : public SkinsGridCellDelegate {
    Q_OBJECT

public:
    explicit MuseumCellDelegate(QObject* parent = nullptr);

    int captionHeight() const override;
    // The action button's rectangle for a label (empty label: the spinner's), and the badge's.
    QRect actionRect(const QRect& gridRect, const QString& label) const;
    QRect badgeRect(const QRect& gridRect) const;
    // The spinner's step, advanced by the grid's timer.
    void setSpinnerStep(int step) { spinnerStep_ = step; }

    // QAbstractItemDelegate
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

Q_SIGNALS:
    void primaryActionRequested(int row);

private:
    int pressedRow_ = -1;
    int spinnerStep_ = 0;
};

} // namespace Tavlen
