/*
 * Checks LayoutRules, mostly through named tables. The rules cover whether a window's title strip
 * can be grabbed, stacking windows centred in an area, and shifting or resetting a stranded
 * layout. They also cover keeping a changed window's docked group on its screen, placing a window
 * being shown among the visible ones, and the grip and drag shifts. The `screen` box is passed as
 * the primary screen to each rule that takes one, and the cases show it standing in when the
 * screen list is empty. The opening table also checks that no two resulting windows overlap.
 */
#include "DockingPrinters.h"

#include "WindowDocking/LayoutRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace WindowDocking;

namespace {

constexpr WindowKind main_ = WindowKind::main;
constexpr WindowKind equalizer = WindowKind::equalizer;
constexpr WindowKind playlist = WindowKind::playlist;

// The second screen begins at the first one's right edge and is taller, so a window can straddle
// the seam and have different bottom limits on each side.
const Box screen{0, 0, 1440, 900};
const Box secondScreen{1440, 0, 1920, 1080};
const std::vector<Box> oneScreen{screen};
const std::vector<Box> twoScreens{screen, secondScreen};

// A box, the height of its title strip, the screens to test against and whether the strip counts
// as grabbable.
struct GrabCase {
    const char* id;
    Box box;
    double titleBarHeight;
    std::vector<Box> screens;
    bool grabbable;
};

class GrabbableCases : public testing::TestWithParam<GrabCase> {};

// The strip is the window's top titleBarHeight points, cut to the window's own height. It must lie
// vertically within a screen, and at least 50 points of its width, or all of it if it is narrower,
// must fall on a single screen.
TEST_P(GrabbableCases, NeedsTheStripsHeightAndFiftyPointsOfItsWidth)
{
    const GrabCase& c = GetParam();
    EXPECT_EQ(LayoutRules::isGrabbable(c.box, c.titleBarHeight, c.screens), c.grabbable);
}

// Traced: x = −225 with width 275 leaves 50 points visible, and −226 leaves 49. A strip at 886 +
// 14 ends exactly at the bottom edge 900, while 887 goes past it. Across the seam, 25 + 50 passes
// because one screen holds 50, but 40 + 40 fails even though the total is 80.
INSTANTIATE_TEST_SUITE_P(
    Table, GrabbableCases,
    testing::Values(GrabCase{"fiftyPointsVisible", {-225, 100, 275, 116}, 14, oneScreen, true},
                    GrabCase{"fortyNinePointsVisible", {-226, 100, 275, 116}, 14, oneScreen, false},
                    GrabCase{"fiftyPointsOnTheRight", {1390, 100, 275, 116}, 14, oneScreen, true},
                    GrabCase{"narrowWindowWhollyVisible", {0, 100, 30, 116}, 14, oneScreen, true},
                    GrabCase{"narrowWindowOnePointOff", {-1, 100, 30, 116}, 14, oneScreen, false},
                    GrabCase{"stripTopAboveTheScreen", {100, -10, 275, 116}, 14, oneScreen, false},
                    GrabCase{"stripOnTheBottomEdge", {100, 886, 275, 116}, 14, oneScreen, true},
                    GrabCase{"stripPastTheBottomEdge", {100, 887, 275, 116}, 14, oneScreen, false},
                    GrabCase{"stripHeightIsAtMostTheWindows", {100, 890, 275, 10}, 14, oneScreen, true},
                    GrabCase{"onTheSecondScreen", {2000, 1000, 275, 116}, 14, twoScreens, true},
                    GrabCase{"splitOverTheSeamCountsPerScreen", {1415, 100, 75, 116}, 14, twoScreens, true},
                    GrabCase{"splitTooThinOnEither", {1400, 100, 80, 116}, 14, twoScreens, false},
                    GrabCase{"noScreens", {100, 100, 275, 116}, 14, {}, false}),
    [](const testing::TestParamInfo<GrabCase>& info) { return std::string(info.param.id); });

// Traced: width (1440 − 275) / 2 = 582.5 → 583. The stack is 348 high, so y = 25 + (875 − 348) / 2
// = 288.5 → 289. Each later window starts 116 below the previous one.
TEST(LayoutRules, StacksTheWindowsCentredWithTheOriginRoundedUp)
{
    const WindowKindMap<QSizeF> sizes{{main_, QSizeF(275, 116)},
                                      {equalizer, QSizeF(275, 116)},
                                      {playlist, QSizeF(275, 116)}};
    const std::vector<WindowKind> order{main_, equalizer, playlist};
    EXPECT_EQ(LayoutRules::stackedAndCentered(sizes, order, {0, 25, 1440, 875}),
              (WindowKindMap<Offset>{{main_, {583, 289}}, {equalizer, {583, 405}}, {playlist, {583, 521}}}));

    // Kinds without a size are skipped; the widest window sets the left edge; negative halves
    // round up too.
    const WindowKindMap<QSizeF> two{{main_, QSizeF(275, 116)}, {playlist, QSizeF(301, 233)}};
    // The widest window (301) sets the shared left edge: −1441 + (1440 − 301) / 2 = −871.5 → −871,
    // rounded toward +∞ unlike Box::rounded. The top is (900 − 349) / 2 = 275.5 → 276, and main
    // follows at 276 + 233 = 509.
    EXPECT_EQ(LayoutRules::stackedAndCentered(two, std::vector{playlist, equalizer, main_}, {-1441, 0, 1440, 900}),
              (WindowKindMap<Offset>{{playlist, {-871, 276}}, {main_, {-871, 509}}}));
    // When the order names only kinds without a size, nothing is placed and the map comes back
    // empty.
    EXPECT_TRUE(LayoutRules::stackedAndCentered(two, std::vector{equalizer}, screen).isEmpty());
}

// `recovery` is nullopt when the layout needs nothing, otherwise a shift of the whole group or a
// reset.
struct RecoveryCase {
    const char* id;
    std::vector<DockedWindow> windows;
    std::vector<Box> screens;
    std::optional<LayoutRules::Recovery> recovery;
};

class RecoveryCases : public testing::TestWithParam<RecoveryCase> {};

TEST_P(RecoveryCases, BringsTheLayoutBack)
{
    const RecoveryCase& c = GetParam();
    // The last argument is the primary screen, which stands in when `screens` is empty.
    EXPECT_EQ(LayoutRules::recovery(c.windows, c.screens, screen), c.recovery);
}

using Recovery = LayoutRules::Recovery;

// Traced: pastTheBottomRight reaches 1575 and 966, so the shift is (1440 − 1575, 900 − 966) =
// (−135, −66). The second screen ends at 3360 and 1080, which gives (−215, −36). A group 1000 high
// or 2000 wide cannot fit the 1440 × 900 screen and resets. Windows each wholly on their own
// screen need nothing, even when the group spans the seam.
INSTANTIATE_TEST_SUITE_P(
    Table, RecoveryCases,
    testing::Values(
        RecoveryCase{"noWindows", {}, oneScreen, std::nullopt},
        RecoveryCase{"onTheScreen", {{main_, {0, 0, 275, 116}}, {equalizer, {0, 116, 275, 116}}}, oneScreen, std::nullopt},
        RecoveryCase{"eachOnItsOwnScreen",
                     {{main_, {1100, 100, 275, 116}}, {equalizer, {1440, 100, 275, 116}}},
                     twoScreens,
                     std::nullopt},
        RecoveryCase{"offTheLeftEdge",
                     {{main_, {-300, 100, 275, 116}}, {equalizer, {-300, 216, 275, 116}}, {playlist, {-300, 332, 275, 116}}},
                     oneScreen,
                     Recovery::shift({300, 0})},
        RecoveryCase{"noScreensStandsInThePrimary", {{main_, {-300, 100, 275, 116}}}, {}, Recovery::shift({300, 0})},
        RecoveryCase{"pastTheBottomRight", {{main_, {1300, 850, 275, 116}}}, oneScreen, Recovery::shift({-135, -66})},
        RecoveryCase{"partlyOnTheSecondScreen",
                     {{main_, {3300, 1000, 275, 116}}},
                     twoScreens,
                     Recovery::shift({-215, -36})},
        RecoveryCase{"tallerThanTheScreen",
                     {{main_, {0, -50, 275, 500}}, {equalizer, {0, 450, 275, 500}}},
                     oneScreen,
                     Recovery::reset()},
        RecoveryCase{"widerThanTheScreen",
                     {{main_, {-100, 0, 1000, 116}}, {equalizer, {900, 0, 1000, 116}}},
                     oneScreen,
                     Recovery::reset()}),
    [](const testing::TestParamInfo<RecoveryCase>& info) { return std::string(info.param.id); });

// `positions` lists only the windows that move, so an empty map means everything stays put.
struct KeepInsideCase {
    const char* id;
    std::vector<DockedWindow> windows;
    WindowKind changed;
    std::vector<Box> screens;
    WindowKindMap<Offset> positions;
};

class KeepInsideCases : public testing::TestWithParam<KeepInsideCase> {};

TEST_P(KeepInsideCases, MovesTheChangedWindowsGroupAsOneOntoItsScreen)
{
    const KeepInsideCase& c = GetParam();
    // Only the group docked to `changed` is considered; windows outside it are left alone even
    // when they are off screen.
    EXPECT_EQ(LayoutRules::keepInside(c.windows, c.changed, c.screens, screen), c.positions);
}

// Traced: the equalizer's bottom at 932 passes 900 by 32, so both docked windows rise by 32. In
// attachedThroughAnother the playlist touches the equalizer but not main, yet it still moves with
// main's group down from 992 to 900. A 928-high group keeps its top at 0. Across the seam main
// overlaps the first screen by 140 against 135, so it is pulled back to 1440 − 275 = 1165. A
// changed kind absent from the list moves nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, KeepInsideCases,
    testing::Values(
        KeepInsideCase{"onTheScreen", {{main_, {100, 668, 275, 116}}, {equalizer, {100, 784, 275, 116}}}, equalizer,
                       oneScreen, {}},
        KeepInsideCase{"shownBelowPastTheBottom",
                       {{main_, {100, 700, 275, 116}}, {equalizer, {100, 816, 275, 116}}},
                       equalizer,
                       oneScreen,
                       {{main_, {100, 668}}, {equalizer, {100, 784}}}},
        KeepInsideCase{"doubledPastTheBottomAndRight",
                       {{main_, {1000, 500, 550, 232}}, {equalizer, {1000, 732, 550, 232}}},
                       main_,
                       oneScreen,
                       {{main_, {890, 436}}, {equalizer, {890, 668}}}},
        KeepInsideCase{"offTheLeftAndTop", {{playlist, {-40, -10, 275, 116}}}, playlist, oneScreen,
                       {{playlist, {0, 0}}}},
        KeepInsideCase{"anUnattachedWindowStays",
                       {{main_, {-100, 0, 275, 116}}, {equalizer, {100, 400, 275, 116}}, {playlist, {500, 850, 275, 116}}},
                       playlist,
                       oneScreen,
                       {{playlist, {500, 784}}}},
        KeepInsideCase{"attachedThroughAnother",
                       {{main_, {100, 600, 275, 116}}, {equalizer, {100, 716, 275, 116}}, {playlist, {375, 760, 275, 232}}},
                       main_,
                       oneScreen,
                       {{main_, {100, 508}}, {equalizer, {100, 624}}, {playlist, {375, 668}}}},
        KeepInsideCase{"tallerThanTheScreenKeepsItsTopOnTheScreen",
                       {{main_, {100, 100, 550, 232}}, {equalizer, {100, 332, 550, 232}}, {playlist, {100, 564, 550, 464}}},
                       playlist,
                       oneScreen,
                       {{main_, {100, 0}}, {equalizer, {100, 232}}, {playlist, {100, 464}}}},
        KeepInsideCase{"eachWindowOnItsOwnScreen",
                       {{main_, {1165, 100, 275, 116}}, {equalizer, {1440, 100, 275, 116}}},
                       equalizer,
                       twoScreens,
                       {}},
        KeepInsideCase{"acrossTheSeamOntoTheScreenItOverlapsMost",
                       {{main_, {1300, 100, 275, 116}}},
                       main_,
                       twoScreens,
                       {{main_, {1165, 100}}}},
        KeepInsideCase{"noScreensStandsInThePrimary", {{main_, {1300, 850, 275, 116}}}, main_, {},
                       {{main_, {1165, 784}}}},
        KeepInsideCase{"theChangedWindowIsNotShown", {{main_, {1300, 850, 275, 116}}}, equalizer, oneScreen, {}}),
    [](const testing::TestParamInfo<KeepInsideCase>& info) { return std::string(info.param.id); });

