/*
 * Tests the playlist window geometry. Steps counts whole resize steps beyond the 275 by 116 base
 * window, each 25 pixels wide or 29 high. A PlaylistLayout built from Steps gives the window size,
 * track and scroll areas, button rectangles, the sprite pieces that cover the frame, and the menus
 * above the bottom buttons. Pixel sizes floor to steps, drags round, and extreme step counts give
 * huge rectangles rather than overflow. PlaylistShadeLayout covers the collapsed strip: its drag
 * exclusions, time text and a title cut to bitmap font cells.
 */
#include "QtPrinting.h"

#include "SkinKit/Layout/PlaylistLayout.h"
#include "SkinKit/Layout/PlaylistShadeLayout.h"
#include "SkinKit/Sprites/SkinSprites.h"

#include <QHash>

#include <gtest/gtest.h>

#include <limits>

using namespace SkinKit;
using Support::allCases;
using Steps = PlaylistLayout::Steps;
using Piece = PlaylistLayout::Piece;
using Menu = PlaylistLayout::Menu;
using Action = PlaylistLayout::MenuAction;

namespace {
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

} // namespace

namespace SkinKit {
// Lets gtest print Steps as (width, height) in failure messages; it lives in SkinKit so that
// argument-dependent lookup finds it.
void PrintTo(const PlaylistLayout::Steps& steps, std::ostream* out)
{
    *out << "(" << steps.width() << ", " << steps.height() << ")";
}
} // namespace SkinKit

TEST(PlaylistLayout, StepsNeverHoldNegativeValues)
{
    // Negative components clamp to zero, and width and height stay distinct in both equality and
    // hash.
    EXPECT_EQ(Steps(-2, 3), Steps(0, 3));
    EXPECT_EQ(Steps(5, -1), Steps(5, 0));
    EXPECT_EQ(Steps::zero(), Steps(0, 0));
    EXPECT_NE(Steps(1, 2), Steps(2, 1));
    EXPECT_NE(qHash(Steps(1, 2)), qHash(Steps(2, 1)));
}

TEST(PlaylistLayout, StepsFromSizesAndDrags)
{
    struct SizeCase {
        QSizeF size;
        Steps steps;
    };
    // Sizes floor to whole steps: (324 - 275) / 25 = 1.96 gives 1 and (174 - 116) / 29 = 2 gives
    // 2, and just under a step gives 0. NaN gives 0, infinite or huge sizes saturate at int64Max,
    // and negative infinity clamps to 0.
    const SizeCase sizes[] = {
        {{270, 100}, {0, 0}},  {{324, 174}, {1, 2}}, {{299.9, 144.9}, {0, 0}},
        {{300, 145}, {1, 1}},  {{notANumber, notANumber}, {0, 0}}, {{inf, inf}, {int64Max, int64Max}},
        {{-inf, 1e300}, {0, int64Max}},
    };
    for (const SizeCase& c : sizes)
        EXPECT_EQ(PlaylistLayout::stepsForPixelSize(c.size), c.steps) << c.size.width();

    struct DragCase {
        Steps start;
        QSizeF drag;
        Steps steps;
    };
    // A drag rounds its pixels to the nearest step and adds that to the start: 12.5 / 25 = 0.5
    // gives width 2, -43.5 / 29 = -1.5 gives -1 and so height 0, and 12.4 changes nothing. Results
    // clamp to 0 and int64Max, and a NaN drag keeps the start.
    const DragCase drags[] = {
        {{1, 1}, {12.5, -43.5}, {2, 0}},
        {{1, 1}, {12.4, 0}, {1, 1}},
        {{1, 1}, {-12.5, 14.5}, {1, 2}},      // halves snap upward
        {{0, 0}, {-1000, -1000}, {0, 0}},
        {{1, 1}, {notANumber, notANumber}, {1, 1}},
        {{int64Max, int64Max}, {1e300, inf}, {int64Max, int64Max}},
        {{int64Max, 3}, {-inf, -inf}, {0, 0}},
    };
    for (const DragCase& c : drags)
        EXPECT_EQ(PlaylistLayout::stepsDraggedBy(c.start, c.drag), c.steps) << c.drag.width();
}

