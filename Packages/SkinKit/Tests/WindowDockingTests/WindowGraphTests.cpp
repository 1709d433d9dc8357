/*
 * Checks WindowGraph, which records for each window the window it hangs directly below and the one
 * it sits directly right of, then turns size changes into position offsets along those links. It
 * also checks WindowStacking::raise, which lists placements for a group of windows starting from a
 * key window. The graph cases pin down that links compare rounded coordinates exactly, that the
 * earlier window in the list wins a tie, that offsets add up along a chain, and that degenerate
 * boxes still give a finite entry for every window.
 */
#include "DockingPrinters.h"

#include "WindowDocking/WindowGraph.h"
#include "WindowDocking/WindowStacking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace WindowDocking;

namespace {

constexpr WindowKind main_ = WindowKind::main;
constexpr WindowKind equalizer = WindowKind::equalizer;
constexpr WindowKind playlist = WindowKind::playlist;

TEST(WindowGraph, RecordsWhichWindowHangsBelowOrSitsRightOfWhich)
{
    const std::vector<DockedWindow> windows{{main_, {0, 0, 275, 116}},
                                            {equalizer, {0, 116, 275, 116}},
                                            {playlist, {275, 0, 275, 232}}};
    // Edges holds the window above first and the window to the left second; main touches nobody's
    // bottom or right edge, so its entry is empty.
    EXPECT_EQ(WindowGraph::generate(windows),
              (WindowKindMap<Edges>{{main_, {}},
                                    {equalizer, Edges{main_, {}}},
                                    {playlist, Edges{{}, main_}}}));
}

// One row: a box for the equalizer beside a fixed main at {0, 0, 275, 116}, and the edges the
// equalizer should get.
struct GraphCase {
    const char* id;
    Box equalizer;
    Edges edges;
};

class WindowGraphCases : public testing::TestWithParam<GraphCase> {};

TEST_P(WindowGraphCases, LinksOnRoundedBoxesExactly)
{
    const Box mainBox{0, 0, 275, 116};
    const std::vector<DockedWindow> windows{{main_, mainBox}, {equalizer, GetParam().equalizer}};
    EXPECT_EQ(*WindowGraph::generate(windows).find(equalizer), GetParam().edges);
}

// Coordinates are rounded and then compared with no tolerance: 116.4 rounds to main's bottom 116
// and links, while 116.5 rounds to 117 and does not. A box at {275, 116} touches both main's
// bottom and its right edge, so it gets both links; x 276 lies past main's right edge 275, so it
// is neither below nor right of main.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowGraphCases,
    testing::Values(GraphCase{"fractionRoundsOntoTheEdge", {0, 116.4, 275, 116}, Edges{main_, {}}},
                    GraphCase{"halfRoundsAway", {0, 116.5, 275, 116}, {}},
                    GraphCase{"onePointAway", {0, 117, 275, 116}, {}},
                    GraphCase{"belowCornerToCorner", {275, 116, 275, 116}, Edges{main_, main_}},
                    GraphCase{"rightAtTheBottomCorner", {275.3, 116, 100, 50}, Edges{main_, main_}},
                    GraphCase{"rightAndLevel", {275, 20, 275, 116}, Edges{{}, main_}},
                    GraphCase{"belowButOutsideTheRange", {276, 116, 275, 116}, {}}),
    [](const testing::TestParamInfo<GraphCase>& info) { return std::string(info.param.id); });

TEST(WindowGraph, TheFirstMatchInListOrderWins)
{
    // The playlist touches the right edges of both; main comes first in the list.
    const std::vector<DockedWindow> windows{{main_, {0, 0, 275, 116}},
                                            {equalizer, {0, 116, 275, 116}},
                                            {playlist, {275, 100, 275, 232}}};
    // The playlist's top at 100 lies within both main's span 0..116 and the equalizer's 116..232,
    // so only list order decides.
    EXPECT_EQ(*WindowGraph::generate(windows).find(playlist), (Edges{{}, main_}));
    const std::vector<DockedWindow> reversed{windows[1], windows[0], windows[2]};
    EXPECT_EQ(*WindowGraph::generate(reversed).find(playlist), (Edges{{}, equalizer}));
}

TEST(WindowGraph, HeightChangesMoveTheWindowsBelowDownTheChain)
{
    // Main shades from 116 to 14 points high; the equalizer hangs below it, the playlist below
    // the equalizer.
    const std::vector<DockedWindow> windows{{main_, {0, 0, 275, 116}},
                                            {equalizer, {0, 116, 275, 116}},
                                            {playlist, {0, 232, 275, 232}}};
    // Main shrinks by 102 (116 to 14); the equalizer moves up 102, and the playlist moves up by
    // the same amount through its link to the equalizer, while main itself keeps its place.
    const WindowKindMap<Offset> diffs = WindowGraph::positionDiff(
        WindowGraph::generate(windows), {{main_, {.width = 0, .height = -102}}});
    EXPECT_EQ(diffs, (WindowKindMap<Offset>{{main_, {0, 0}}, {equalizer, {0, -102}}, {playlist, {0, -102}}}));

    // Changes add up along the chain.
    const WindowKindMap<Offset> both = WindowGraph::positionDiff(
        WindowGraph::generate(windows),
        {{main_, {.width = 0, .height = -102}}, {equalizer, {.width = 0, .height = 116}}});
    // The playlist's offset sums the chain: -102 from main plus +116 from the equalizer gives 14.
    EXPECT_EQ(both, (WindowKindMap<Offset>{{main_, {0, 0}}, {equalizer, {0, -102}}, {playlist, {0, 14}}}));
}

