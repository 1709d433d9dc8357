/*
 * Tests CursorRegions, which turns a point in the main, equalizer or playlist window (normal or
 * shaded) into cursor names ordered from most to least specific, and resolves the first name that
 * a SkinCursors set holds. Each table lists areas in priority order and ends with the whole
 * window; expectRows probes the corners of each area and just past its edges, and compares
 * candidates against expectedNames, a plain first-match reading of the same table. Further tests
 * cover single points, window sizes, equality of window values, and resolve's fallback down the
 * list.
 */
#include "QtPrinting.h"

#include "SkinKit/Layout/CursorRegions.h"
#include "SkinKit/Cursors/SkinCursors.h"

#include <gtest/gtest.h>

using namespace SkinKit;
using Window = CursorRegions::Window;
using MainMode = CursorRegions::MainMode;

namespace {

// One table row: a half-open rectangle and the names expected for any point inside it that no
// earlier row claims.
struct Row {
    QRectF area;
    QStringList names;
};

// Left and top edges are inside, right and bottom are not, so in a 275-wide window x = 275 is
// already outside.
bool holds(const QRectF& area, QPointF point)
{
    return point.x() >= area.left() && point.x() < area.right() && point.y() >= area.top()
        && point.y() < area.bottom();
}

// The table read the plain way: the first row whose area holds the point; the last row is the
// whole window, so nothing outside it.
QStringList expectedNames(const QList<Row>& rows, QPointF point)
{
    // Probes just past the window's right or bottom edge fall here and expect an empty list.
    if (!holds(rows.back().area, point))
        return {};
    for (const Row& row : rows) {
        if (holds(row.area, point))
            return row.names;
    }
    return {};
}

// Every row of a table is probed just inside its top-left and bottom-right corners and just
// outside its right and bottom edges, where an earlier row, a later row or the outside of the
// window decides instead.
void expectRows(const Window& window, const QList<Row>& rows, const char* table)
{
    for (const Row& row : rows) {
        // For the CLOSE row {264, 3, 9, 9} the probes are (264, 3), (272, 11), (273, 11) just
        // right of it, and (272, 12) just below it.
        const QPointF lastInside = row.area.bottomRight() - QPointF(1, 1);
        const QPointF probes[] = {row.area.topLeft(), lastInside,
                                  {row.area.right(), lastInside.y()},
                                  {lastInside.x(), row.area.bottom()}};
        for (QPointF probe : probes) {
            EXPECT_EQ(CursorRegions::candidates(probe, window), expectedNames(rows, probe))
                << table << " at (" << probe.x() << ", " << probe.y() << ")";
        }
    }
}

} // namespace

// Buttons come before the title bar that contains them, and the last row is the full 275 × 116
// window. The two VOLBAL areas cover x 107 to 174 and 177 to 214, leaving x 175 and 176 to NORMAL.
TEST(CursorRegions, MainWindowTable)
{
    const QStringList base{"TITLEBAR", "NORMAL"};
    expectRows(CursorRegions::Main{MainMode::normal},
               {
                   {{6, 3, 9, 9}, QStringList{"MAINMENU"} + base},
                   {{244, 3, 9, 9}, QStringList{"MIN"} + base},
                   {{254, 3, 9, 9}, QStringList{"WINBUT"} + base},
                   {{264, 3, 9, 9}, QStringList{"CLOSE"} + base},
                   {{0, 0, 275, 14}, base},
                   {{111, 24, 154, 12}, {"SONGNAME", "NORMAL"}},
                   {{16, 72, 248, 10}, {"POSBAR", "NORMAL"}},
                   {{107, 57, 68, 13}, {"VOLBAL", "NORMAL"}},
                   {{177, 57, 38, 13}, {"VOLBAL", "NORMAL"}},
                   {{0, 0, 275, 116}, {"NORMAL"}},
               },
               "main");
}

// In shade mode the window is the 14-high strip, and the menu and seek bar offer a shade-specific
// name (MMENU, WSPOSBAR) before the usual one.
TEST(CursorRegions, MainShadeTable)
{
    const QStringList base{"WSNORMAL", "NORMAL"};
    expectRows(CursorRegions::Main{MainMode::shade},
               {
                   {{6, 3, 9, 9}, QStringList{"MMENU", "MAINMENU"} + base},
                   {{244, 3, 9, 9}, QStringList{"MIN"} + base},
                   {{254, 3, 9, 9}, QStringList{"WINBUT"} + base},
                   {{264, 3, 9, 9}, QStringList{"CLOSE"} + base},
                   {{226, 4, 17, 7}, QStringList{"WSPOSBAR", "POSBAR"} + base},
                   {{0, 0, 275, 14}, base},
               },
               "main shade");
}