TEST(PlaylistLayout, BaseWindowGeometry)
{
    const PlaylistLayout layout(Steps::zero());
    EXPECT_EQ(layout.size(), QSizeF(275, 116));
    EXPECT_EQ(layout.visibleRows(), 4);
    EXPECT_EQ(layout.trackArea(), QRectF(12, 23, 243, 52));
    EXPECT_EQ(layout.scrollTrack(), QRectF(260, 20, 8, 58));
    EXPECT_EQ(layout.closeButton(), QRectF(264, 3, 9, 9));
    EXPECT_EQ(layout.shadeButton(), QRectF(254, 3, 9, 9));
    // The title buttons are listed left to right, shade before close.
    EXPECT_EQ(layout.titleButtonRects(), (std::array{layout.shadeButton(), layout.closeButton()}));
    EXPECT_EQ(layout.resizeTarget(), QRectF(255, 96, 20, 20));
    EXPECT_EQ(layout.scrollUpButton(), QRectF(260, 80, 8, 5));
    EXPECT_EQ(layout.scrollDownButton(), QRectF(260, 86, 8, 5));
    EXPECT_EQ(layout.runningTimeOrigin(), QPointF(132, 88));
    EXPECT_EQ(layout.miniTimeOrigin(), QPointF(191, 101));
    EXPECT_EQ(layout.miniTimeHitArea(), QRectF(191, 101, 31, 6));
    EXPECT_EQ(layout.actionButtons().front(), QRectF(128, 100, 10, 10));
    EXPECT_EQ(layout.actionButtons().back(), QRectF(178, 100, 10, 10));
    // No visualizer background at zero steps; the bottom row lists a full-width tiled strip first
    // and then the two corners.
    EXPECT_FALSE(layout.visualizerBackground());
    EXPECT_EQ(layout.leftTile(), (QList<Piece>{{"PLAYLIST_LEFT_TILE", {0, 20, 12, 58}, true}}));
    EXPECT_EQ(layout.rightTile(), (QList<Piece>{{"PLAYLIST_RIGHT_TILE", {255, 20, 20, 58}, true}}));
    EXPECT_EQ(layout.bottomRow(),
              (QList<Piece>{{"PLAYLIST_BOTTOM_TILE", {0, 78, 275, 38}, true},
                            {"PLAYLIST_BOTTOM_LEFT_CORNER", {0, 78, 125, 38}, false},
                            {"PLAYLIST_BOTTOM_RIGHT_CORNER", {125, 78, 150, 38}, false}}));
}

TEST(PlaylistLayout, GrownWindowGeometry)
{
    const PlaylistLayout wide(Steps(3, 0));
    // Three width steps give a 75-pixel visualizer background at x 125; two width steps give none.
    EXPECT_EQ(wide.visualizerBackground(), QRectF(125, 78, 75, 38));
    EXPECT_FALSE(PlaylistLayout(Steps(2, 5)).visualizerBackground());

    // For a height of 3 steps the count includes a row that only partly fits the track area.
    const PlaylistLayout tall(Steps(0, 3));
    // 52 + 3 * 29 = 139 pixels of track area.
    EXPECT_EQ(tall.trackArea().height(), 139);
    EXPECT_EQ(tall.visibleRows(), 11);

    // The largest stored steps give huge rectangles, not an overflow.
    const PlaylistLayout huge(Steps(int64Max, int64Max));
    // The size is a QSizeF, so it grows past 1e20 while the row count saturates at int64Max; an
    // odd step count keeps the top row at five pieces.
    EXPECT_GT(huge.size().width(), 1e20);
    EXPECT_EQ(huge.visibleRows(), int64Max);
    EXPECT_EQ(huge.topRow(false).size(), 5);
}