// underMain is main's bottom-left corner, the spot used when the remembered place is missing or
// unusable.
TEST(LayoutRules, ShowPositionKeepsAFreeGrabbableRememberedPlace)
{
    const QSizeF size(275, 116);
    const Box mainBox{100, 100, 275, 116};
    const std::vector<DockedWindow> visible{{main_, mainBox}};
    const Offset underMain{100, 216};
    // The main window has not moved since the place was remembered.
    const auto show = [&](std::optional<Offset> saved, std::span<const Box> screens) {
        std::optional<LayoutRules::RememberedPlace> place;
        if (saved)
            place = LayoutRules::RememberedPlace{*saved, Offset{100, 100}};
        // The 14 is the equalizer's title-strip height, used for the grabbability check. Only the
        // position is compared; moved windows are not checked here.
        return LayoutRules::showPosition(equalizer, size, place, mainBox, visible, 14, screens, screen).position;
    };
    // A place that touches main along its right edge is kept, while one that overlaps main, leaves
    // its strip above the screen or lies off every screen falls back to underMain. With no
    // screens, the primary decides: 500 lies on it, and 2000 does not.
    EXPECT_EQ(show(std::nullopt, oneScreen), underMain);
    EXPECT_EQ(show(Offset{500, 500}, oneScreen), (Offset{500, 500}));
    EXPECT_EQ(show(Offset{200, 150}, oneScreen), underMain);          // overlaps main
    EXPECT_EQ(show(Offset{375, 100}, oneScreen), (Offset{375, 100})); // touches main's right edge
    EXPECT_EQ(show(Offset{100, -16}, oneScreen), underMain);          // strip above the screen
    EXPECT_EQ(show(Offset{-1000, 500}, oneScreen), underMain);        // off every screen
    EXPECT_EQ(show(Offset{500, 500}, {}), (Offset{500, 500}));        // the primary stands in
    EXPECT_EQ(show(Offset{2000, 500}, {}), underMain);
}