// The preamp slider sits at x 21, and band n at x 78 + 18n, 14 wide, so columns 92 to 95 between
// bands fall through to EQNORMAL. The shaded equalizer has only the close button and the title
// strip.
TEST(CursorRegions, EqualizerTables)
{
    const QStringList base{"EQTITLE", "EQNORMAL", "NORMAL"};
    const QStringList slider{"EQSLID", "EQNORMAL", "NORMAL"};
    QList<Row> rows{
        {{264, 3, 9, 9}, QStringList{"EQCLOSE"} + base},
        {{0, 0, 275, 14}, base},
        {{21, 38, 14, 63}, slider},
    };
    for (int band = 0; band < 10; ++band)
        rows << Row{{78 + 18.0 * band, 38, 14, 63}, slider};
    rows << Row{{0, 0, 275, 116}, {"EQNORMAL", "NORMAL"}};
    expectRows(CursorRegions::Equalizer{false}, rows, "equalizer");

    expectRows(CursorRegions::Equalizer{true},
               {
                   {{264, 3, 9, 9}, QStringList{"EQCLOSE"} + base},
                   {{0, 0, 275, 14}, base},
               },
               "equalizer shade");
}

TEST(CursorRegions, PlaylistTables)
{
    // The playlist grows 25 per width step and 29 per height step: Steps(3, 2) gives 275 + 75 =
    // 350 by 116 + 58 = 174. Every button, the resize corner and the scroll bar are placed from
    // the right and bottom edges, so the same table works for both sizes.
    for (const PlaylistLayout::Steps& steps : {PlaylistLayout::Steps::zero(), PlaylistLayout::Steps(3, 2)}) {
        const qreal w = 275 + 25.0 * steps.width();
        const qreal h = 116 + 29.0 * steps.height();
        const QStringList base{"PTBAR", "PNORMAL", "NORMAL"};
        expectRows(CursorRegions::Playlist{steps, false},
                   {
                       {{w - 11, 3, 9, 9}, QStringList{"PCLOSE"} + base},
                       {{w - 21, 3, 9, 9}, QStringList{"PWINBUT"} + base},
                       {{0, 0, w, 20}, base},
                       {{w - 20, h - 20, 20, 20}, {"PSIZE", "PNORMAL", "NORMAL"}},
                       {{w - 15, 20, 8, h - 58}, {"PVSCROLL", "PNORMAL", "NORMAL"}},
                       {{0, 0, w, h}, {"PNORMAL", "NORMAL"}},
                   },
                   "playlist");

        const QStringList shade{"PWSNORM", "NORMAL"};
        expectRows(CursorRegions::Playlist{steps, true},
                   {
                       {{w - 11, 3, 9, 9}, QStringList{"PCLOSE"} + shade},
                       {{w - 21, 3, 9, 9}, QStringList{"PWINBUT"} + shade},
                       {{w - 29, 3, 9, 9}, QStringList{"PWSSIZE"} + shade},
                       {{0, 0, w, 14}, shade},
                   },
                   "playlist shade");
    }
}

