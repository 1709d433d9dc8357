/*
 * Paints one library grid cell from the grid model's roles and turns a left click on it into a
 * request to apply its row. paint draws the thumbnail through the base class and adds a ring for
 * the current skin. It then fills a caption row from its right edge: first the file count with its
 * icon, then the status symbol, and last the name in whatever width is left. editorEvent consumes
 * left-button events and keeps the pressed row in pressedRow_, so only a press and a release on
 * the same cell count as a click.
 */
#include "SkinCellDelegate.h"

#include "Widgets/LibraryStyle.h"
#include "Widgets/SymbolIcon.h"

#include "Support/ControlCharacters.h"
#include "SkinGridModel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace Tavlen {

namespace {

// Side of each caption icon in px; it is also the lower bound of the caption row's height.
constexpr int skinCellIconSide = 14;
constexpr int skinCellItemSpacing = 4;

} // namespace

SkinCellDelegate::SkinCellDelegate(QObject* parent) : SkinsGridCellDelegate(parent) {}

int SkinCellDelegate::captionHeight() const
{
    // The row is as tall as the caption font or an icon, whichever is taller, so a small font
    // never clips the icons.
    return std::max(QFontMetrics(LibraryStyle::caption()).height(), skinCellIconSide);
}

void SkinCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    // OpacityRole is 0.5 for failed records, so everything painted before the matching restore is
    // dimmed, the thumbnail and the caption alike.
    painter->setOpacity(index.data(SkinGridModel::OpacityRole).toDouble());
    const QString name = index.data(SkinGridModel::NameRole).toString();
    const QRect thumbnail = thumbnailRect(option.rect);
    paintThumbnail(*painter, thumbnail, index, name);
    if (index.data(SkinGridModel::CurrentRole).toBool()) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        QPen pen(QApplication::palette().color(QPalette::Highlight), 2);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // The 1 px inset keeps the 2 px pen's stroke inside the thumbnail; a stroke centred on the
        // edge would be half clipped.
        painter->drawRoundedRect(QRectF(thumbnail).adjusted(1, 1, -1, -1), 4, 4);
        painter->restore();
    }

    // Caption row, laid out from the trailing edge.
    const QRect caption = captionRect(option.rect);
    const QFont font = LibraryStyle::caption();
    const QFontMetrics metrics(font);
    painter->setFont(font);
    // right is the exclusive edge; each item is placed to its left, and then right moves past it.
    // Example: a caption 100 px wide at x 0 with a count 20 px wide puts the text at 80..99 and
    // sets right to 78. The doc icon then takes 64..77 and right becomes 60, which leaves the name
    // 60 px when there is no status symbol.
    int right = caption.right() + 1;
    const auto iconRect = [&](int atRight) {
        return QRect(atRight - skinCellIconSide, caption.top() + (caption.height() - skinCellIconSide) / 2,
                     skinCellIconSide, skinCellIconSide);
    };
    const QString count = index.data(SkinGridModel::FileCountRole).toString();
    if (!count.isEmpty()) {
        const int width = metrics.horizontalAdvance(count);
        painter->setPen(LibraryStyle::secondary());
        painter->drawText(QRect(right - width, caption.top(), width, caption.height()), Qt::AlignVCenter, count);
        right -= width + 2;
        SymbolIcon::icon(QStringLiteral("doc.on.doc")).paint(painter, iconRect(right));
        right -= skinCellIconSide + skinCellItemSpacing;
    }
    const QString symbol = index.data(SkinGridModel::StatusSymbolRole).toString();
    if (!symbol.isEmpty()) {
        // Failed records get red; any other symbol gets the orange tint.
        const QColor tint = symbol == QLatin1String("xmark.octagon") ? QColor(Qt::red) : QColor(255, 149, 0);
        painter->drawPixmap(iconRect(right), SymbolIcon::tinted(symbol, tint, skinCellIconSide));
        right -= skinCellIconSide + skinCellItemSpacing;
    }
    // Clamped at zero so a narrow cell elides the name to nothing rather than passing a negative
    // width.
    const int nameWidth = std::max(0, right - caption.left());
    painter->setPen(QApplication::palette().color(QPalette::WindowText));
    painter->drawText(QRect(caption.left(), caption.top(), nameWidth, caption.height()), Qt::AlignVCenter,
                      metrics.elidedText(Support::shownOnOneLine(name), Qt::ElideMiddle, nameWidth));
    painter->restore();
    // Painted after the restore, so the focus indicator keeps full opacity even on a failed cell.
    paintFocus(*painter, option);
}

bool SkinCellDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    // Other events, such as keys and mouse moves, are left to the view.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease
        && event->type() != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const bool inside = option.rect.contains(mouse->position().toPoint());
    if (event->type() == QEvent::MouseButtonPress) {
        // A press outside the cell records -1, so the release that follows cannot count as a
        // click.
        pressedRow_ = inside ? index.row() : -1;
        return true;
    }
    // A double click is consumed without recording a press. Its trailing release finds pressedRow_
    // at -1 and applies nothing, because the first click of the pair already did.
    if (event->type() == QEvent::MouseButtonDblClick)
        return true;
    const bool clicked = inside && pressedRow_ == index.row();
    pressedRow_ = -1;
    // Rows whose EnabledRole is false, which means failed records, never emit.
    if (clicked && index.data(SkinGridModel::EnabledRole).toBool())
        Q_EMIT applyRequested(index.row());
    return true;
}

} // namespace Tavlen