// A window opening in the docked group: where it goes and where the windows it makes room among
// end up. `expected` holds the shown window's top-left and those of the windows that move.
struct OpeningCase {
    // The case name, printed as the test's suffix.
    const char* id;
    std::vector<DockedWindow> visible;
    WindowKind kind;
    QSizeF size;
    std::optional<LayoutRules::RememberedPlace> saved;
    // The kind of the visible window whose box is passed to showPosition as the anchor.
    WindowKind below;
    WindowKindMap<Offset> expected;
};

class OpeningCases : public testing::TestWithParam<OpeningCase> {};

TEST_P(OpeningCases, TakesItsPlaceInTheGroupAndNoTwoWindowsOverlap)
{
    const OpeningCase& c = GetParam();
    // Looks up the anchor's box in the visible list; the ASSERT stops the case before it
    // dereferences the end iterator if the table names a kind that is not visible.
    const auto below = std::find_if(c.visible.begin(), c.visible.end(),
                                    [&](const DockedWindow& window) { return window.kind == c.below; });
    ASSERT_NE(below, c.visible.end());
    const LayoutRules::ShowPlacement placement =
        LayoutRules::showPosition(c.kind, c.size, c.saved, below->box, c.visible, 14, oneScreen, screen);

    // Merging the shown window's position into the moved map lets one comparison check both the
    // placement and every window it pushed.
    WindowKindMap<Offset> placed = placement.moved;
    placed.insert(c.kind, placement.position);
    EXPECT_EQ(placed, c.expected);

    // Builds each box at its final spot: the new window first, then each visible window at its
    // moved offset or, if it did not move, its current one.
    std::vector<Box> boxes{{placement.position.x, placement.position.y, c.size.width(), c.size.height()}};
    for (const DockedWindow& window : c.visible) {
        const Offset at = placement.moved.valueOr(window.kind, {window.box.x, window.box.y});
        boxes.push_back({at.x, at.y, window.box.width, window.box.height});
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const Box& a = boxes[i];
            const Box& b = boxes[j];
            // The comparisons are strict, so windows that only share an edge, as docked windows
            // do, do not count as overlapping.
            EXPECT_FALSE(a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom())
                << testing::PrintToString(a) << " overlaps " << testing::PrintToString(b);
        }
    }
}