// Single points near edges and gaps. regionKey must equal the first candidate, or an empty string
// where the point is outside, since QStringList::value(0) gives an empty string on an empty list.
TEST(CursorRegions, PointsOfNote)
{
    struct Case {
        const char* label;
        QPointF point;
        Window window;
        QStringList names;
    };
    const Window main = CursorRegions::Main{MainMode::normal};
    const Window playlist = CursorRegions::Playlist{PlaylistLayout::Steps::zero(), false};
    const Case cases[] = {
        {"right edge", {275, 50}, main, {}},
        {"last pixel", {274, 115}, main, {"NORMAL"}},
        {"left of window", {-0.5, 50}, main, {}},
        {"close", {264, 3}, main, {"CLOSE", "TITLEBAR", "NORMAL"}},
        {"beside close", {273, 3}, main, {"TITLEBAR", "NORMAL"}},
        {"title bar", {100, 13}, main, {"TITLEBAR", "NORMAL"}},
        {"below title bar", {100, 14}, main, {"NORMAL"}},
        {"volume", {120, 60}, main, {"VOLBAL", "NORMAL"}},
        {"between the bars", {176, 60}, main, {"NORMAL"}},
        {"gap after band 0", {95, 50}, CursorRegions::Equalizer{false}, {"EQNORMAL", "NORMAL"}},
        {"band 1", {96, 50}, CursorRegions::Equalizer{false}, {"EQSLID", "EQNORMAL", "NORMAL"}},
        {"eq shade button", {258, 5}, CursorRegions::Equalizer{false}, {"EQTITLE", "EQNORMAL", "NORMAL"}},
        {"shaded eq", {100, 10}, CursorRegions::Equalizer{true}, {"EQTITLE", "EQNORMAL", "NORMAL"}},
        {"below shaded eq", {100, 14}, CursorRegions::Equalizer{true}, {}},
        {"resize", {260, 100}, playlist, {"PSIZE", "PNORMAL", "NORMAL"}},
        {"scroll", {262, 50}, playlist, {"PVSCROLL", "PNORMAL", "NORMAL"}},
        {"playlist title", {240, 10}, playlist, {"PTBAR", "PNORMAL", "NORMAL"}},
        {"playlist shade button", {262, 10}, playlist, {"PWINBUT", "PTBAR", "PNORMAL", "NORMAL"}},
        {"rows", {30, 50}, playlist, {"PNORMAL", "NORMAL"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CursorRegions::candidates(c.point, c.window), c.names) << c.label;
        EXPECT_EQ(CursorRegions::regionKey(c.point, c.window), c.names.value(0)) << c.label;
    }
    // A MainMode is passed straight in place of a Window.
    EXPECT_EQ(CursorRegions::candidates({6, 3}, MainMode::shade),
              (QStringList{"MMENU", "MAINMENU", "WSNORMAL", "NORMAL"}));
    EXPECT_EQ(CursorRegions::regionKey({6, 3}, MainMode::normal), "MAINMENU");
}

TEST(CursorRegions, WindowSizesAndEquality)
{
    // Shaded windows are 14 high. The playlist size follows its steps: Steps(2, 3) gives 275 + 50
    // = 325 by 116 + 87 = 203.
    EXPECT_EQ(CursorRegions::size(CursorRegions::Main{MainMode::normal}), QSizeF(275, 116));
    EXPECT_EQ(CursorRegions::size(CursorRegions::Main{MainMode::shade}), QSizeF(275, 14));
    EXPECT_EQ(CursorRegions::size(CursorRegions::Equalizer{true}), QSizeF(275, 14));
    EXPECT_EQ(CursorRegions::size(CursorRegions::Playlist{PlaylistLayout::Steps(2, 3), false}),
              QSizeF(325, 203));
    EXPECT_EQ(CursorRegions::size(CursorRegions::Playlist{PlaylistLayout::Steps(2, 3), true}),
              QSizeF(325, 14));

    // Window values compare equal only when the kind and all of its parameters match; different
    // steps or a different kind make them unequal.
    EXPECT_EQ(Window(CursorRegions::Playlist{PlaylistLayout::Steps(1, 1), true}),
              Window(CursorRegions::Playlist{PlaylistLayout::Steps(1, 1), true}));
    EXPECT_NE(Window(CursorRegions::Playlist{PlaylistLayout::Steps(1, 1), true}),
              Window(CursorRegions::Playlist{PlaylistLayout::Steps(1, 2), true}));
    EXPECT_NE(Window(CursorRegions::Equalizer{false}), Window(CursorRegions::Main{MainMode::normal}));
}

namespace {

// A still cursor told apart from others by its hot spot.
SkinCursor cursorMarked(int mark)
{
    SkinCursor cursor;
    cursor.frames = {{QImage(32, 32, QImage::Format_ARGB32_Premultiplied), QPoint(mark, 0)}};
    cursor.steps = {{0, 0}};
    return cursor;
}

// Reads back the hot-spot x that cursorMarked stored, or nullopt when resolve found no cursor.
std::optional<int> markOf(const std::optional<SkinCursor>& cursor)
{
    if (!cursor)
        return std::nullopt;
    return cursor->frames.at(0).hotSpot.x();
}

} // namespace

// Every third point of each window resolves to NORMAL when it is the only cursor held, so NORMAL
// ends each list; with an empty set nothing resolves, and the first point past the right edge
// resolves to nothing even with NORMAL held.
TEST(CursorRegions, ResolveTakesTheFirstHeldCandidate)
{
    SkinCursors onlyNormal;
    onlyNormal.byName.insert("NORMAL", cursorMarked(1));
    const Window windows[] = {
        CursorRegions::Main{MainMode::normal},   CursorRegions::Main{MainMode::shade},
        CursorRegions::Equalizer{false},         CursorRegions::Equalizer{true},
        CursorRegions::Playlist{PlaylistLayout::Steps(1, 2), false},
        CursorRegions::Playlist{PlaylistLayout::Steps(1, 2), true},
    };
    for (const Window& window : windows) {
        const QSizeF size = CursorRegions::size(window);
        for (qreal y = 0; y < size.height(); y += 3) {
            for (qreal x = 0; x < size.width(); x += 3) {
                ASSERT_EQ(markOf(CursorRegions::resolve({x, y}, window, onlyNormal)), 1);
                ASSERT_EQ(markOf(CursorRegions::resolve({x, y}, window, SkinCursors::empty())),
                          std::nullopt);
            }
        }
        EXPECT_EQ(markOf(CursorRegions::resolve({size.width(), 0}, window, onlyNormal)),
                  std::nullopt);
    }

    SkinCursors cursors = onlyNormal;
    cursors.byName.insert("TITLEBAR", cursorMarked(2));
    cursors.byName.insert("CLOSE", cursorMarked(3));
    cursors.byName.insert("POSBAR", cursorMarked(4));
    // CLOSE is held, so it wins at the close button; MIN is not held, so the minimise button falls
    // back to TITLEBAR; the point (100, 60) lies in no named area and gets NORMAL.
    EXPECT_EQ(markOf(CursorRegions::resolve({264, 3}, MainMode::normal, cursors)), 3);
    EXPECT_EQ(markOf(CursorRegions::resolve({244, 3}, MainMode::normal, cursors)), 2);
    EXPECT_EQ(markOf(CursorRegions::resolve({100, 60}, MainMode::normal, cursors)), 1);
    // The shade strip's seek bar falls back from WSPOSBAR to POSBAR.
    EXPECT_EQ(markOf(CursorRegions::resolve({230, 5}, MainMode::shade, cursors)), 4);
}
