/*
 * Paints a server row in layers. First the style draws its own item background with the text and
 * icon removed. Then come the status dot at the leading edge, an optional in-use capsule at the
 * trailing edge, and two elided lines of text in the space between. All content comes from
 * ServerListModel's roles; phase_ is set from outside and only reaches StatusDot::paint.
 */
#include "Settings/ServerRowDelegate.h"

#include "Widgets/LibraryStyle.h"
#include "Settings/ServerListModel.h"
#include "Settings/StatusDot.h"

#include "Support/ControlCharacters.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace Tavlen {

namespace {

constexpr int serverRowMargin = 6;
constexpr int serverRowSpacing = 8;
constexpr int serverBadgePaddingX = 6;
constexpr int serverBadgePaddingY = 2;

} // namespace

ServerRowDelegate::ServerRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QString ServerRowDelegate::inUseText()
{
    return tr("In Use");
}

void ServerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Clearing text and icon on a copy lets the style draw the selection and hover backgrounds
    // without a label of its own overlapping the custom layout.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    background.icon = QIcon();
    QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

    painter->save();
    // Inset 6 px on both sides; the full row height is kept so the dot and the lines centre
    // vertically.
    const QRect area = option.rect.adjusted(serverRowMargin, 0, -serverRowMargin, 0);
    const auto kind = StatusDotKind(index.data(ServerListModel::dotRole).toInt());
    StatusDot::paint(*painter, QRect(area.left(), area.top(), StatusDot::side, area.height()), kind, phase_);

    int right = area.right();
    if (index.data(ServerListModel::inUseRole).toBool()) {
        const QFont badgeFont = LibraryStyle::caption2();
        const QFontMetrics metrics(badgeFont);
        const QString text = inUseText();
        const QSize size(metrics.horizontalAdvance(text) + 2 * serverBadgePaddingX, metrics.height() + 2 * serverBadgePaddingY);
        // The +1 puts the capsule's right edge exactly on area.right(), because QRect::right() is
        // left + width - 1; radii of half the height make the ends fully round.
        const QRect badge(right - size.width() + 1, area.center().y() - size.height() / 2, size.width(), size.height());
        QPainterPath capsule;
        capsule.addRoundedRect(badge, size.height() / 2.0, size.height() / 2.0);
        QColor green(52, 199, 89);
        green.setAlphaF(0.2);
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->fillPath(capsule, green);
        painter->setFont(badgeFont);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(badge, Qt::AlignCenter, text);
        right = badge.left() - serverRowSpacing;
    }

    const int textLeft = area.left() + StatusDot::side + serverRowSpacing;
    // max(0, …) keeps the width from going negative when the dot and capsule leave no room, so
    // elidedText gets 0.
    const QRect textArea(textLeft, area.top(), std::max(0, right - textLeft), area.height());
    const QFontMetrics nameMetrics(option.font);
    const QFont caption = LibraryStyle::caption();
    const QFontMetrics captionMetrics(caption);
    // Centres the title and host lines as a pair; e.g. a 40 px row with 16 px and 13 px lines
    // gives top = area.top() + 5.
    const int top = textArea.top() + (textArea.height() - nameMetrics.height() - captionMetrics.height()) / 2;
    const bool selected = option.state & QStyle::State_Selected;
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QRect(textArea.left(), top, textArea.width(), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(Support::shownOnOneLine(index.data(Qt::DisplayRole).toString()), Qt::ElideRight,
                                             textArea.width()));
    painter->setFont(caption);
    // On selected rows the host line takes the highlighted text colour like the title; otherwise
    // it uses LibraryStyle::secondary().
    painter->setPen(selected ? option.palette.color(QPalette::HighlightedText) : LibraryStyle::secondary());
    painter->drawText(QRect(textArea.left(), top + nameMetrics.height(), textArea.width(), captionMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      captionMetrics.elidedText(index.data(ServerListModel::hostRole).toString(), Qt::ElideRight,
                                                textArea.width()));
    // Undoes the font, pen and antialiasing changes, so later painting with this painter is
    // unaffected.
    painter->restore();
}

QSize ServerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The index is ignored: every row has the same height.
    const int height = QFontMetrics(option.font).height() + QFontMetrics(LibraryStyle::caption()).height() + 8;
    return {200, height};
}

} // namespace Tavlen
