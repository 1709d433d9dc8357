/*
 * Checks the snapping geometry of SnapUtils against hand-worked boxes: the 15-point proximity
 * rule, snapping one box to another or into bounds, merging displacements from several boxes,
 * tracing connected windows and bounding boxes. Boxes are written as x, y, width, height. Each row
 * of the snap table goes through snap, snapDiff and abuts, so the three must agree on every row.
 * The tests share no mutable state; the DockedWindow constants are const and only read.
 */
#include "DockingPrinters.h"

#include "WindowDocking/SnapUtils.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace WindowDocking;

namespace {

// The threshold cuts two ways: near treats a distance of exactly 15 as too far in either order,
// while overlapY and overlapX still accept a gap of exactly 15 between extents; a spans 0..100 and
// the other box starts at 115, so 115 overlaps and 115.5 does not.
TEST(SnapUtils, NearIsStrictAndOverlapIsInclusiveAtFifteen)
{
    EXPECT_TRUE(SnapUtils::near(0, 14.9));
    EXPECT_FALSE(SnapUtils::near(0, 15));
    EXPECT_FALSE(SnapUtils::near(15, 0));
    const Box a{0, 0, 100, 100};
    EXPECT_TRUE(SnapUtils::overlapY(a, Box{300, 115, 100, 100}));
    EXPECT_FALSE(SnapUtils::overlapY(a, Box{300, 115.5, 100, 100}));
    EXPECT_TRUE(SnapUtils::overlapX(a, Box{115, 300, 100, 100}));
    EXPECT_FALSE(SnapUtils::overlapX(a, Box{-115.5, 300, 100, 100}));
}

// One table row: the moving box a, the fixed box b, and the expected snap, where an empty axis
// means that axis does not snap.
struct SnapCase {
    const char* id;
    Box a;
    Box b;
    SnapResult snap;
};

class SnapCases : public testing::TestWithParam<SnapCase> {};

TEST_P(SnapCases, SnapsPerAxis)
{
    const SnapCase& c = GetParam();
    EXPECT_EQ(SnapUtils::snap(c.a, c.b), c.snap);
    // The expected displacement follows from the expected snap: the new coordinate minus a's
    // current one, or 0 on an axis that does not snap; for rightOfB x snaps from 380 to 375, a
    // diff of -5, and y from 50 to 40, a diff of -10.
    const Offset diff{c.snap.x ? *c.snap.x - c.a.x : 0, c.snap.y ? *c.snap.y - c.a.y : 0};
    EXPECT_EQ(SnapUtils::snapDiff(c.a, c.b), diff);
    // abuts must be true exactly when some axis snaps, and must not depend on which box comes
    // first.
    EXPECT_EQ(SnapUtils::abuts(c.a, c.b), c.snap.x || c.snap.y);
    EXPECT_EQ(SnapUtils::abuts(c.b, c.a), SnapUtils::abuts(c.a, c.b));
}

// For example, belowAndLeftAlignedAtOnce: b spans y 100..216 and a's top 226 is 10 below it, so y
// snaps to 216, while a's left 105 is 5 from b's left 100, so x aligns to 100.
INSTANTIATE_TEST_SUITE_P(
    Table, SnapCases,
    testing::Values(
        // a's right edge 375 lies exactly 15 from b's left edge 390: no x snap; the tops align.
        SnapCase{"fifteenApartDoesNotSnap", {100, 0, 275, 116}, {390, 0, 275, 116}, {{}, 0}},
        SnapCase{"fourteenApartSnapsLeftOfB", {114, 0, 275, 116}, {390, 0, 275, 116}, {115, 0}},
        SnapCase{"rightOfB", {380, 50, 275, 116}, {100, 40, 275, 116}, {375, 40}},
        SnapCase{"levelAtFifteenApartVertically", {0, 0, 100, 100}, {105, 115, 100, 100}, {5, {}}},
        SnapCase{"notLevelAtFifteenAndAHalf", {0, 0, 100, 100}, {105, 115.5, 100, 100}, {}},
        SnapCase{"belowAndLeftAlignedAtOnce", {105, 226, 275, 116}, {100, 100, 275, 116}, {100, 216}},
        SnapCase{"onTopOfB", {100, -120, 275, 116}, {100, 0, 275, 116}, {100, -116}},
        SnapCase{"bottomsAligned", {300, 30, 100, 90}, {0, 0, 290, 116}, {290, 26}},
        SnapCase{"rightEdgesAligned", {30, 300, 265, 50}, {0, 0, 300, 310}, {35, 310}},
        // Small boxes reach several edges: abutting beats aligned, the leading edge the trailing.
        SnapCase{"abuttingBeatsAligned", {0, 0, 10, 10}, {12, 0, 10, 10}, {2, 10}},
        SnapCase{"leadingEdgeFirst", {0, 0, 10, 10}, {-2, 0, 10, 10}, {8, 10}},
        SnapCase{"farApart", {0, 0, 100, 100}, {500, 500, 100, 100}, {}},
        SnapCase{"itself", {7, 8, 100, 100}, {7, 8, 100, 100}, {7, 8}}),
    [](const testing::TestParamInfo<SnapCase>& info) { return std::string(info.param.id); });

// The box is pulled onto an edge from outside as well as from just inside: at x -500 it moves 500
// to 0, and {1160, 880} has its right edge 5 short of 1440, so x becomes 1440 - 275 = 1165, and
// its bottom 996 lies past 900, so y becomes 900 - 116 = 784. At 15 from both edges nothing snaps;
// at 14 both do.
TEST(SnapUtils, SnapWithinPullsOntoTheBoundsEdges)
{
    const Box bounds{0, 0, 1440, 900};
    EXPECT_EQ(SnapUtils::snapWithin({-500, 300, 275, 116}, bounds), (SnapResult{0, {}}));
    EXPECT_EQ(SnapUtils::snapWithinDiff({-500, 300, 275, 116}, bounds), (Offset{500, 0}));
    EXPECT_EQ(SnapUtils::snapWithin({500, 300, 275, 116}, bounds), SnapResult{});
    EXPECT_EQ(SnapUtils::snapWithinDiff({500, 300, 275, 116}, bounds), Offset::zero());
    EXPECT_EQ(SnapUtils::snapWithin({1160, 880, 275, 116}, bounds), (SnapResult{1165, 784}));
    EXPECT_EQ(SnapUtils::snapWithin({15, 15, 275, 116}, bounds), SnapResult{});
    EXPECT_EQ(SnapUtils::snapWithin({14, 14, 275, 116}, bounds), (SnapResult{0, 0}));
    // Past both edges of an axis: the leading edge wins.
    EXPECT_EQ(SnapUtils::snapWithin({-10, -10, 2000, 1000}, bounds), (SnapResult{0, 0}));
    // Already on the edge: a snap, but no movement.
    EXPECT_EQ(SnapUtils::snapWithinDiff({0, 0, 275, 116}, bounds), Offset::zero());
}

// Each axis takes the first non-zero displacement met, not the smallest: touching yields 0 and is
// passed over, so tenLeft's -10 wins even though fiveRight's +5 is smaller when it comes later.
TEST(SnapUtils, ManyToManySettlesEachAxisByTheFirstNonZeroPair)
{
    const std::vector<Box> moving{{0, 0, 100, 100}};
    const Box touching{100, 0, 100, 100};  // displacement 0 on both axes
    const Box tenLeft{-110, 0, 100, 100};  // x −10
    const Box fiveRight{105, 0, 100, 100}; // x +5
    EXPECT_EQ(SnapUtils::snapDiffManyToMany(moving, std::vector<Box>{touching, tenLeft}),
              (Offset{-10, 0}));
    EXPECT_EQ(SnapUtils::snapDiffManyToMany(moving, std::vector<Box>{tenLeft, fiveRight}),
              (Offset{-10, 0}));
    EXPECT_EQ(SnapUtils::snapDiffManyToMany(moving, std::vector<Box>{fiveRight, tenLeft}),
              (Offset{5, 0}));
    // The axes settle independently: x from the first fixed box, y from the second.
    const Box noSnap{500, -105, 100, 100}; // level, but too far on x; not overlapping on x
    // belowNear starts 8 below the moving box's bottom at 100, hence y +8, while noSnap is level
    // on y but fails the x overlap, so it adds nothing.
    const Box belowNear{0, 108, 100, 100}; // y +8
    EXPECT_EQ(SnapUtils::snapDiffManyToMany(moving, std::vector<Box>{tenLeft, noSnap, belowNear}),
              (Offset{-10, 8}));
    // Moving boxes are walked in order too.
    const std::vector<Box> two{{1000, 1000, 50, 50}, {0, 0, 100, 100}};
    // The first moving box lies far from tenLeft and snaps to nothing; the second supplies -10.
    EXPECT_EQ(SnapUtils::snapDiffManyToMany(two, std::vector<Box>{tenLeft}), (Offset{-10, 0}));
    EXPECT_EQ(SnapUtils::snapDiffManyToMany({}, std::vector<Box>{tenLeft}), Offset::zero());
    EXPECT_EQ(SnapUtils::snapDiffManyToMany(moving, {}), Offset::zero());
}

TEST(SnapUtils, MultipleDiffsTakeTheSignedMinimumWhereBothSnap)
{
    // Zero components count as "no snap", and among non-zero ones the signed minimum wins: x takes
    // min(-10, 3) = -10, giving 5 - 10 = -5, and y ignores the 0 and takes 4, giving 9.
    EXPECT_EQ(SnapUtils::applyMultipleDiffs({5, 5}, {{-10, 0}, {3, 4}}), (Offset{-5, 9}));
    EXPECT_EQ(SnapUtils::applyMultipleDiffs({5, 5}, {}), (Offset{5, 5}));
    EXPECT_EQ(SnapUtils::applyMultipleDiffs({5, 5}, {{1, -2}}), (Offset{6, 3}));
    // Signed, not by magnitude: -8 beats 3 on x although 3 is nearer zero.
    EXPECT_EQ(SnapUtils::applyMultipleDiffs({0, 0}, {{3, 3}, {-8, 1}}), (Offset{-8, 1}));
    EXPECT_EQ(SnapUtils::applyMultipleDiffs({0, 0}, {{0, 2}, {0, 0}, {4, 6}}), (Offset{4, 2}));
    EXPECT_EQ(SnapUtils::applyDiff({1, 2}, {3, -4}), (Offset{4, -2}));
}

// main spans y 0..116, the equalizer hangs directly below it, playlistBelowEqualizer directly
// below that, and playlistFarAway touches nothing.
const DockedWindow mainWindow{WindowKind::main, {0, 0, 275, 116}};
const DockedWindow equalizerBelowMain{WindowKind::equalizer, {0, 116, 275, 116}};
const DockedWindow playlistFarAway{WindowKind::playlist, {700, 700, 275, 232}};
const DockedWindow playlistBelowEqualizer{WindowKind::playlist, {0, 232, 275, 232}};

TEST(SnapUtils, TraceConnectionReachesAttachedWindowsThroughOthers)
{
    const std::vector<DockedWindow> apart{mainWindow, equalizerBelowMain, playlistFarAway};
    EXPECT_EQ(SnapUtils::traceConnection(apart, mainWindow),
              (WindowKindSet{WindowKind::main, WindowKind::equalizer}));
    const std::vector<DockedWindow> chain{mainWindow, playlistBelowEqualizer, equalizerBelowMain};
    // This guard makes the chain case meaningful: the playlist's top at 232 is far from main's
    // bottom at 116, so it can only be reached through the equalizer, which is listed after it.
    ASSERT_FALSE(SnapUtils::abuts(mainWindow.box, playlistBelowEqualizer.box));
    EXPECT_EQ(SnapUtils::traceConnection(chain, mainWindow),
              (WindowKindSet{WindowKind::main, WindowKind::equalizer, WindowKind::playlist}));
    // A start outside the list is only reached when something connects back to it.
    const std::vector<DockedWindow> others{equalizerBelowMain, playlistFarAway};
    // The start itself is not put into the result; only listed windows that connect to it are.
    EXPECT_EQ(SnapUtils::traceConnection(others, mainWindow), WindowKindSet{WindowKind::equalizer});
}

// The predicate is asked with the listed window first and a visited window second, and every
// listed window, the start's own box included, is tested against the start; since it always
// refuses, nothing joins, and the start is not in the result.
TEST(SnapUtils, TraceConnectionAsksWithTheCandidateFirstAndSeedsNothing)
{
    const std::vector<DockedWindow> windows{mainWindow, equalizerBelowMain};
    std::vector<std::pair<Box, Box>> asked;
    const auto never = [&](const Box& candidate, const Box& visited) {
        asked.emplace_back(candidate, visited);
        return false;
    };
    EXPECT_EQ(SnapUtils::traceConnection(windows, equalizerBelowMain, never), WindowKindSet{});
    EXPECT_EQ(asked, (std::vector<std::pair<Box, Box>>{{mainWindow.box, equalizerBelowMain.box},
                                                       {equalizerBelowMain.box,
                                                        equalizerBelowMain.box}}));
}

TEST(SnapUtils, BoundingBox)
{
    const std::vector<Box> boxes{{10, 20, 30, 40}, {-5, 50, 10, 10}, {0, 0, 1, 1}};
    // The left is min x -5 and the top is min y 0; the right is max(10 + 30) = 40 and the bottom
    // is max(50 + 10) = 60, giving width 45 and height 60.
    EXPECT_EQ(SnapUtils::boundingBox(boxes), (Box{-5, 0, 45, 60}));
    EXPECT_EQ(SnapUtils::boundingBoxOrNil(boxes), (Box{-5, 0, 45, 60}));
    EXPECT_EQ(SnapUtils::boundingBox(std::vector<Box>{{1, 2, 3, 4}}), (Box{1, 2, 3, 4}));
    EXPECT_EQ(SnapUtils::boundingBoxOrNil({}), std::nullopt);
    // Callers never pass an empty list; if one did, the zero box rather than a read past the end.
    EXPECT_EQ(SnapUtils::boundingBox({}), Box{});
}

} // namespace
