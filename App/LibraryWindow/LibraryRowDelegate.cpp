/*
 * Paints each library row from its model roles and handles the heart's clicks and tooltips. paint
 * lays a row out from both ends: the number column and the artwork advance a left edge, while the
 * heart, trailing symbol and trailing text pull in a right edge, and the title and detail line
 * fill the space between. The heart's state comes from FavoriteButton::state over the player's
 * available favourites, so painting, clicking and the accessibility roles all read the same state.
 * editorEvent takes left-button events on a shown heart before the view can select the row, and
 * helpEvent answers tooltips over the heart's rectangle.
 */
#include "LibraryRowDelegate.h"

#include "AlbumArtView.h"
#include "FavoriteButton.h"
#include "FavoriteHeartAccessible.h"
#include "FavoriteMenuItem.h"
#include "Widgets/LibraryStyle.h"
#include "PagedListAdapter.h"
#include "RowTextCache.h"
#include "Widgets/SymbolIcon.h"
#include "LibraryBrowser/FavoritesModel.h"
#include "PlayerModel/PlayerModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace Tavlen {

using MusicBackendKit::ArtworkRef;
using MusicBackendKit::MediaID;

namespace {

std::optional<bool> rowDelegateStored(const QModelIndex& index)
{
    // An absent role yields nullopt rather than false, so an unknown stored flag stays distinct
    // from "not a favourite".
    const QVariant stored = index.data(LibraryRowDelegate::FavoriteStoredRole);
    return stored.isValid() ? std::optional<bool>(stored.toBool()) : std::nullopt;
}

QColor rowDelegateColor(LibraryRowDelegate::Style style, const QStyleOptionViewItem& option)
{
    // Selection overrides every style: a selected row paints all its text in the highlighted-text
    // colour.
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    if (selected)
        return option.palette.color(QPalette::HighlightedText);
    switch (style) {
    case LibraryRowDelegate::Style::primary:
        return option.palette.color(QPalette::Text);
    case LibraryRowDelegate::Style::secondary:
        return LibraryStyle::secondary();
    case LibraryRowDelegate::Style::tertiary:
        return LibraryStyle::tertiary();
    }
    // Reached only for a value outside the three enumerators.
    return option.palette.color(QPalette::Text);
}

} // namespace

LibraryRowDelegate::LibraryRowDelegate(PlayerModel& player, AlbumArtView* artwork, LibraryListView* list)
    : QStyledItemDelegate(list), player_(player), artwork_(artwork)
{
    // A null list gives a delegate with no parent and no heart accessibility.
    if (list)
        readsHearts(*list);
}

void LibraryRowDelegate::readsHearts(LibraryListView& list)
{
    // The factory returns a new FavoriteHeartAccessible for each row accessible that the list
    // passes in.
    list.setHeartAccessible([](LibraryRowAccessible& row) { return new FavoriteHeartAccessible(row); });
}

QVariant LibraryRowDelegate::detailValue(const QList<DetailPart>& parts)
{
    // Parts are packed as DetailPart values in a QVariantList, which the header's
    // Q_DECLARE_METATYPE makes storable; a value that is not a list gives no parts on the way
    // back.
    QVariantList list;
    for (const DetailPart& part : parts)
        list << QVariant::fromValue(part);
    return list;
}

QList<LibraryRowDelegate::DetailPart> LibraryRowDelegate::detailParts(const QVariant& value)
{
    QList<DetailPart> parts;
    for (const QVariant& part : value.toList())
        parts << part.value<DetailPart>();
    return parts;
}

QVariant LibraryRowDelegate::favoriteData(const PlayerModel& player, const MediaID& id, std::optional<bool> stored,
                                          int role)
{
    // Roles other than the five heart roles return an invalid value before the favourites are
    // looked up.
    switch (role) {
    case FavoriteLabelRole:
    case FavoriteValueRole:
    case FavoriteTooltipRole:
    case FavoriteIdentifierRole:
    case FavoriteCheckedRole:
        break;
    default:
        return {};
    }
    const auto favorites = FavoriteMenuItem::available(player);
    const auto state = FavoriteButton::state(favorites.get(), id, stored);
    // With no heart state, every heart role stays invalid.
    if (!state)
        return {};
    switch (role) {
    case FavoriteLabelRole:
        return FavoriteButton::label();
    case FavoriteValueRole:
        return state->value;
    case FavoriteTooltipRole:
        return state->tooltip;
    case FavoriteIdentifierRole:
        return FavoriteButton::identifier();
    case FavoriteCheckedRole:
        return state->isFavorite;
    default:
        return {};
    }
}

