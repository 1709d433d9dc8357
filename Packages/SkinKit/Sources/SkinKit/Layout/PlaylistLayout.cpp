// Playlist window geometry for a given number of resize steps.
#include "SkinKit/Layout/PlaylistLayout.h"

#include "SkinKit/NumberLimits.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace SkinKit {

// Clamping here means no layout is ever smaller than the base 275 x 116. For example, Steps(-3, 2)
// stores (0, 2).
PlaylistLayout::Steps::Steps(qint64 width, qint64 height)
    : m_width(std::max<qint64>(width, 0))
    , m_height(std::max<qint64>(height, 0))
{
}

// The step count is converted to qreal before multiplying, so a huge count cannot overflow an
// integer. For example, 4 steps give 275 + 100 = 375.
qreal PlaylistLayout::width() const
{
    return baseSize.width() + stepSize.width() * qreal(m_steps.width());
}

// For example, 2 steps give 116 + 58 = 174.
qreal PlaylistLayout::height() const
{
    return baseSize.height() + stepSize.height() * qreal(m_steps.height());
}

QSizeF PlaylistLayout::size() const
{
    return {width(), height()};
}

// Anchored to the right edge, so at width 275 it sits at x 254, next to the close button at 264.
QRectF PlaylistLayout::shadeButton() const
{
    return {width() - 21, 3, 9, 9};
}

QRectF PlaylistLayout::closeButton() const
{
    return {width() - 11, 3, 9, 9};
}

std::array<QRectF, 2> PlaylistLayout::titleButtonRects() const
{
    return {shadeButton(), closeButton()};
}

// A 20 x 20 square in the bottom-right corner, as wide as the right frame and moving with it.
QRectF PlaylistLayout::resizeTarget() const
{
    return {width() - 20, height() - 20, 20, 20};
}

// Fills the right frame between the top and bottom rows. At the base height it is 116 - 20 - 38 =
// 58 tall.
QRectF PlaylistLayout::scrollTrack() const
{
    return {width() - 15, topHeight, 8, height() - topHeight - bottomHeight};
}

// The up and down buttons are 5 tall and stacked 6 apart (H-36 to H-31, then H-30 to H-25), both
// tied to the bottom edge.
QRectF PlaylistLayout::scrollUpButton() const
{
    return {width() - 15, height() - 36, 8, 5};
}

QRectF PlaylistLayout::scrollDownButton() const
{
    return {width() - 15, height() - 30, 8, 5};
}

// Inset 12 on the left and 20 on the right. It spans y 23 to H-41, which leaves 3 pixels below the
// top row and 3 above the bottom row.
QRectF PlaylistLayout::trackArea() const
{
    return {12, 23, width() - 32, height() - 64};
}

qint64 PlaylistLayout::visibleRows() const
{
    // For example, at 3 height steps (H = 203) this gives floor(145 / 13) = 11. The track area is
    // only 139 tall and holds 10 whole rows.
    return NumberLimits::truncated(std::floor((height() - topHeight - bottomHeight) / rowHeight));
}

// Fixed offsets from the bottom-right corner, so the text moves with resizing.
QPointF PlaylistLayout::runningTimeOrigin() const
{
    return {width() - 143, height() - 28};
}

QPointF PlaylistLayout::miniTimeOrigin() const
{
    return {width() - 84, height() - 15};
}

// A 31 x 6 box starting at the mini-time origin, covering the cells listed in miniTimeCellXs.
QRectF PlaylistLayout::miniTimeHitArea() const
{
    return {miniTimeOrigin(), QSizeF(31, 6)};
}

// The six buttons touch each other, running from W-147 to W-87 at y H-16. At width 275 they span x
// 128 to 188.
std::array<QRectF, 6> PlaylistLayout::actionButtons() const
{
    std::array<QRectF, 6> buttons;
    for (int i = 0; i < 6; ++i)
        buttons[i] = QRectF(width() - 147 + 10 * i, height() - 16, 10, 10);
    return buttons;
}

// At exactly 3 steps (W = 350) the background runs from x 125 to 200. That is precisely the gap
// between the 125-wide left corner and the 150-wide right corner of the bottom row.
std::optional<QRectF> PlaylistLayout::visualizerBackground() const
{
    if (m_steps.width() < 3)
        return std::nullopt;
    return QRectF(width() - 225, height() - bottomHeight, 75, bottomHeight);
}

// Repeated down the left side between the top and bottom rows.
QList<PlaylistLayout::Piece> PlaylistLayout::leftTile() const
{
    return {{QStringLiteral("PLAYLIST_LEFT_TILE"),
             {0, topHeight, leftWidth, height() - topHeight - bottomHeight}, true}};
}

QList<PlaylistLayout::Piece> PlaylistLayout::rightTile() const
{
    return {{QStringLiteral("PLAYLIST_RIGHT_TILE"),
             {width() - rightWidth, topHeight, rightWidth, height() - topHeight - bottomHeight},
             true}};
}

