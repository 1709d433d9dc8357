// What the two grids' cell delegates share: the cell's width (set by the grid on each column
// change) and its place in the grid rectangle the list view hands over (centred across, half a
// gap down), the thumbnail area at 275 : 116 inside it, the caption row 6 below, the placeholder
// (a rounded rectangle of the quaternary fill with the name in caption text, at most two lines,
// margin 4, secondary colour), the focus frame of the current cell, and the image loader whose
// pixmaps it paints.
//
// Main thread.
#pragma once

#include "GridImageLoader.h"

#include <QPointer>
#include <QStyledItemDelegate>

namespace Tavlen {

class SkinsGridCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int gap = 12;
    static constexpr int captionSpacing = 6;
    static constexpr double thumbnailRatio = 275.0 / 116.0;

    explicit SkinsGridCellDelegate(QObject* parent = nullptr);

    // The cell's width and the grid slot it is centred in (the item's size in the list view).
    void setCellWidth(int width, QSize slot)
    {
        cellWidth_ = width;
        slot_ = slot;
    }
    int cellWidth() const { return cellWidth_; }
    void setLoader(GridImageLoader* loader) { loader_ = loader; }
    // The height of the caption (library) or name (museum) row.
    virtual int captionHeight() const = 0;

    int thumbnailHeight() const;
    int cellHeight() const { return thumbnailHeight() + captionSpacing + captionHeight(); }
    // The painted cell inside a grid rectangle, and its two parts.
    QRect cellRect(const QRect& gridRect) const;
    QRect thumbnailRect(const QRect& gridRect) const;
    QRect captionRect(const QRect& gridRect) const;

    // QAbstractItemDelegate
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // The thumbnail area: the loaded pixmap, else the placeholder with `name`.
    void paintThumbnail(QPainter& painter, const QRect& area, const QModelIndex& index, const QString& name) const;
    // The style's focus frame around the cell while it is the current cell of the focused grid
    // (where the keyboard's menu opens).
    void paintFocus(QPainter& painter, const QStyleOptionViewItem& option) const;

    QPointer<GridImageLoader> loader_;

private:
    int cellWidth_ = 180;
    QSize slot_{192, 120};
};

} // namespace Tavlen
