/*
 * Geometry and shared painting for the skin grid cells: a cell is centred across the slot the list
 * view hands over and half a gap below its top, and is split into a thumbnail area sized by the
 * 275 : 116 ratio and a caption row whose height subclasses decide. sizeHint() returns the slot
 * the grid last set, so the list view and the delegate agree on item size. A thumbnail is the
 * loader's pixmap for the row, else a placeholder showing the file name.
 */
#include "SkinsGridCellDelegate.h"

#include "Widgets/LibraryStyle.h"
#include "GridImageLoader.h"

#include "Support/ControlCharacters.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QTextLayout>

#include <cmath>

namespace Tavlen {

SkinsGridCellDelegate::SkinsGridCellDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

int SkinsGridCellDelegate::thumbnailHeight() const
{
    // Rounded from width ÷ ratio: a 183-wide cell gets lround(183 × 116 / 275) = lround(77.19) =
    // 77.
    return int(std::lround(cellWidth_ / thumbnailRatio));
}

QRect SkinsGridCellDelegate::cellRect(const QRect& gridRect) const
{
    // For a 199-wide slot and a 183-wide cell the cell starts 8 in; when c is capped at 240, the
    // surplus splits evenly on both sides.
    const int left = gridRect.left() + (gridRect.width() - cellWidth_) / 2;
    return QRect(left, gridRect.top() + gap / 2, cellWidth_, cellHeight());
}

QRect SkinsGridCellDelegate::thumbnailRect(const QRect& gridRect) const
{
    const QRect cell = cellRect(gridRect);
    return QRect(cell.left(), cell.top(), cell.width(), thumbnailHeight());
}

QRect SkinsGridCellDelegate::captionRect(const QRect& gridRect) const
{
    const QRect cell = cellRect(gridRect);
    return QRect(cell.left(), cell.top() + thumbnailHeight() + captionSpacing, cell.width(), captionHeight());
}

QSize SkinsGridCellDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return slot_;
}

void SkinsGridCellDelegate::paintFocus(QPainter& painter, const QStyleOptionViewItem& option) const
{
    if (!option.state.testFlag(QStyle::State_HasFocus))
        return;
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(option);
    // Grown by 3 on each side so the frame sits just outside the painted cell.
    focus.rect = cellRect(option.rect).adjusted(-3, -3, 3, 3);
    focus.state |= QStyle::State_Item;
    focus.backgroundColor = option.palette.color(QPalette::Base);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, widget);
}

void SkinsGridCellDelegate::paintThumbnail(QPainter& painter, const QRect& area, const QModelIndex& index,
                                           const QString& fileName) const
{
    // A loaded pixmap is scaled into the whole area; with no loader, or no pixmap for the row yet,
    // the placeholder is painted instead.
    if (loader_) {
        if (const QPixmap* pixmap = loader_->pixmap(index.row())) {
            painter.drawPixmap(area, *pixmap);
            return;
        }
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(LibraryStyle::quaternary());
    painter.drawRoundedRect(QRectF(area), 4, 4);
    // The name, plain text, at most two lines inside a margin of 4; the second line elided. What
    // would break a line or reorder it is a space: the name wraps only where the width ends.
    const QString name = Support::spacingControlCharacters(fileName);
    const QRect text = area.adjusted(4, 4, -4, -4);
    const QFont font = LibraryStyle::caption();
    painter.setFont(font);
    painter.setPen(LibraryStyle::secondary());
    const QFontMetrics metrics(font);
    QTextLayout layout(name, font);
    QTextOption textOption(Qt::AlignHCenter);
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QStringList lines;
    for (int count = 0; count < 2; ++count) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(text.width());
        lines << name.mid(line.textStart(), line.textLength());
    }
    // A third line existing means the name did not fit in two, so the second line gets elided.
    const bool more = layout.createLine().isValid();
    layout.endLayout();
    if (more && !lines.isEmpty())
        lines.last() = metrics.elidedText(lines.last() + name.mid(name.size() - 1), Qt::ElideRight, text.width());
    const int height = int(lines.size()) * metrics.height();
    // The lines are centred vertically in the margin box, so a single line sits in its middle.
    int y = text.top() + (text.height() - height) / 2;
    for (const QString& line : std::as_const(lines)) {
        painter.drawText(QRect(text.left(), y, text.width(), metrics.height()), Qt::AlignHCenter | Qt::AlignVCenter,
                         line.trimmed());
        y += metrics.height();
    }
    painter.restore();
}

} // namespace Tavlen
