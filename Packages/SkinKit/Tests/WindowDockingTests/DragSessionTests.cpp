/*
 * Checks which windows a drag of one window carries along, the box around that group, and how the
 * group's displacement is snapped and held within screen bounds. A DragSession is built once from
 * the dragged kind and the windows at drag start. Every later call takes the pointer's total
 * displacement and answers from that starting state. groupDiff gives the adjusted displacement,
 * and positions turns it into a top-left corner per moving window. Positions are checked against a
 * plain bounds Box and against DragLimits, which adds the individual screens and title-bar
 * heights.
 */
#include "DockingPrinters.h"

#include "WindowDocking/DragLimits.h"
#include "WindowDocking/DragSession.h"

#include <gtest/gtest.h>

#include <vector>

using namespace WindowDocking;

namespace {

// Main's bottom edge is 100 + 116 = 216, the equalizer's top, so the two touch and drag as one
// cluster. The playlist at x 800 touches neither.
const DockedWindow mainWindow{WindowKind::main, {100, 100, 275, 116}};
const DockedWindow equalizer{WindowKind::equalizer, {100, 216, 275, 116}};
const DockedWindow playlist{WindowKind::playlist, {800, 100, 275, 232}};
// Several tests need main to come before the equalizer in this list, because moving() keeps this
// order.
const std::vector<DockedWindow> threeWindows{mainWindow, equalizer, playlist};
const Box screen{0, 0, 1440, 900};

// Both the bounding box and the expected moving list come from the two windows that touch. The box
// runs from y 100 to y 332 (the equalizer's bottom at 216 + 116), so its height is 232.
TEST(DragSession, DraggingMainMovesTheAttachedCluster)
{
    const DragSession session(WindowKind::main, threeWindows);
    EXPECT_EQ(session.moving(), (std::vector<DockedWindow>{mainWindow, equalizer}));
    EXPECT_EQ(session.stationary(), std::vector<DockedWindow>{playlist});
    EXPECT_EQ(session.boundingBox(), (Box{100, 100, 275, 232}));

    // Attached through the equalizer only: moves too. Order of the list is kept.
    const DockedWindow playlistBelow{WindowKind::playlist, {100, 332, 275, 232}};
    // The playlist's top at 332 meets the equalizer's bottom, so it is reached through the
    // equalizer and not through main itself.
    const DragSession chain(WindowKind::main, std::vector{playlistBelow, equalizer, mainWindow});
    EXPECT_EQ(chain.moving(), (std::vector<DockedWindow>{playlistBelow, equalizer, mainWindow}));
    EXPECT_TRUE(chain.stationary().empty());
}

TEST(DragSession, DraggingAnAuxiliaryWindowMovesItAlone)
{
    // Its left edge at 375 is the equalizer's right edge (100 + 275), so it touches the equalizer,
    // yet it still stays put.
    const DockedWindow playlistRightOfEqualizer{WindowKind::playlist, {375, 216, 275, 232}};
    const DragSession session(WindowKind::equalizer,
                              std::vector{mainWindow, equalizer, playlistRightOfEqualizer});
    EXPECT_EQ(session.moving(), std::vector<DockedWindow>{equalizer});
    EXPECT_EQ(session.stationary(),
              (std::vector<DockedWindow>{mainWindow, playlistRightOfEqualizer}));
    EXPECT_EQ(session.boundingBox(), equalizer.box);
}

// With no window of the dragged kind, moving() is empty, the box is the default Box, groupDiff is
// zero and positions are empty under both kinds of limit.
TEST(DragSession, DraggingMainWithoutAMainWindowMovesNothing)
{
    const DragSession session(WindowKind::main, std::vector{equalizer, playlist});
    EXPECT_TRUE(session.moving().empty());
    EXPECT_EQ(session.stationary(), (std::vector<DockedWindow>{equalizer, playlist}));
    EXPECT_EQ(session.boundingBox(), Box{});
    EXPECT_EQ(session.groupDiff({40, 50}, screen), Offset::zero());
    EXPECT_TRUE(session.positions({40, 50}, screen).isEmpty());
    EXPECT_TRUE(session.positions({40, 50}, DragLimits({screen}, screen, {})).isEmpty());
}

// With delta 410 the gap is 15 and nothing snaps, so on this axis a gap of 14 snaps and 15 does
// not. Each position is the start corner plus the diff: 100 + 425 = 525.
TEST(DragSession, SnapsTheGroupIntoContactWithAStationaryWindow)
{
    const DragSession session(WindowKind::main, threeWindows);
    // Main's right edge lands at 786, 14 short of the playlist's left edge at 800.
    EXPECT_EQ(session.groupDiff({411, 0}, screen), (Offset{425, 0}));
    const WindowKindMap<Offset> positions = session.positions({411, 0}, screen);
    EXPECT_EQ(positions, (WindowKindMap<Offset>{{WindowKind::main, {525, 100}},
                                                 {WindowKind::equalizer, {525, 216}}}));
    // One point further away there is no snap, and the pointer's displacement holds.
    EXPECT_EQ(session.groupDiff({410, 0}, screen), (Offset{410, 0}));
    EXPECT_EQ(session.groupDiff({10, 10}, screen), (Offset{10, 10}));
}

// Delta -1000 would put x at -900, so it is held at 0 (diff -100). With (-92, -95) the group sits
// 8 and 5 inside the edges, and both snap to 0. With a y delta of 5000 the group's bottom is held
// at 900, so its top is 900 - 232 = 668 and the equalizer's is 668 + 116 = 784.
TEST(DragSession, HoldsTheGroupOnTheBoundsEdge)
{
    const DragSession session(WindowKind::main, threeWindows);
    EXPECT_EQ(session.groupDiff({-1000, 0}, screen), (Offset{-100, 0}));
    EXPECT_EQ(session.groupDiff({-92, -95}, screen), (Offset{-100, -100}));
    EXPECT_EQ(session.positions({-5000, 5000}, screen),
              (WindowKindMap<Offset>{{WindowKind::main, {0, 668}}, {WindowKind::equalizer, {0, 784}}}));
}

TEST(DragSession, TheSmallerSignedSnapWinsWhereWindowAndBoundsBothSnap)
{
    // Moved by 322 the equalizer's right edge is 3 short of the playlist (+3), and 8 past the
    // bounds' right edge (−8).
    const DockedWindow alone{WindowKind::equalizer, {0, 500, 275, 116}};
    const DockedWindow target{WindowKind::playlist, {600, 500, 100, 116}};
    const DragSession session(WindowKind::equalizer, std::vector{alone, target});
    // Against the 589-wide bounds the -8 snap wins, giving 322 - 8 = 314. Against 1000-wide bounds
    // only the +3 snap to the playlist applies, giving 325.
    EXPECT_EQ(session.groupDiff({322, 0}, Box{0, 0, 589, 1000}), (Offset{314, 0}));
    EXPECT_EQ(session.groupDiff({322, 0}, Box{0, 0, 1000, 1000}), (Offset{325, 0}));
}

// The bounds are the union of the screens: x from 0 to 1440 + 1920 = 3360, height up to 1080. A
// single screen gives that screen, and an empty list falls back to the primary.
TEST(DragLimits, BoundsSpanTheScreens)
{
    const Box primary{0, 0, 1440, 900};
    const Box second{1440, 0, 1920, 1080};
    const WindowKindMap<double> heights{{WindowKind::main, 14}};
    const DragLimits two({primary, second}, primary, heights);
    EXPECT_EQ(two.bounds, (Box{0, 0, 3360, 1080}));
    EXPECT_EQ(two.screens, (std::vector<Box>{primary, second}));
    EXPECT_EQ(two.primary, primary);
    EXPECT_EQ(two.titleBarHeights, heights);
    EXPECT_EQ(DragLimits({second}, primary, {}).bounds, second);
    EXPECT_EQ(DragLimits({}, primary, {}).bounds, primary);

    // The group crosses the seam without being held at it.
    const DragSession session(WindowKind::main, threeWindows);
    // Main's right edge reaches 1330 + 275 = 1605, past the primary's right edge at 1440. It lies
    // inside the union bounds, so the diff stays 1230.
    EXPECT_EQ(session.positions({1230, 0}, two),
              (WindowKindMap<Offset>{{WindowKind::main, {1330, 100}},
                                     {WindowKind::equalizer, {1330, 216}}}));
}

// These title-bar heights are passed to DragLimits in the tests below.
const WindowKindMap<double> titleBars{
    {WindowKind::main, 14}, {WindowKind::equalizer, 14}, {WindowKind::playlist, 20}};

// With one screen equal to the bounds, DragLimits adds no further correction, so both overloads
// give the same corners for every delta, including deltas that get snapped or held.
TEST(DragSession, BothPositionFormsAgreeWhileEveryStripCanBeGrabbed)
{
    const DragLimits limits({screen}, screen, titleBars);
    const DragSession session(WindowKind::main, threeWindows);
    for (const Offset delta : {Offset{0, 0}, Offset{411, 0}, Offset{-1000, 30}, Offset{300, 5000}})
        EXPECT_EQ(session.positions(delta, limits), session.positions(delta, limits.bounds))
            << delta.x << ", " << delta.y;
}

// At x 1600 the group is entirely over the lower screen, which starts at y 300. Under the plain
// Box, main's top stays at 100, in area no screen shows. Under DragLimits the group moves down 200
// so main's top lands at 300. The equalizer moves by the same 200, from 216 to 416.
TEST(DragSession, BringsAStrandedTitleStripBackOntoTheNearestScreen)
{
    // The second screen starts 300 lower, so the bounds hold area that no screen shows.
    const Box primary{0, 0, 1440, 900};
    const Box lower{1440, 300, 1920, 1080};
    const DragLimits limits({primary, lower}, primary, titleBars);
    const DragSession session(WindowKind::main, threeWindows);
    const Offset delta{1500, 0};
    EXPECT_EQ(session.positions(delta, limits.bounds),
              (WindowKindMap<Offset>{{WindowKind::main, {1600, 100}},
                                     {WindowKind::equalizer, {1600, 216}}}));
    EXPECT_EQ(session.positions(delta, limits),
              (WindowKindMap<Offset>{{WindowKind::main, {1600, 300}},
                                     {WindowKind::equalizer, {1600, 416}}}));
}

// The calls with other deltas between the two identical requests would show up as a different
// answer if the session kept state. A zero delta gives back the start corners, and moving() is
// unchanged afterwards.
TEST(DragSession, AnswersDependOnlyOnTheStartAndTheDelta)
{
    const DragLimits limits({screen}, screen, titleBars);
    const DragSession session(WindowKind::main, threeWindows);
    const WindowKindMap<Offset> first = session.positions({411, 0}, limits);
    for (const Offset delta : {Offset{-3000, 0}, Offset{50, 50}, Offset{412, -7}})
        (void)session.positions(delta, limits);
    EXPECT_EQ(session.positions({411, 0}, limits), first);
    EXPECT_EQ(session.positions(Offset::zero(), limits),
              (WindowKindMap<Offset>{{WindowKind::main, {100, 100}},
                                     {WindowKind::equalizer, {100, 216}}}));
    EXPECT_EQ(session.moving(), (std::vector<DockedWindow>{mainWindow, equalizer}));
}

} // namespace
