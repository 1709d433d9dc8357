/*
 * Checks the docking package's geometry value types: how a Box rounds, reports its edges and
 * hashes, how window kinds map to raw strings and to group roles and parents, and how the
 * kind-keyed map and set iterate. It also checks how DesktopSpace flips y between Qt rectangles
 * and desktop boxes, and how ScreenSelection picks a screen by overlap or by distance. Screen
 * selection runs as a named table against one shared fallback box.
 */
#include "DockingPrinters.h"

#include "WindowDocking/Box.h"
#include "WindowDocking/DesktopSpace.h"
#include "WindowDocking/ScreenSelection.h"
#include "WindowDocking/WindowKind.h"
#include "WindowDocking/WindowKindMap.h"
#include "WindowDocking/WindowKindSet.h"

#include <QSet>
#include <gtest/gtest.h>

#include <vector>

using namespace WindowDocking;

namespace {

TEST(Box, RoundsEachFieldWithHalvesAwayFromZero)
{
    // Traced: 1.5 → 2, -0.5 → -1, 2.4 → 2, 2.5 → 3. Halves move away from zero, not to the even
    // neighbour.
    EXPECT_EQ((Box{1.5, -0.5, 2.4, 2.5}.rounded()), (Box{2, -1, 2, 3}));
    // Traced: -2.5 → -3, 2.49 → 2, 0.5 → 1, -1.5 → -2. Negative halves round away from zero as
    // well.
    EXPECT_EQ((Box{-2.5, 2.49, 0.5, -1.5}.rounded()), (Box{-3, 2, 1, -2}));
}

TEST(Box, EdgesAndHashFollowTheFields)
{
    const Box box{10, 20, 30, 40};
    EXPECT_EQ(box.left(), 10);
    EXPECT_EQ(box.top(), 20);
    // right is x + width (10 + 30 = 40) and bottom is y + height (20 + 40 = 60).
    EXPECT_EQ(box.right(), 40);
    EXPECT_EQ(box.bottom(), 60);
    EXPECT_EQ(qHash(box, 7), qHash(Box{10, 20, 30, 40}, 7));
    // The repeated box collapses into one element; the box with x and y swapped stays distinct, so
    // the set holds 2.
    const QSet<Box> set{box, Box{10, 20, 30, 40}, Box{20, 10, 30, 40}};
    EXPECT_EQ(set.size(), 2);
}

TEST(WindowKind, RawValuesMatchExactly)
{
    // Every kind survives the round trip to its raw string and back.
    for (const WindowKind kind : allWindowKinds)
        EXPECT_EQ(windowKindFromRawValue(rawValue(kind)), kind);
    EXPECT_EQ(rawValue(WindowKind::main), QStringLiteral("main"));
    EXPECT_EQ(rawValue(WindowKind::equalizer), QStringLiteral("equalizer"));
    EXPECT_EQ(rawValue(WindowKind::playlist), QStringLiteral("playlist"));
    EXPECT_EQ(windowKindFromRawValue(u"equalizer"), WindowKind::equalizer);
    // Matching is exact: a changed case or a trailing space gives no kind.
    EXPECT_EQ(windowKindFromRawValue(u"Main"), std::nullopt);
    EXPECT_EQ(windowKindFromRawValue(u"main "), std::nullopt);
    EXPECT_EQ(windowKindFromRawValue(u""), std::nullopt);
}

TEST(WindowKind, MainIsThePrimaryWindowAndParentOfTheOthers)
{
    // This order is the order in which WindowKindMap and WindowKindSet walk their entries.
    EXPECT_EQ(allWindowKinds,
              (std::array{WindowKind::main, WindowKind::equalizer, WindowKind::playlist}));
    EXPECT_EQ(groupRole(WindowKind::main), WindowGroupRole::primary);
    EXPECT_EQ(groupRole(WindowKind::equalizer), WindowGroupRole::auxiliary);
    EXPECT_EQ(groupRole(WindowKind::playlist), WindowGroupRole::auxiliary);
    EXPECT_EQ(parentWindow(WindowKind::main), std::nullopt);
    EXPECT_EQ(parentWindow(WindowKind::equalizer), WindowKind::main);
    EXPECT_EQ(parentWindow(WindowKind::playlist), WindowKind::main);
}

TEST(WindowKindContainers, WalkInKindOrderWhateverTheInsertionOrder)
{
    WindowKindMap<int> map;
    map.insert(WindowKind::playlist, 3);
    map.insert(WindowKind::main, 1);
    map.insert(WindowKind::playlist, 4);
    std::vector<std::pair<WindowKind, int>> walked;
    map.forEach([&](WindowKind kind, int value) { walked.emplace_back(kind, value); });
    EXPECT_EQ(walked, (std::vector<std::pair<WindowKind, int>>{{WindowKind::main, 1},
                                                               {WindowKind::playlist, 4}}));
    EXPECT_EQ(map.keys(), (WindowKindSet{WindowKind::playlist, WindowKind::main}));
    EXPECT_EQ(map.size(), 2);
    EXPECT_EQ(map.valueOr(WindowKind::equalizer, 9), 9);
    map.remove(WindowKind::main);
    EXPECT_EQ(map, (WindowKindMap<int>{{WindowKind::playlist, 4}}));

    WindowKindSet set{WindowKind::equalizer};
    EXPECT_FALSE(set.contains(WindowKind::main));
    set.insert(WindowKind::main);
    EXPECT_EQ(set.size(), 2);
    set.remove(WindowKind::equalizer);
    EXPECT_EQ(set, WindowKindSet{WindowKind::main});
    EXPECT_TRUE(WindowKindSet{}.isEmpty());
}

TEST(DesktopSpace, FlipsYAtThePrimaryScreensTop)
{
    const DesktopSpace space{900};
    const QRectF rect(10, 800, 275, 116);
    // With a primary height of 900, box y is 900 − (800 + 116) = −16: the rect's bottom measured
    // downward from the primary screen's top.
    EXPECT_EQ(space.box(rect), (Box{10, -16, 275, 116}));
    EXPECT_EQ(space.rect(space.box(rect)), rect);
    // A rectangle of negative size counts as its normalised form.
    EXPECT_EQ(space.box(QRectF(285, 916, -275, -116)), (Box{10, -16, 275, 116}));
    // A primary height of 0 still flips: the rect's bottom is −100, so box y becomes 0 − (−100) =
    // 100.
    EXPECT_EQ(DesktopSpace{0}.box(QRectF(0, -300, 100, 200)), (Box{0, 100, 100, 200}));
}

// One table row: `nearest` is the expected pick among all screens, and `bounds` is the expected
// pick among overlapping screens only.
struct ScreenCase {
    const char* id;
    Box box;
    std::vector<Box> screens;
    Box nearest;
    Box bounds;
};

// The fallback matches no listed screen, so a row that expects it shows that no screen was chosen.
const Box fallback{-1, -1, 1, 1};
const Box left{0, 0, 1000, 800};
const Box right{1000, 0, 1000, 800};

class ScreenSelectionCases : public testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenSelectionCases, PicksTheScreen)
{
    const ScreenCase& c = GetParam();
    EXPECT_EQ(ScreenSelection::nearest(c.box, c.screens, fallback), c.nearest);
    // `bounds` needs a positive overlap, while `nearest` also accepts a screen that is only close,
    // so a box that merely touches a screen splits the two.
    EXPECT_EQ(ScreenSelection::bounds(c.box, c.screens, fallback), c.bounds);
}