QList<QMetaObject::Connection> LibraryRowDelegate::repaintOnFavoriteChanges(LibraryBrowser::FavoritesModel& favorites,
                                                                          QWidget* viewport)
{
    QList<QMetaObject::Connection> connections;
    // Both signals repaint the whole viewport, because any visible row's heart may have changed;
    // using the viewport as the context ends each connection with it.
    for (auto signal : {&LibraryBrowser::FavoritesModel::overridesChanged, &LibraryBrowser::FavoritesModel::confirmedChanged})
        connections << connect(&favorites, signal, viewport, [viewport] { viewport->update(); });
    return connections;
}

QRect LibraryRowDelegate::heartRect(const QRect& row)
{
    const int side = FavoriteButton::side;
    // The heart sits inside the right padding and is centred vertically: for a side of 20 in a row
    // spanning x 0 to 399, x = 399 − 6 − 20 + 1 = 374, so its right edge is 393.
    return QRect(row.right() - horizontalPadding - side + 1, row.center().y() - side / 2, side, side);
}

QSize LibraryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A list's rows share one height, which Qt takes from its last row; a paged list's footer is
    // as tall as the row above it.
    if (index.row() > 0 && index.data(PagedListAdapter::IsFooterRole).toBool())
        return sizeHint(option, index.siblingAtRow(index.row() - 1));
    const QFontMetrics title(option.font);
    const QFontMetrics caption(LibraryStyle::caption());
    if (index.data(IsHeaderRole).toBool())
        return QSize(100, caption.height() + 2 * verticalPadding + 4);
    // Room for a detail line on every row: lists use uniform row heights, and rows of one list
    // differ in whether their detail line shows.
    int height = title.height() + 2 + caption.height();
    // Artwork and heart can only grow the row: with a 17 + 2 + 13 px text block, a 40 px artwork
    // side and a heart no taller, the content is 40 px high and the row 48 px.
    height = std::max(height, index.data(ArtworkSideRole).toInt());
    height = std::max(height, FavoriteButton::side);
    return QSize(100, height + 2 * verticalPadding);
}

void LibraryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The item's background, selection and focus, without Qt's own text.
    QStyleOptionViewItem background = option;
    // initStyleOption fills in the item's data so the style draws selection and focus; the text
    // and icon are then cleared so only the delegate draws text.
    initStyleOption(&background, index);
    background.text.clear();
    background.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    painter->save();
    // Text is laid out inside the paddings, while the artwork, heart and symbol are centred on the
    // full option rectangle.
    const QRect row = option.rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const QString title = index.data(Qt::DisplayRole).toString();
    if (index.data(IsHeaderRole).toBool()) {
        QFont font = LibraryStyle::caption();
        font.setWeight(QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(LibraryStyle::secondary());
        texts_.draw(*painter, row, font, title);
        painter->restore();
        return;
    }
    int left = row.left() + index.data(IndentRole).toInt();
    int right = row.right();

    // Heart
    if (const auto state = heartState(index)) {
        FavoriteButton::paint(*painter, heartRect(option.rect), *state, option.state.testFlag(QStyle::State_MouseOver));
        // The heart's side plus 8 px is taken from the right edge only when a heart shows, so rows
        // without one give that room to the text.
        right -= FavoriteButton::side + 8;
    }
    // Number column
    const QVariant number = index.data(NumberRole);
    if (number.isValid()) {
        const QFont font = LibraryStyle::monospacedDigits(option.font);
        const QFontMetrics metrics(font);
        const QString text = number.toString();
        // The width is the larger of numberColumnMinimum and the text's advance, measured
        // separately for each row.
        const int width = std::max(numberColumnMinimum, metrics.horizontalAdvance(text));
        painter->setFont(font);
        painter->setPen(rowDelegateColor(Style::secondary, option));
        painter->drawText(QRect(left, row.top(), width, row.height()), Qt::AlignRight | Qt::AlignVCenter, text);
        left += width + spacing;
    }
    // Artwork
    const int side = index.data(ArtworkSideRole).toInt();
    if (side > 0) {
        const QVariant ref = index.data(ArtworkRefRole);
        const QRect square(left, option.rect.center().y() - side / 2, side, side);
        if (artwork_)
            artwork_->paint(*painter, square,
                            ref.isValid() ? std::optional<ArtworkRef>(ArtworkRef(ref.toString())) : std::nullopt);
        left += side + spacing;
    }
    // Trailing symbol
    const QVariant trailingSymbol = index.data(TrailingSymbolRole);
    if (trailingSymbol.isValid()) {
        const int symbolSide = QFontMetrics(LibraryStyle::caption()).height();
        const QPixmap symbol = SymbolIcon::tinted(trailingSymbol.toString(), rowDelegateColor(Style::secondary, option),
                                                  symbolSide);
        // The symbol is drawn at the current right edge, which then moves left, so the trailing
        // text drawn next sits before the symbol.
        painter->drawPixmap(QRect(right - symbolSide + 1, option.rect.center().y() - symbolSide / 2, symbolSide,
                                  symbolSide),
                            symbol);
        right -= symbolSide + spacing;
    }
    // Trailing text
    const QVariant trailing = index.data(TrailingRole);
    if (trailing.isValid()) {
        const QFont font = LibraryStyle::monospacedDigits(option.font);
        const QFontMetrics metrics(font);
        const QString text = trailing.toString();
        const int width = metrics.horizontalAdvance(text);
        painter->setFont(font);
        painter->setPen(rowDelegateColor(Style::secondary, option));
        painter->drawText(QRect(right - width + 1, row.top(), width, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                          text);
        right -= width + spacing;
    }
    // Title and detail line
    const int width = std::max(0, right - left + 1);
    const QFontMetrics titleMetrics(option.font);
    const QVariant detail = index.data(DetailRole);
    painter->setPen(rowDelegateColor(Style::primary, option));
    if (!detail.isValid()) {
        // Without a detail value, the title is centred over the whole content height.
        texts_.draw(*painter, QRect(left, row.top(), width, row.height()), option.font, title);
    } else {
        const QFont caption = LibraryStyle::caption();
        const QFontMetrics captionMetrics(caption);
        const int block = titleMetrics.height() + 2 + captionMetrics.height();
        // The title-and-detail block is centred: in a 40 px content row, a 17 + 2 + 13 px block
        // starts 4 px below the top.
        const int top = row.top() + (row.height() - block) / 2;
        texts_.draw(*painter, QRect(left, top, width, titleMetrics.height()), option.font, title);
        int x = left;
        const int detailTop = top + titleMetrics.height() + 2;
        for (const DetailPart& part : detailParts(detail)) {
            // Each part gets whatever room remains, and x advances by the drawn width that
            // texts_.draw returns; once no room is left, later parts are skipped.
            const int room = left + width - x;
            if (room <= 0)
                break;
            const QFont font = part.monospacedDigits ? LibraryStyle::monospacedDigits(caption) : caption;
            painter->setPen(rowDelegateColor(part.style, option));
            x += texts_.draw(*painter, QRect(x, detailTop, room, captionMetrics.height()), font, part.text)
                 + detailSpacing;
        }
    }
    painter->restore();
}

bool LibraryRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    const auto type = event->type();
    // Only mouse press, release and double-click can hit the heart; other events take the base
    // path.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The heart claims an event only for the left button, inside heartRect, on a row whose heart
    // shows; otherwise the row handles the event normally.
    if (mouse->button() != Qt::LeftButton || !heartRect(option.rect).contains(mouse->position().toPoint())
        || !heartState(index))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // The heart takes the press, so the row's selection stays; the release toggles.
    if (type == QEvent::MouseButtonRelease)
        toggleFavorite(index);
    // Returning true for press and double-click as well keeps the view from selecting the row or
    // acting on a double-click over the heart.
    return true;
}

std::optional<FavoriteButton::State> LibraryRowDelegate::heartState(const QModelIndex& index) const
{
    const QVariant favoriteID = index.data(FavoriteIDRole);
    if (!favoriteID.isValid())
        return std::nullopt;
    // The favourite id is decoded from the role's string, and the stored flag may be absent.
    return FavoriteButton::state(FavoriteMenuItem::available(player_).get(),
                                 PagedListAdapter::mediaID(favoriteID.toString()), rowDelegateStored(index));
}

void LibraryRowDelegate::toggleFavorite(const QModelIndex& index) const
{
    // The state is recomputed at release, so the click acts on the heart as it shows at that
    // moment.
    if (const auto state = heartState(index))
        FavoriteButton::click(player_, PagedListAdapter::mediaID(index.data(FavoriteIDRole).toString()),
                              rowDelegateStored(index), *state);
}

bool LibraryRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    // Over the heart, the tooltip comes from FavoriteTooltipRole; elsewhere, or without a tooltip
    // value, the base class handles the event.
    if (event->type() == QEvent::ToolTip && heartRect(option.rect).contains(event->pos())) {
        const QVariant tooltip = index.data(FavoriteTooltipRole);
        if (tooltip.isValid()) {
            QToolTip::showText(event->globalPos(), tooltip.toString(), view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace Tavlen