TEST(PlaylistLayout, TopRowOfTheBaseWindow)
{
    // At zero steps, 125 pixels lie between the corners and the 100-pixel title bar. They split 62
    // left and 63 right, each side as a partial tile plus a 50-pixel filler.
    const QList<Piece> expected = {
        {"PLAYLIST_TOP_LEFT_CORNER", {0, 0, 25, 20}, false},
        {"PLAYLIST_TOP_TILE", {25, 0, 12, 20}, true},
        {"PLAYLIST_TOP_TILE", {37, 0, 50, 20}, true},
        {"PLAYLIST_TITLE_BAR", {87, 0, 100, 20}, false},
        {"PLAYLIST_TOP_TILE", {187, 0, 13, 20}, true},
        {"PLAYLIST_TOP_TILE", {200, 0, 50, 20}, true},
        {"PLAYLIST_TOP_RIGHT_CORNER", {250, 0, 25, 20}, false},
    };
    EXPECT_EQ(PlaylistLayout(Steps::zero()).topRow(false), expected);

    // One width step adds 25 pixels, so each side gets an even 75-pixel filler and the row has
    // five pieces; the selected state swaps in the _SELECTED sprites.
    const QList<Piece> oneStep = {
        {"PLAYLIST_TOP_LEFT_SELECTED", {0, 0, 25, 20}, false},
        {"PLAYLIST_TOP_TILE_SELECTED", {25, 0, 75, 20}, true},
        {"PLAYLIST_TITLE_BAR_SELECTED", {100, 0, 100, 20}, false},
        {"PLAYLIST_TOP_TILE_SELECTED", {200, 0, 75, 20}, true},
        {"PLAYLIST_TOP_RIGHT_CORNER_SELECTED", {275, 0, 25, 20}, false},
    };
    EXPECT_EQ(PlaylistLayout(Steps(1, 0)).topRow(true), oneStep);
}

TEST(PlaylistLayout, TopRowTilesTheWidthWithoutGapOrOverlap)
{
    // Across 0 to 10 width steps and both states, the pieces must run edge to edge from x 0 to the
    // window width, and every sprite must exist.
    for (qint64 width = 0; width <= 10; ++width) {
        for (bool selected : {false, true}) {
            const PlaylistLayout layout(Steps(width, 0));
            qreal x = 0;
            for (const Piece& piece : layout.topRow(selected)) {
                EXPECT_EQ(piece.rect.x(), x) << "steps " << width << " " << piece.sprite.toStdString();
                EXPECT_EQ(piece.rect.height(), 20);
                EXPECT_TRUE(SkinSprites::byName().contains(piece.sprite)) << piece.sprite.toStdString();
                // Fillers are whole tiles.
                if (piece.tiled && piece.rect.width() > 13) {
                    EXPECT_EQ(std::fmod(piece.rect.width(), 25), 0) << "steps " << width;
                }
                x = piece.rect.right();
            }
            EXPECT_EQ(x, layout.size().width()) << "steps " << width;
            // The title bar sits in the middle, half a pixel left for an even step count.
            const Piece title = layout.topRow(selected).at(width % 2 == 1 ? 2 : 3);
            EXPECT_EQ(title.rect.center().x(), layout.size().width() / 2 - (width % 2 ? 0 : 0.5));
        }
    }
}

TEST(PlaylistLayout, ScrollHandle)
{
    const PlaylistLayout layout(Steps::zero());
    // The handle top travels from the track top at 20 (value 0) to 60 (value 1); values outside
    // [0, 1] clamp, and NaN counts as 0.
    EXPECT_EQ(layout.scrollHandleY(1), 60);
    EXPECT_EQ(layout.scrollHandleY(0), 20);
    EXPECT_EQ(layout.scrollHandleY(2), 60);
    EXPECT_EQ(layout.scrollHandleY(notANumber), 20);
    // The second argument is the pointer's offset inside the handle and is subtracted first: (45 -
    // 5 - 20) / 40 = 0.5. Results clamp to [0, 1].
    EXPECT_EQ(layout.scrollValueForPointerY(40, 0), 0.5);
    EXPECT_EQ(layout.scrollValueForPointerY(45, 5), 0.5);
    EXPECT_EQ(layout.scrollValueForPointerY(0, 0), 0);
    EXPECT_EQ(layout.scrollValueForPointerY(500, 0), 1);
}