// The doubled size is exactly twice the single one on each axis.
const QSizeF single(275, 116);
const QSizeF doubled(550, 232);

// Traced: inserting the equalizer under main pushes the playlist from 216 to 332. Near the bottom,
// the three-window stack from 600 would end at 948, so the whole group rises 48 to 552/668/784. A
// saved place is used while main still stands where it was saved, or when the place docks to the
// moved group at 800 + 275 = 1075. Without a saved main position, or when the saved place overlaps
// the group, the window docks under main instead. A window apart from the group is never pushed.
INSTANTIATE_TEST_SUITE_P(
    Table, OpeningCases,
    testing::Values(
        OpeningCase{"equalizerAfterThePlaylist",
                    {{main_, {100, 100, 275, 116}}, {playlist, {100, 216, 275, 116}}},
                    equalizer,
                    single,
                    std::nullopt,
                    main_,
                    {{equalizer, {100, 216}}, {playlist, {100, 332}}}},
        OpeningCase{"playlistAfterTheEqualizer",
                    {{main_, {100, 100, 275, 116}}, {equalizer, {100, 216, 275, 116}}},
                    playlist,
                    single,
                    std::nullopt,
                    equalizer,
                    {{playlist, {100, 332}}}},
        OpeningCase{"equalizerAfterTheGroupMoved",
                    {{main_, {800, 400, 275, 116}}, {playlist, {800, 516, 275, 116}}},
                    equalizer,
                    single,
                    LayoutRules::RememberedPlace{{100, 216}, Offset{100, 100}},
                    main_,
                    {{equalizer, {800, 516}}, {playlist, {800, 632}}}},
        OpeningCase{"equalizerAtDoubleSize",
                    {{main_, {100, 100, 550, 232}}, {playlist, {100, 332, 550, 232}}},
                    equalizer,
                    doubled,
                    LayoutRules::RememberedPlace{{100, 216}, Offset{100, 100}},
                    main_,
                    {{equalizer, {100, 332}}, {playlist, {100, 564}}}},
        OpeningCase{"equalizerNearTheBottomEdge",
                    {{main_, {100, 600, 275, 116}}, {playlist, {100, 716, 275, 116}}},
                    equalizer,
                    single,
                    std::nullopt,
                    main_,
                    {{main_, {100, 552}}, {equalizer, {100, 668}}, {playlist, {100, 784}}}},
        OpeningCase{"playlistNearTheBottomEdge",
                    {{main_, {100, 600, 275, 116}}, {equalizer, {100, 716, 275, 116}}},
                    playlist,
                    single,
                    std::nullopt,
                    equalizer,
                    {{main_, {100, 552}}, {equalizer, {100, 668}}, {playlist, {100, 784}}}},
        OpeningCase{"backIntoTheGapItLeft",
                    {{main_, {100, 100, 275, 116}}, {playlist, {100, 332, 275, 116}}},
                    equalizer,
                    single,
                    LayoutRules::RememberedPlace{{100, 216}, Offset{100, 100}},
                    main_,
                    {{equalizer, {100, 216}}}},
        OpeningCase{"rememberedApartWhileTheGroupStayed",
                    {{main_, {100, 100, 275, 116}}, {playlist, {100, 216, 275, 116}}},
                    equalizer,
                    single,
                    LayoutRules::RememberedPlace{{700, 500}, Offset{100, 100}},
                    main_,
                    {{equalizer, {700, 500}}}},
        OpeningCase{"rememberedApartWhereverMainStood",
                    {{main_, {100, 100, 275, 116}}, {playlist, {100, 216, 275, 116}}},
                    equalizer,
                    single,
                    LayoutRules::RememberedPlace{{700, 500}, std::nullopt},
                    main_,
                    {{equalizer, {100, 216}}, {playlist, {100, 332}}}},
        OpeningCase{"rememberedDockedToTheMovedGroup",
                    {{main_, {800, 400, 275, 116}}, {playlist, {800, 516, 275, 116}}},
                    equalizer,
                    single,
                    LayoutRules::RememberedPlace{{1075, 400}, Offset{100, 100}},
                    main_,
                    {{equalizer, {1075, 400}}}},
        OpeningCase{"rememberedOverAWindowOfTheGroup",
                    {{main_, {100, 100, 275, 116}}, {playlist, {100, 216, 275, 116}}},
                    equalizer,
                    single,
                    LayoutRules::RememberedPlace{{150, 250}, Offset{100, 100}},
                    main_,
                    {{equalizer, {100, 216}}, {playlist, {100, 332}}}},
        OpeningCase{"aWindowApartStaysWhereItIs",
                    {{main_, {100, 100, 275, 116}}, {playlist, {700, 500, 275, 116}}},
                    equalizer,
                    single,
                    std::nullopt,
                    main_,
                    {{equalizer, {100, 216}}}},
        OpeningCase{"underAWindowReachingIntoThePlaceFromAbove",
                    {{equalizer, {100, 100, 275, 14}}, {main_, {375, 100, 275, 116}}},
                    playlist,
                    QSizeF(400, 116),
                    std::nullopt,
                    equalizer,
                    {{playlist, {100, 216}}}}),
    [](const testing::TestParamInfo<OpeningCase>& info) { return std::string(info.param.id); });