// The full-width tile comes first so both corners paint over it. At base width the corners are 125
// + 150 = 275 wide and hide the tile completely.
QList<PlaylistLayout::Piece> PlaylistLayout::bottomRow() const
{
    const qreal top = height() - bottomHeight;
    return {
        {QStringLiteral("PLAYLIST_BOTTOM_TILE"), {0, top, width(), bottomHeight}, true},
        {QStringLiteral("PLAYLIST_BOTTOM_LEFT_CORNER"), {0, top, 125, bottomHeight}, false},
        {QStringLiteral("PLAYLIST_BOTTOM_RIGHT_CORNER"), {width() - 150, top, 150, bottomHeight},
         false},
    };
}

// Every piece is laid left to right and the pieces sum exactly to W. Example with 0 steps (W =
// 275): corner 0 to 25, tiles 25 to 37 and 37 to 87, title 87 to 187, tiles 187 to 200 and 200 to
// 250, corner 250 to 275. With 1 step (W = 300): corner 0 to 25, tile 25 to 100, title 100 to 200,
// tile 200 to 275, corner 275 to 300.
QList<PlaylistLayout::Piece> PlaylistLayout::topRow(bool selected) const
{
    const QString tile = selected ? QStringLiteral("PLAYLIST_TOP_TILE_SELECTED")
                                  : QStringLiteral("PLAYLIST_TOP_TILE");
    const qreal w = width();
    const qreal h = topHeight;
    QList<Piece> pieces;
    pieces << Piece{selected ? QStringLiteral("PLAYLIST_TOP_LEFT_SELECTED")
                             : QStringLiteral("PLAYLIST_TOP_LEFT_CORNER"),
                    {0, 0, 25, h}, false};
    // Both fillers are whole tiles; an even step count splits the odd 25 pixels 12 left and
    // 13 right of the title bar.
    const bool odd = m_steps.width() % 2 == 1;
    qreal titleX = 0;
    qreal filler = 0;
    // W - 150 = 125 + 25 x steps, so for odd steps each filler is a whole number of 25-pixel tiles
    // (75 at 1 step).
    if (odd) {
        filler = (w - 150) / 2;
        pieces << Piece{tile, {25, 0, filler, h}, true};
        titleX = 25 + filler;
    } else {
        // The extra 25 pixels are taken out first (12 + 13), leaving whole-tile fillers of (W -
        // 175) / 2; that is 50 at 0 steps.
        filler = (w - 175) / 2;
        pieces << Piece{tile, {25, 0, 12, h}, true};
        pieces << Piece{tile, {37, 0, filler, h}, true};
        titleX = 37 + filler;
    }
    pieces << Piece{selected ? QStringLiteral("PLAYLIST_TITLE_BAR_SELECTED")
                             : QStringLiteral("PLAYLIST_TITLE_BAR"),
                    {titleX, 0, 100, h}, false};
    qreal x = titleX + 100;
    // This 13-pixel piece mirrors the 12-pixel piece before the title, completing the odd 25.
    if (!odd) {
        pieces << Piece{tile, {x, 0, 13, h}, true};
        x += 13;
    }
    pieces << Piece{tile, {x, 0, filler, h}, true};
    pieces << Piece{selected ? QStringLiteral("PLAYLIST_TOP_RIGHT_CORNER_SELECTED")
                             : QStringLiteral("PLAYLIST_TOP_RIGHT_CORNER"),
                    {w - 25, 0, 25, h}, false};
    return pieces;
}

// The 76 is topHeight + bottomHeight + scrollHandleHeight, which leaves the handle's travel. At
// base height that travel is 40, so a value of 0.5 puts the handle's top at 20 + 20 = 40. Values
// outside 0 to 1 are limited first.
qreal PlaylistLayout::scrollHandleY(double value) const
{
    return topHeight + std::floor(NumberLimits::limited(value, 0, 1) * (height() - 76));
}

// This is the inverse of scrollHandleY. The negated test also returns 0 for a NaN range. For
// example, at base height a pointer at y 50 with grab offset 5 gives (50 - 20 - 5) / 40 = 0.625.
double PlaylistLayout::scrollValueForPointerY(qreal pointerY, qreal grabOffset) const
{
    const qreal range = height() - 76;
    if (!(range > 0))
        return 0;
    return NumberLimits::limited((pointerY - topHeight - grabOffset) / range, 0, 1);
}

// Four buttons sit at fixed x values 29 apart from the left; the list button is anchored 44 from
// the right. All are 22 x 18 at H-30.
QRectF PlaylistLayout::menuButton(Menu menu) const
{
    qreal x = 0;
    switch (menu) {
    case Menu::add: x = 14; break;
    case Menu::remove: x = 43; break;
    case Menu::selection: x = 72; break;
    case Menu::misc: x = 101; break;
    case Menu::list: x = width() - 44; break;
    }
    return {x, height() - 30, 22, 18};
}