TEST(PlaylistLayout, MenusStackUpwardFromTheirButtons)
{
    const PlaylistLayout layout(Steps::zero());
    // The remove menu's four 18-pixel entries stack from y 32 down to y 86, with a 3-pixel bar of
    // the same 72-pixel height on their left.
    const QList<PlaylistLayout::MenuEntry> remove = layout.menuEntries(Menu::remove);
    ASSERT_EQ(remove.size(), 4);
    EXPECT_EQ(remove.front(),
              (PlaylistLayout::MenuEntry{"PLAYLIST_REMOVE_MISC", {43, 32, 22, 18}, Action::removeMisc}));
    EXPECT_EQ(remove.back(),
              (PlaylistLayout::MenuEntry{"PLAYLIST_REMOVE_SELECTED", {43, 86, 22, 18}, Action::removeSelected}));
    EXPECT_EQ(layout.menuBar(Menu::remove), (Piece{"PLAYLIST_REMOVE_MENU_BAR", {40, 32, 3, 72}, false}));
    EXPECT_EQ(layout.menuButton(Menu::list), QRectF(231, 86, 22, 18));

    const PlaylistLayout wide(Steps(2, 1));
    // For every menu in a grown window, the last entry is the button itself and the entries touch
    // without gaps. The bar spans the stack, sits flush against the button's left edge and matches
    // its sprite's size. Each entry needs both a plain and a _SELECTED sprite.
    for (Menu menu : allCases<Menu>) {
        const QRectF button = wide.menuButton(menu);
        const QList<PlaylistLayout::MenuEntry> entries = wide.menuEntries(menu);
        EXPECT_EQ(entries.back().rect, button);
        for (qsizetype i = 1; i < entries.size(); ++i)
            EXPECT_EQ(entries[i - 1].rect.bottom(), entries[i].rect.top());
        const Piece bar = wide.menuBar(menu);
        EXPECT_EQ(bar.rect.top(), entries.front().rect.top());
        EXPECT_EQ(bar.rect.bottom(), button.bottom());
        EXPECT_EQ(bar.rect.right(), button.left());
        for (const auto& entry : entries) {
            EXPECT_TRUE(SkinSprites::byName().contains(entry.sprite));
            EXPECT_TRUE(SkinSprites::byName().contains(entry.sprite + "_SELECTED"));
        }
        const Sprite& barSprite = SkinSprites::byName().value(bar.sprite).sprite;
        EXPECT_EQ(QSizeF(barSprite.rect().size()), bar.rect.size()) << bar.sprite.toStdString();
    }
}

TEST(PlaylistLayout, EachMenuEntryCarriesTheActionItsSpriteShows)
{
    // Maps each entry sprite to the action it must carry; across all menus, each of the 16 actions
    // must appear exactly once.
    const QHash<QString, Action> expected{
        {"PLAYLIST_ADD_URL", Action::addURL},
        {"PLAYLIST_ADD_DIR", Action::addDirectory},
        {"PLAYLIST_ADD_FILE", Action::addFile},
        {"PLAYLIST_REMOVE_MISC", Action::removeMisc},
        {"PLAYLIST_REMOVE_ALL", Action::removeAll},
        {"PLAYLIST_CROP", Action::crop},
        {"PLAYLIST_REMOVE_SELECTED", Action::removeSelected},
        {"PLAYLIST_INVERT_SELECTION", Action::invertSelection},
        {"PLAYLIST_SELECT_ZERO", Action::selectNone},
        {"PLAYLIST_SELECT_ALL", Action::selectAll},
        {"PLAYLIST_SORT_LIST", Action::sortList},
        {"PLAYLIST_FILE_INFO", Action::fileInfo},
        {"PLAYLIST_MISC_OPTIONS", Action::miscOptions},
        {"PLAYLIST_NEW_LIST", Action::newList},
        {"PLAYLIST_SAVE_LIST", Action::saveList},
        {"PLAYLIST_LOAD_LIST", Action::loadList},
    };
    const PlaylistLayout layout(Steps::zero());
    QList<Action> seen;
    for (Menu menu : allCases<Menu>) {
        for (const PlaylistLayout::MenuEntry& entry : layout.menuEntries(menu)) {
            ASSERT_TRUE(expected.contains(entry.sprite)) << entry.sprite.toStdString();
            EXPECT_EQ(entry.action, expected.value(entry.sprite)) << entry.sprite.toStdString();
            EXPECT_FALSE(seen.contains(entry.action)) << entry.sprite.toStdString();
            seen << entry.action;
        }
    }
    EXPECT_EQ(seen.size(), expected.size());
}