// Each box here is the strip itself. Traced: a top of −20 needs +20, and 890 + 14 = 904 needs −4.
// At −250 only 25 points show, so +25 brings 50 into view. At 1420 only 20 show, so −30. The
// 30-wide strip needs +20 to show whole, and at −225 it already shows 50, so no shift.
TEST(LayoutRules, GripShiftBringsTheStripBackWithinReach)
{
    EXPECT_EQ(LayoutRules::gripShift({100, -20, 275, 14}, screen), (Offset{0, 20}));
    EXPECT_EQ(LayoutRules::gripShift({100, 890, 275, 14}, screen), (Offset{0, -4}));
    EXPECT_EQ(LayoutRules::gripShift({-250, 100, 275, 14}, screen), (Offset{25, 0}));
    EXPECT_EQ(LayoutRules::gripShift({1420, 100, 275, 14}, screen), (Offset{-30, 0}));
    EXPECT_EQ(LayoutRules::gripShift({-20, 100, 30, 14}, screen), (Offset{20, 0}));
    EXPECT_EQ(LayoutRules::gripShift({-225, 100, 275, 14}, screen), Offset::zero());
    EXPECT_EQ(LayoutRules::gripShift({-250, -5, 275, 14}, screen), (Offset{25, 5}));
}

// The playlist's strip is taller than the others, so drag recovery measures each kind with its own
// height.
const WindowKindMap<double> titleBars{{main_, 14}, {equalizer, 14}, {playlist, 20}};