// Items are listed top to bottom, and item i sits 18 x (count-1-i) above the button. For the
// four-entry remove menu that means offsets 54, 36, 18 and 0, so removeSelected lands on the
// button.
QList<PlaylistLayout::MenuEntry> PlaylistLayout::menuEntries(Menu menu) const
{
    struct Item {
        QString sprite;
        MenuAction action;
    };
    QList<Item> items;
    switch (menu) {
    case Menu::add:
        items = {{QStringLiteral("PLAYLIST_ADD_URL"), MenuAction::addURL},
                 {QStringLiteral("PLAYLIST_ADD_DIR"), MenuAction::addDirectory},
                 {QStringLiteral("PLAYLIST_ADD_FILE"), MenuAction::addFile}};
        break;
    case Menu::remove:
        items = {{QStringLiteral("PLAYLIST_REMOVE_MISC"), MenuAction::removeMisc},
                 {QStringLiteral("PLAYLIST_REMOVE_ALL"), MenuAction::removeAll},
                 {QStringLiteral("PLAYLIST_CROP"), MenuAction::crop},
                 {QStringLiteral("PLAYLIST_REMOVE_SELECTED"), MenuAction::removeSelected}};
        break;
    case Menu::selection:
        items = {{QStringLiteral("PLAYLIST_INVERT_SELECTION"), MenuAction::invertSelection},
                 {QStringLiteral("PLAYLIST_SELECT_ZERO"), MenuAction::selectNone},
                 {QStringLiteral("PLAYLIST_SELECT_ALL"), MenuAction::selectAll}};
        break;
    case Menu::misc:
        items = {{QStringLiteral("PLAYLIST_SORT_LIST"), MenuAction::sortList},
                 {QStringLiteral("PLAYLIST_FILE_INFO"), MenuAction::fileInfo},
                 {QStringLiteral("PLAYLIST_MISC_OPTIONS"), MenuAction::miscOptions}};
        break;
    case Menu::list:
        items = {{QStringLiteral("PLAYLIST_NEW_LIST"), MenuAction::newList},
                 {QStringLiteral("PLAYLIST_SAVE_LIST"), MenuAction::saveList},
                 {QStringLiteral("PLAYLIST_LOAD_LIST"), MenuAction::loadList}};
        break;
    }
    const QRectF button = menuButton(menu);
    const qsizetype count = items.size();
    QList<MenuEntry> entries;
    for (qsizetype i = 0; i < count; ++i) {
        const qreal y = button.y() - 18 * qreal(count - 1 - i);
        entries << MenuEntry{items[i].sprite, {button.x(), y, 22, 18}, items[i].action};
    }
    return entries;
}

PlaylistLayout::Piece PlaylistLayout::menuBar(Menu menu) const
{
    QString sprite;
    switch (menu) {
    case Menu::add: sprite = QStringLiteral("PLAYLIST_ADD_MENU_BAR"); break;
    case Menu::remove: sprite = QStringLiteral("PLAYLIST_REMOVE_MENU_BAR"); break;
    case Menu::selection: sprite = QStringLiteral("PLAYLIST_SELECT_MENU_BAR"); break;
    case Menu::misc: sprite = QStringLiteral("PLAYLIST_MISC_MENU_BAR"); break;
    case Menu::list: sprite = QStringLiteral("PLAYLIST_LIST_BAR"); break;
    }
    // The bar gets 18 pixels per entry (4 entries give 72, 3 give 54). Its bottom is aligned with
    // the button's bottom edge at y+18.
    const qreal barHeight = menu == Menu::remove ? 72 : 54;
    const QRectF button = menuButton(menu);
    return {sprite, {button.x() - 3, button.y() + 18 - barHeight, 3, barHeight}, false};
}

// Adding 0.5 and then flooring rounds to the nearest step, with halves going up. A 37.5-pixel drag
// across gives floor(2.0) = 2 steps, and a -12.5-pixel drag gives floor(0.0) = 0. A negative sum
// is raised to 0 by the Steps constructor.
PlaylistLayout::Steps PlaylistLayout::stepsDraggedBy(Steps start, QSizeF drag)
{
    const qint64 across =
        NumberLimits::truncated(std::floor(drag.width() / stepSize.width() + 0.5));
    const qint64 down =
        NumberLimits::truncated(std::floor(drag.height() / stepSize.height() + 0.5));
    return {NumberLimits::saturatingAdd(start.width(), across),
            NumberLimits::saturatingAdd(start.height(), down)};
}

// Flooring picks the smaller step. Width 349 gives floor(74 / 25) = 2. A size below the base gives
// a negative count, which Steps raises to 0.
PlaylistLayout::Steps PlaylistLayout::stepsForPixelSize(QSizeF size)
{
    return {NumberLimits::truncated(std::floor((size.width() - baseSize.width()) / stepSize.width())),
            NumberLimits::truncated(
                std::floor((size.height() - baseSize.height()) / stepSize.height()))};
}

} // namespace SkinKit