TEST(PlaylistShadeLayout, FramesAndTime)
{
    // Three 9 by 9 title buttons, 10 pixels apart at the right edge, are kept out of window
    // dragging.
    EXPECT_EQ(PlaylistShadeLayout::dragExclusions(275),
              (QList<QRectF>{{264, 3, 9, 9}, {254, 3, 9, 9}, {246, 3, 9, 9}}));
    // At width 300 the time text ends 30 pixels short of the right edge.
    EXPECT_EQ(PlaylistShadeLayout::timeRightEdge(300), 270);

    struct Case {
        std::optional<double> seconds;
        const char* text;
    };
    // No duration gives empty text, and negative, NaN and infinite durations show 0:00. Fractions
    // are truncated, so 59.9 shows 0:59, and anything past 99:59 shows 99:59.
    const Case cases[] = {
        {std::nullopt, ""}, {5, "0:05"},     {125, "2:05"},  {725, "12:05"}, {7200, "99:59"},
        {-3, "0:00"},       {59.9, "0:59"},  {600, "10:00"}, {notANumber, "0:00"},  {inf, "0:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaylistShadeLayout::timeString(c.seconds), c.text) << c.text;
}

TEST(PlaylistShadeLayout, TitleFitsTheStripInBitmapFontCells)
{
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const QString eAcute = QStringLiteral("e\u0301");
    const QString qTilde = QStringLiteral("q\u0303");
    const QString ellipsis = QStringLiteral("\u2026");
    struct Case {
        const char* label;
        std::optional<QString> name;
        qreal width;
        QString expected;
    };
    // A width of 275 holds 41 cells and 300 holds 46, five more cells per 25 pixels. A title that
    // does not fit keeps one cell fewer than the limit and adds an ellipsis, so 42 letters become
    // 40 plus the ellipsis. Cells count UTF-16 units after composition: an emoji takes two and e
    // with an acute composes to one. q with a tilde has no composed form and takes two. With no
    // room or a NaN width the title is empty.
    const Case cases[] = {
        {"no name", std::nullopt, 275, "[No file]"},
        {"41 ASCII", QString(41, 'a'), 275, QString(41, 'a')},
        {"42 ASCII", QString(42, 'a'), 275, QString(40, 'a') + ellipsis},
        {"47 ASCII at 300", QString(47, 'a'), 300, QString(45, 'a') + ellipsis},
        {"46 ASCII at 300", QString(46, 'a'), 300, QString(46, 'a')},
        {"empty", QString(), 275, QString()},
        {"empty wide", QString(), 1000, QString()},
        {"41 emoji", emoji.repeated(41), 275, emoji.repeated(20) + ellipsis},
        {"41 composing accents", eAcute.repeated(41), 275, eAcute.repeated(41)},
        {"21 marks that stay apart", qTilde.repeated(21), 275, qTilde.repeated(20) + ellipsis},
        {"no room", QString("abc"), 60, QString()},
        {"width NaN", QString("abc"), notANumber, QString()},
    };
    for (const Case& c : cases) {
        const QString title = PlaylistShadeLayout::title(c.name, c.width);
        EXPECT_EQ(title, c.expected) << c.label;
    }
}

TEST(PlaylistShadeLayout, CutTitleNeverSplitsASurrogatePair)
{
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // "a" then emoji: cutting after 40 units would end on a high surrogate.
    const QString title = QStringLiteral("a") + emoji.repeated(30);
    const QString cut = PlaylistShadeLayout::title(title, 275);
    // "a" plus 19 emoji is 39 units, and a 20th emoji would need 41, so the cut stops before the
    // 40-unit limit rather than keep half a pair.
    EXPECT_EQ(cut, QStringLiteral("a") + emoji.repeated(19) + QStringLiteral("\u2026"));
    EXPECT_LE(cut.size(), 41);
}