TEST(LayoutRules, DragRecoveryOfOneStrandedStrip)
{
    // Main's strip starts at −20, so the group must move down by 20; at y = 0 it is already
    // grabbable and no recovery is given.
    EXPECT_EQ(LayoutRules::dragRecovery(std::vector<DockedWindow>{{main_, {100, -20, 275, 116}}}, titleBars,
                                        oneScreen, screen),
              (Offset{0, 20}));
    EXPECT_EQ(LayoutRules::dragRecovery(std::vector<DockedWindow>{{main_, {100, 0, 275, 116}}}, titleBars,
                                        oneScreen, screen),
              std::nullopt);
    EXPECT_EQ(LayoutRules::dragRecovery({}, titleBars, oneScreen, screen), std::nullopt);
    // No screens: the primary stands in.
    EXPECT_EQ(LayoutRules::dragRecovery(std::vector<DockedWindow>{{main_, {100, -20, 275, 116}}}, titleBars, {},
                                        screen),
              (Offset{0, 20}));
    // A kind without a title-bar height has a strip of height 0: only its top edge counts.
    EXPECT_EQ(LayoutRules::dragRecovery(std::vector<DockedWindow>{{main_, {100, -10, 275, 116}}}, {}, oneScreen,
                                        screen),
              (Offset{0, 10}));
    // With a zero-height strip the check needs only 895 ≤ 900, so nothing moves even though the
    // window hangs past the bottom.
    EXPECT_EQ(LayoutRules::dragRecovery(std::vector<DockedWindow>{{main_, {100, 895, 275, 116}}}, {}, oneScreen,
                                        screen),
              std::nullopt);
}

