/*
 * Paints the playlist list's rows by sending everything except header painting to a
 * LibraryRowDelegate: playlist rows, size hints, clicks and tooltips. Header rows, recognised by
 * IsHeaderRole, are drawn here from their display text and IsReadOnlyRole.
 */
#include "PlaylistRowDelegate.h"

#include "Widgets/LibraryStyle.h"
#include "Widgets/SymbolIcon.h"

#include "Support/ControlCharacters.h"

#include <QApplication>
#include <QPainter>

namespace Tavlen {

PlaylistRowDelegate::PlaylistRowDelegate(PlayerModel& player, LibraryListView* list)
    : QStyledItemDelegate(list), rows_(player, nullptr, nullptr)
{
    LibraryRowDelegate::readsHearts(*list);
}

void PlaylistRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A missing IsHeaderRole reads as false, so any such row is drawn as a playlist row.
    if (!index.data(LibraryRowDelegate::IsHeaderRole).toBool()) {
        rows_.paint(painter, option, index);
        return;
    }
    // Headers cannot be selected: only the background.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    background.icon = QIcon();
    const QWidget* widget = option.widget;
    // Without a widget in the option, the application style draws the background.
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    // Saving and restoring the painter keeps this font and pen from leaking into rows painted
    // later.
    painter->save();
    const QRect row = option.rect.adjusted(LibraryRowDelegate::horizontalPadding, LibraryRowDelegate::verticalPadding,
                                           -LibraryRowDelegate::horizontalPadding,
                                           -LibraryRowDelegate::verticalPadding);
    QFont font = LibraryStyle::caption();
    font.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(font);
    const bool readOnly = index.data(IsReadOnlyRole).toBool();
    const int lockSide = QFontMetrics(LibraryStyle::caption2()).height();
    // The lock's width and spacing are reserved before eliding, clamped at zero for very narrow
    // rows. For example, a row 100 px wide with a 13 px lock leaves 100 - (13 + 4) = 83 px for the
    // title.
    const int room = std::max(0, row.width() - (readOnly ? lockSide + lockSpacing : 0));
    const QString title =
        metrics.elidedText(Support::shownOnOneLine(index.data(Qt::DisplayRole).toString()), Qt::ElideRight, room);
    painter->setFont(font);
    painter->setPen(LibraryStyle::secondary());
    painter->drawText(row, Qt::AlignLeft | Qt::AlignVCenter, title);
    if (readOnly) {
        // The lock follows the elided title's actual width, not the row's right edge.
        const int left = row.left() + metrics.horizontalAdvance(title) + lockSpacing;
        const QRect lock(left, row.center().y() - lockSide / 2, lockSide, lockSide);
        // The Disabled icon mode draws the lock in the icon's disabled look.
        SymbolIcon::icon(QStringLiteral("lock.fill")).paint(painter, lock, Qt::AlignCenter, QIcon::Disabled);
    }
    painter->restore();
}

QSize PlaylistRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return rows_.sizeHint(option, index);
}

bool PlaylistRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    return rows_.editorEvent(event, model, option, index);
}

bool PlaylistRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    return rows_.helpEvent(event, view, option, index);
}

} // namespace Tavlen