TEST(WindowGraph, WidthChangesMoveOnlyTheWindowsToTheRight)
{
    const std::vector<DockedWindow> windows{{main_, {0, 0, 275, 116}},
                                            {equalizer, {0, 116, 275, 116}},
                                            {playlist, {275, 150, 275, 232}}};
    const WindowKindMap<Edges> graph = WindowGraph::generate(windows);
    ASSERT_EQ(*graph.find(playlist), (Edges{{}, equalizer}));
    // The playlist sits right of the equalizer, so the equalizer's 25 extra width shifts it 25
    // along x.
    EXPECT_EQ(WindowGraph::positionDiff(graph, {{equalizer, {.width = 25, .height = 0}}}),
              (WindowKindMap<Offset>{{main_, {0, 0}}, {equalizer, {0, 0}}, {playlist, {25, 0}}}));
    // A window right of one that grows taller stays.
    EXPECT_EQ(WindowGraph::positionDiff(graph, {{equalizer, {.width = 0, .height = 50}}}),
              (WindowKindMap<Offset>{{main_, {0, 0}}, {equalizer, {0, 0}}, {playlist, {0, 0}}}));
}

TEST(WindowGraph, EmptyGraphAndDegenerateBoxesTerminate)
{
    // An empty graph gives an empty map even for a size change of a named window.
    EXPECT_TRUE(WindowGraph::positionDiff({}, {{main_, {.width = 5, .height = 5}}}).isEmpty());

    // A zero-height main hangs below itself, and the equalizer below main; neither is a root of
    // a downward walk, so nothing moves vertically and the walks end.
    const std::vector<DockedWindow> windows{{main_, {0, 0, 275, 0}},
                                            {equalizer, {0, 0, 275, 116}},
                                            {playlist, {600, 600, 275, 232}}};
    const WindowKindMap<Edges> graph = WindowGraph::generate(windows);
    ASSERT_EQ(*graph.find(main_), (Edges{main_, {}}));
    const WindowKindMap<Offset> diffs =
        WindowGraph::positionDiff(graph, {{main_, {.width = 10, .height = 10}}});
    // Every window has an entry, unmoved ones included.
    EXPECT_EQ(diffs.keys(), (WindowKindSet{main_, equalizer, playlist}));
    diffs.forEach([](WindowKind, const Offset& diff) {
        EXPECT_TRUE(std::isfinite(diff.x) && std::isfinite(diff.y));
    });
    EXPECT_EQ(diffs, (WindowKindMap<Offset>{{main_, {0, 0}}, {equalizer, {0, 0}}, {playlist, {0, 0}}}));
}

using KindPlacement = WindowStacking::Placement<WindowKind>;

TEST(WindowStacking, RaisesTheGroupAsOneBlockBehindTheKey)
{
    const QSet<WindowKind> group{main_, equalizer, playlist};
    // The key starts the chain and each other group member, in the order given, is paired with the
    // member before it: playlist with the equalizer, then main with the playlist.
    EXPECT_EQ(WindowStacking::raise(group, equalizer, QList{playlist, main_, equalizer}),
              (QList<KindPlacement>{{playlist, equalizer}, {main_, playlist}}));
    // A key outside the group, or one missing from the order list, yields no placements.
    EXPECT_TRUE(WindowStacking::raise(QSet{main_, playlist}, equalizer, QList{playlist, main_, equalizer})
                    .isEmpty());
    EXPECT_TRUE(WindowStacking::raise(group, equalizer, QList{playlist, main_}).isEmpty());

    // Any hashable identifier; windows outside the group are skipped.
    using IntPlacement = WindowStacking::Placement<int>;
    // 9 is not in the group and is skipped; 3, listed twice, gets one placement.
    EXPECT_EQ(WindowStacking::raise(QSet{1, 2, 3}, 2, QList{3, 9, 1, 2, 3}),
              (QList<IntPlacement>{{3, 2}, {1, 3}}));
}

TEST(WindowStacking, TheParentFormDropsWhatChildWindowsAlreadyImply)
{
    const QSet<WindowKind> group{main_, equalizer, playlist};
    const QList<WindowKind> order{equalizer, main_, playlist};
    EXPECT_EQ(WindowStacking::raise(group, main_, order),
              (QList<KindPlacement>{{equalizer, main_}, {playlist, equalizer}}));
    const std::function<std::optional<WindowKind>(WindowKind)> parent = parentWindow;
    // With parentWindow supplied, the placement of the equalizer against main is dropped, leaving
    // only the playlist's.
    EXPECT_EQ(WindowStacking::raise(group, main_, order, parent),
              (QList<KindPlacement>{{playlist, equalizer}}));
    EXPECT_TRUE(WindowStacking::raise(group, playlist, QList{main_}, parent).isEmpty());
}

} // namespace