TEST(LayoutRules, DragRecoveryTakesTheLargestShiftPerAxis)
{
    const std::vector<DockedWindow> moving{{main_, {100, -5, 275, 116}},
                                           {equalizer, {-240, -20, 275, 116}},
                                           {playlist, {375, -12, 275, 232}}};
    // The per-window shifts are main (0, 5), equalizer (15, 20) and playlist (0, 12), since −240 +
    // 275 leaves 35 visible. Taking the largest on each axis gives (15, 20).
    EXPECT_EQ(LayoutRules::dragRecovery(moving, titleBars, oneScreen, screen), (Offset{15, 20}));
}

TEST(LayoutRules, DisagreeingShiftsGiveTheTopmostWindowsGripShift)
{
    // Shifts of +35 and −10 on x; the group is also wider than the screen.
    const std::vector<DockedWindow> opposite{{equalizer, {1400, 300, 275, 116}},
                                             {main_, {-260, 100, 275, 116}}};
    // The equalizer at 1400 shows 40 points and wants −10, while main at −260 shows 15 and wants
    // +35. Main is the topmost window, so its grip shift (35, 0) is used.
    EXPECT_EQ(LayoutRules::dragRecovery(opposite, titleBars, oneScreen, screen), (Offset{35, 0}));

    // The topmost window counts even when its own strip can be grabbed.
    std::vector<DockedWindow> withTopmost = opposite;
    withTopmost.push_back({playlist, {500, 50, 275, 232}});
    // The playlist at y = 50 is now topmost, and its strip is already grabbable, so its grip shift
    // and the result are zero.
    EXPECT_EQ(LayoutRules::dragRecovery(withTopmost, titleBars, oneScreen, screen), Offset::zero());

    // Of equal tops the first in the list; a group wider than the target takes the same path.
    const std::vector<DockedWindow> wide{{main_, {-100, 890, 800, 116}}, {equalizer, {1400, 890, 800, 116}}};
    // Both tops are 890, so main, listed first, decides: its strip ends at 904 and needs −4, and
    // 700 of its 800 points show, so x needs nothing.
    EXPECT_EQ(LayoutRules::dragRecovery(wide, titleBars, oneScreen, screen), (Offset{0, -4}));
}

} // namespace