// Traced: a box at 950 with width 200 overlaps left by 50 × 100 and right by 150 × 100, so right
// wins. In smallerGapWins the gaps are 100 and 30, so the second screen wins. At x = 1e300 the
// squared distance overflows to infinity, which is never chosen.
INSTANTIATE_TEST_SUITE_P(
    Table, ScreenSelectionCases,
    testing::Values(
        ScreenCase{"noScreens", {10, 10, 100, 100}, {}, fallback, fallback},
        ScreenCase{"equalAreasKeepTheFirst", {900, 0, 200, 100}, {left, right}, left, left},
        ScreenCase{"equalAreasKeepTheFirstListed", {900, 0, 200, 100}, {right, left}, right, right},
        ScreenCase{"largerOverlapWins", {950, 0, 200, 100}, {left, right}, right, right},
        ScreenCase{"touchingIsNoOverlapButGapZero", {1000, 0, 100, 100}, {left}, left, fallback},
        ScreenCase{"touchingBothTakesTheFirst", {900, 800, 200, 50}, {left, right}, left, fallback},
        ScreenCase{"smallerGapWins",
                   {530, 0, 370, 100},
                   {{1000, 0, 500, 500}, {0, 0, 500, 500}},
                   {0, 0, 500, 500},
                   fallback},
        // Gaps (300, 0) against (200, 200): 90000 is more than 80000, though 300 is less than 400.
        ScreenCase{"gapIsTheSquaredDistance",
                   {0, 1000, 100, 100},
                   {{400, 900, 500, 500}, {-600, 300, 400, 500}},
                   {-600, 300, 400, 500},
                   fallback},
        ScreenCase{"infiniteDistanceIsNeverTaken", {1e300, 0, 100, 100}, {left}, fallback, fallback}),
    [](const testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.id); });

} // namespace
