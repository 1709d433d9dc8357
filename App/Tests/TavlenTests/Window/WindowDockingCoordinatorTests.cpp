// The docking coordinator on the fake desktop: one 1440 × 900 primary screen whose available
// area is (0, 25, 1440, 875), so desktop space and Qt's global coordinates coincide.
#include "WindowTestRig.h"

#include "Window/SkinWindow.h"
#include "Window/WindowDockingCoordinator.h"

#include "Support/InMemoryDefaults.h"

#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace TavlenTests;
using Tavlen::SkinWindowKind;
using WindowDocking::WindowKind;
using WindowDocking::WindowLayout;

const QString dockingLayoutKey = QStringLiteral("windowLayout");
// This value is a frame with a bottom-left origin. Its own key is read once and removed when it
// holds a string.
const QString dockingLegacyMainKey = QStringLiteral("NSWindow Frame MainWindow");

class DockingCoordinatorTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the store and coordinator already exist when the
    // controllers are made. The spy is declared last, so nothing done during construction is
    // counted.
    DockingCoordinatorTest()
        : store(defaults, dockingLayoutKey),
          coordinator(rig.model.state, store, rig.desktop, defaults),
          main(rig.make(SkinWindowKind::main())),
          equalizer(rig.make(SkinWindowKind::equalizer())),
          playlist(rig.make(SkinWindowKind::playlist(SkinKit::PlaylistLayout::Steps::zero())))
    {
        coordinator.registerController(*main);
        coordinator.registerController(*equalizer);
        coordinator.registerController(*playlist);
    }

    int saveCount() const
    {
        // Only `changed` signals for the layout key count. Writes or removals of other keys, such
        // as the legacy one, do not.
        int count = 0;
        for (const QList<QVariant>& arguments : saves)
            count += arguments.value(0).toString() == dockingLayoutKey ? 1 : 0;
        return count;
    }
    // Every `changed` of the layout key since the last call.
    void forgetSaves() { saves.clear(); }

    // Writes through the store directly, which emits `changed` too. Tests that count saves call
    // forgetSaves after it.
    void storeLayout(WindowLayout layout) { store.save(layout); }

    Tavlen::SkinWindowController& of(WindowKind kind) const
    {
        switch (kind) {
        case WindowKind::main:
            return *main;
        case WindowKind::equalizer:
            return *equalizer;
        case WindowKind::playlist:
            return *playlist;
        }
        // Reached only for a value outside the three kinds.
        return *main;
    }

    static QPoint at(const Tavlen::SkinWindowController& controller)
    {
        return controller.window().pos();
    }

    // Shows the window and puts it at `position` (the coordinator saves the show; that is not
    // counted afterwards).
    void showAt(Tavlen::SkinWindowController& controller, QPoint position)
    {
        controller.show();
        controller.window().move(position);
        WindowTestRig::settle();
        forgetSaves();
    }

    WindowTestRig rig;
    Support::InMemoryDefaults defaults;
    WindowDocking::WindowLayoutStore store;
    Tavlen::WindowDockingCoordinator coordinator;
    std::unique_ptr<Tavlen::SkinWindowController> main;
    std::unique_ptr<Tavlen::SkinWindowController> equalizer;
    std::unique_ptr<Tavlen::SkinWindowController> playlist;
    QSignalSpy saves{&defaults, &Support::Defaults::changed};
};

// MARK: Restore, seeding, saving and recovery

TEST_F(DockingCoordinatorTest, NothingStoredStacksMainAbovePlaylistCentred)
{
    // With the playlist open, the default column holds main and playlist, 116 + 116 = 232 tall.
    rig.model.state.setPlaylistWindowOpen(true);
    coordinator.restoreOrDefaultLayout();
    // Column 275 × 232 centred in (0, 25, 1440, 875), origin rounded up.
    EXPECT_EQ(at(*main), QPoint(583, 347));
    // Directly below main: 347 + 116 = 463.
    EXPECT_EQ(at(*playlist), QPoint(583, 463));
    EXPECT_TRUE(main->isPositioned());
    EXPECT_TRUE(playlist->isPositioned());
    EXPECT_FALSE(equalizer->isPositioned());
    // Placing the default column does not write a layout.
    EXPECT_EQ(saveCount(), 0);
}

TEST_F(DockingCoordinatorTest, StoredLayoutPlacesItsWindowsAndReadsNoLegacyKey)
{
    defaults.set(dockingLegacyMainKey, "10 20 275 116");
    // Saving this emits `changed`, so the next line clears it before the restore is checked.
    storeLayout(WindowLayout({{WindowKind::main, {10, 30}}, {WindowKind::equalizer, {10, 146}}}));
    forgetSaves();
    coordinator.restoreOrDefaultLayout();
    EXPECT_EQ(at(*main), QPoint(10, 30));
    EXPECT_EQ(at(*equalizer), QPoint(10, 146));
    EXPECT_TRUE(equalizer->isPositioned());
    EXPECT_FALSE(playlist->isPositioned());
    // With a stored layout present, the legacy key is neither read nor removed.
    EXPECT_TRUE(defaults.contains(dockingLegacyMainKey));
}

// `value` is put under the legacy key as it is. `keyRemoved` says whether the restore deletes the
// key.
struct DockingLegacyFrameCase {
    const char* id;
    QVariant value;
    std::optional<QPoint> placed;  // else the default column of main alone
    bool keyRemoved;
};

class DockingLegacyFrames : public DockingCoordinatorTest,
                            public ::testing::WithParamInterface<DockingLegacyFrameCase> {};

TEST_P(DockingLegacyFrames, SeedOrFallBackAndRemoveTheKeyAsRead)
{
    const DockingLegacyFrameCase& param = GetParam();
    defaults.set(dockingLegacyMainKey, param.value);
    coordinator.restoreOrDefaultLayout();
    // The fallback (583, 405) is main alone centred: 25 + (875 − 116) / 2 = 404.5 → 405.
    EXPECT_EQ(at(*main), param.placed.value_or(QPoint(583, 405)));
    EXPECT_TRUE(main->isPositioned());
    EXPECT_EQ(defaults.contains(dockingLegacyMainKey), !param.keyRemoved);
    // One legacy value alone stops the restore: the others wait for their first show.
    EXPECT_FALSE(equalizer->isPositioned());
}

// Case plain: the frame's y of 20 is measured up from the bottom, so the top is 900 − 20 − 116 =
// 764. A malformed string falls back to the default but is still removed. A non-string value is
// left in place.
INSTANTIATE_TEST_SUITE_P(
    Values, DockingLegacyFrames,
    ::testing::Values(
        DockingLegacyFrameCase{"plain", QString("10 20 275 116"), QPoint(10, 764), true},
        DockingLegacyFrameCase{"extraSpaces", QString("  10   20 275  116 0 0 1440 875 "), QPoint(10, 764), true},
        DockingLegacyFrameCase{"nan", QString("10 20 nan 116"), std::nullopt, true},
        DockingLegacyFrameCase{"inf", QString("inf 20 275 116"), std::nullopt, true},
        DockingLegacyFrameCase{"beyondDouble", QString("1e400 20 275 116"), std::nullopt, true},
        DockingLegacyFrameCase{"tab", QString("10\t20 275 116"), std::nullopt, true},
        DockingLegacyFrameCase{"threePieces", QString("10 20 275"), std::nullopt, true},
        DockingLegacyFrameCase{"word", QString("ten 20 275 116"), std::nullopt, true},
        DockingLegacyFrameCase{"number", QVariant(qint64(10)), std::nullopt, false},
        DockingLegacyFrameCase{"list", QVariantList{10, 20, 275, 116}, std::nullopt, false}),
    [](const auto& info) { return std::string(info.param.id); });

TEST_F(DockingCoordinatorTest, HugeStoredPositionsComeBackOnScreen)
{
    storeLayout(WindowLayout({{WindowKind::main, {1e300, -1e300}}}));
    coordinator.restoreOrDefaultLayout();
    // The restore clamps each coordinate to ±1,000,000.
    EXPECT_EQ(at(*main), QPoint(1'000'000, -1'000'000));
    main->show();
    coordinator.ensureOnScreen();
    // ensureOnScreen then brings the whole frame into the available area.
    EXPECT_TRUE(QRect(0, 25, 1440, 875).contains(main->window().frameGeometry()));
}

TEST_F(DockingCoordinatorTest, AStormOfScreenChangesGivesOneCheck)
{
    coordinator.restoreOrDefaultLayout();
    coordinator.restoreOrDefaultLayout();
    // The two restores may read screens, so the counter is reset before the storm.
    rig.desktop.screenReads = 0;
    for (int i = 0; i < 5; ++i)
        rig.desktop.emitChanged();
    // Nothing is read while the changes arrive: the check is posted, not run at once.
    EXPECT_EQ(rig.desktop.screenReads, 0);
    WindowTestRig::settle();
    // Five changes in one pass of the event loop give a single screen read.
    EXPECT_EQ(rig.desktop.screenReads, 1);
}

TEST_F(DockingCoordinatorTest, AScreenChangeThatLeavesWindowsOnScreenDoesNothing)
{
    coordinator.restoreOrDefaultLayout();
    showAt(*main, {100, 100});
    // A second screen is added, and the primary keeps its available area.
    rig.desktop.setScreens({QRect(0, 25, 1440, 875), QRect(1440, 0, 800, 600)}, QRect(0, 0, 1440, 900));
    rig.desktop.emitChanged();
    WindowTestRig::settle();
    EXPECT_EQ(at(*main), QPoint(100, 100));
    EXPECT_EQ(saveCount(), 0);
}

TEST_F(DockingCoordinatorTest, ResetZeroesThePlaylistStacksAndSaves)
{
    // Three steps widen the playlist by 75 and four make it 116 taller, giving 350 × 232.
    rig.model.state.setPlaylistSteps({3, 4});
    WindowTestRig::settle();
    ASSERT_EQ(playlist->window().size(), QSize(350, 232));
    showAt(*main, {0, 0});
    showAt(*equalizer, {0, 116});
    showAt(*playlist, {0, 232});
    // A 300 × 200 screen, too small for the column even once the playlist is reset.
    rig.desktop.setScreens({QRect(0, 0, 300, 200)}, QRect(0, 0, 300, 200));
    coordinator.ensureOnScreen();
    ASSERT_FALSE(rig.model.storedSteps.isEmpty());
    EXPECT_EQ(rig.model.storedSteps.first(), SkinKit::PlaylistLayout::Steps::zero());
    // The reset steps are stored first, and the playlist is back to its base size.
    EXPECT_EQ(playlist->window().size(), QSize(275, 116));
    // The column of 348 is centred in 200: −74, the left edge at ⌈12.5⌉.
    EXPECT_EQ(at(*main), QPoint(13, -74));
    EXPECT_EQ(at(*equalizer), QPoint(13, 42));
    EXPECT_EQ(at(*playlist), QPoint(13, 158));
    EXPECT_GE(saveCount(), 1);
    // The saved layout holds the playlist's new top, not the old 232.
    EXPECT_EQ(store.load()->windows.value(WindowKind::playlist)->top, 158);
}

TEST_F(DockingCoordinatorTest, WithoutScreensTheColumnIsCentredAroundTheOrigin)
{
    rig.desktop.setScreens({}, std::nullopt);
    coordinator.restoreOrDefaultLayout();
    // Main alone centred on the origin: −275 / 2 = −137.5 → −137 and −116 / 2 = −58.
    EXPECT_EQ(at(*main), QPoint(-137, -58));
}

TEST_F(DockingCoordinatorTest, HiddenPositionedWindowsAreSaved)
{
    storeLayout(WindowLayout({{WindowKind::equalizer, {40, 50}}}));
    coordinator.restoreOrDefaultLayout();
    // Other bytes under the key let a fresh write be seen in both the count and the content.
    defaults.set(dockingLayoutKey, QByteArray("other bytes"));
    forgetSaves();
    coordinator.layoutDidChange();
    EXPECT_EQ(saveCount(), 1);
    const auto saved = store.load();
    ASSERT_TRUE(saved);
    // Only the equalizer is saved: it is positioned although hidden, and main was never placed.
    EXPECT_EQ(saved->windows, (WindowDocking::WindowKindMap<WindowLayout::Entry>{
                                  {WindowKind::equalizer, {40, 50}}}));
}

TEST_F(DockingCoordinatorTest, ASecondRegistrationReplacesTheFirst)
{
    auto second = rig.make(SkinWindowKind::main());
    // Registering a second controller of the same kind replaces the first. From then on the
    // coordinator returns only the new one.
    coordinator.registerController(*second);
    storeLayout(WindowLayout({{WindowKind::main, {70, 80}}}));
    coordinator.restoreOrDefaultLayout();
    EXPECT_EQ(at(*second), QPoint(70, 80));
    EXPECT_FALSE(main->isPositioned());
    EXPECT_EQ(coordinator.controller(WindowKind::main), second.get());
}

// MARK: Show position, drags, raising, child windows, resize

TEST_F(DockingCoordinatorTest, ShowPositionBelowOrWhereItWas)
{
    showAt(*main, {100, 100});
    equalizer->show(&main->window());
    // Shown with main as the anchor, it opens directly below: 100 + 116 = 216.
    EXPECT_EQ(at(*equalizer), QPoint(100, 216));
    EXPECT_EQ(saveCount(), 1);

    struct Case {
        QPoint hiddenAt;
        QPoint mainAt;
        QPoint expected;
    };
    // The saved hidden position is used when it neither overlaps the anchor nor lies off every
    // screen. Otherwise the window opens below the anchor.
    const Case cases[] = {
        {{600, 400}, {100, 100}, {600, 400}},  // where it was
        {{600, 400}, {550, 350}, {550, 466}},  // overlaps main: below it
        {{5000, 5000}, {100, 100}, {100, 216}}, // strip off every screen: below
    };
    for (const Case& c : cases) {
        equalizer->window().move(c.hiddenAt);
        equalizer->hide();
        main->window().move(c.mainAt);
        equalizer->show(&main->window());
        EXPECT_EQ(at(*equalizer), c.expected) << c.hiddenAt.x() << "," << c.mainAt.x();
    }
}

TEST_F(DockingCoordinatorTest, DragWithoutSessionMovesOnlyThatWindow)
{
    showAt(*main, {100, 100});
    showAt(*equalizer, {100, 216});
    // Without dragBegan only the dragged window moves, and nothing is saved.
    coordinator.drag(*main, {300, 300});
    EXPECT_EQ(at(*main), QPoint(300, 300));
    EXPECT_EQ(at(*equalizer), QPoint(100, 216));
    EXPECT_EQ(saveCount(), 0);
}

TEST_F(DockingCoordinatorTest, MainDragMovesTheTouchingEqualizerOnly)
{
    showAt(*main, {100, 100});
    showAt(*equalizer, {100, 216});
    showAt(*playlist, {500, 100});
    // Attached or not, the playlist does not touch main, so main's drag leaves it where it is.
    ASSERT_TRUE(coordinator.attachedKinds().contains(WindowKind::playlist));

    coordinator.dragBegan(*main);
    coordinator.drag(*main, {150, 130});
    coordinator.drag(*main, {160, 140});
    EXPECT_EQ(at(*main), QPoint(160, 140));
    // The equalizer keeps its offset: main moved by (60, 40), so the equalizer goes from (100,
    // 216) to (160, 256).
    EXPECT_EQ(at(*equalizer), QPoint(160, 256));
    EXPECT_EQ(at(*playlist), QPoint(500, 100));
    EXPECT_EQ(saveCount(), 0);
    coordinator.dragEnded(*main);
    // The drag saves once, at its end.
    EXPECT_EQ(saveCount(), 1);
    EXPECT_FALSE(coordinator.hasDragSession());
}

TEST_F(DockingCoordinatorTest, PlaylistDragSnapsToAnEdge)
{
    showAt(*main, {100, 100});
    showAt(*playlist, {500, 300});
    coordinator.dragBegan(*playlist);
    coordinator.drag(*playlist, {385, 105});
    // x 385 snaps to main's right edge 100 + 275 = 375, and y 105 snaps to main's top of 100.
    EXPECT_EQ(at(*playlist), QPoint(375, 100));
    EXPECT_EQ(at(*main), QPoint(100, 100));
}

TEST_F(DockingCoordinatorTest, ReleaseOutOfReachIsMovedBackThenSaved)
{
    showAt(*main, {100, 100});
    coordinator.dragBegan(*main);
    // The window is moved by hand during the session, far above the available area's top of 25.
    main->window().move(100, -500);
    coordinator.dragEnded(*main);
    // Only the 275 × 14 title strip has to be back inside the available area.
    EXPECT_TRUE(QRect(0, 25, 1440, 875).contains(QRect(at(*main), QSize(275, 14))));
    EXPECT_EQ(store.load()->windows.value(WindowKind::main)->top, at(*main).y());

    // Without a drag: saved, nothing moves.
    defaults.set(dockingLayoutKey, QByteArray("other bytes"));
    forgetSaves();
    const QPoint before = at(*main);
    // dragEnded with no session still saves, but moves nothing.
    coordinator.dragEnded(*main);
    EXPECT_EQ(at(*main), before);
    EXPECT_EQ(saveCount(), 1);
}

// A press brings only the pressed window forward; the rest of the group is ordered next to it,
// never raised, so whatever the press opens stays in front. An activation raises nothing.
TEST_F(DockingCoordinatorTest, RaiseGroupOrdersTheGroupAroundTheClickedWindow)
{
    using Place = Tavlen::DockingDesktop::Place;
    using Stacking = FakeDockingDesktop::Stacking;
    showAt(*main, {100, 100});
    showAt(*playlist, {100, 332});
    showAt(*equalizer, {100, 216});
    // Hidden or minimized: no raise.
    rig.desktop.raised.clear();
    rig.desktop.stacked.clear();
    // Never shown, so there is nothing to raise or stack.
    auto spare = rig.make(SkinWindowKind::equalizer());
    coordinator.raiseGroup(*spare);
    EXPECT_TRUE(rig.desktop.raised.isEmpty());
    EXPECT_TRUE(rig.desktop.stacked.isEmpty());

    coordinator.raiseGroup(*equalizer);  // the equalizer was activated last
    EXPECT_TRUE(rig.desktop.raised.isEmpty()) << "an activation raises nothing";
    for (const Stacking& stacking : std::as_const(rig.desktop.stacked))
        EXPECT_NE(stacking.window, &equalizer->window()) << "the activated window stays where it is";
    WindowTestRig::settle();
    rig.desktop.raised.clear();
    rig.desktop.stacked.clear();
    // The press lands inside main, which is raised at once, before the release.
    QTest::mousePress(main->window().windowHandle(), Qt::LeftButton, {}, QPoint(100, 60), 1000);
    EXPECT_EQ(rig.desktop.raised, (QList<QWidget*>{&main->window()})) << "raised as the press arrives";
    QTest::mouseRelease(main->window().windowHandle(), Qt::LeftButton, {}, QPoint(100, 60));
    WindowTestRig::settle();
    EXPECT_EQ(rig.desktop.raised, (QList<QWidget*>{&main->window()}));
    // Stacking the children is posted, so it is checked only after settling.
    ASSERT_GE(rig.desktop.stacked.size(), 2);
    // The attached children stand in front of main, the equalizer clicked before the playlist.
    EXPECT_EQ(rig.desktop.stacked.mid(rig.desktop.stacked.size() - 2),
              (QList<Stacking>{{&playlist->window(), &main->window(), Place::above},
                               {&equalizer->window(), &playlist->window(), Place::above}}));
    EXPECT_EQ(coordinator.frontToBack(),
              (QList<WindowKind>{WindowKind::equalizer, WindowKind::playlist, WindowKind::main}));
}

TEST_F(DockingCoordinatorTest, MinimizingDetachesAndDeminimizingReattaches)
{
    showAt(*main, {100, 100});
    showAt(*equalizer, {100, 216});
    showAt(*playlist, {100, 332});
    // The playlist at y 332 touches only the equalizer's bottom edge, so it reaches main through
    // the equalizer.
    const WindowDocking::WindowKindSet both{WindowKind::equalizer, WindowKind::playlist};
    ASSERT_EQ(coordinator.attachedKinds(), both);

    equalizer->window().showMinimized();
    WindowTestRig::settle();
    // A minimized equalizer takes the playlist out of the group with it.
    EXPECT_TRUE(coordinator.attachedKinds().isEmpty());
    equalizer->window().showNormal();
    WindowTestRig::settle();
    EXPECT_EQ(coordinator.attachedKinds(), both);

    rig.desktop.stacked.clear();
    equalizer->window().showMinimized();
    WindowTestRig::settle();
    coordinator.raiseGroup(*equalizer);
    // A minimized window stacks nothing, even when asked directly.
    EXPECT_TRUE(rig.desktop.stacked.isEmpty());
}

// MARK: Keeping a shown or resized group on the screen

// What happens to windows already shown at their places.
enum class DockingChange { showEqualizerBelowMain, showPlaylistBelowEqualizer, doubleSize, unshadeMain, growPlaylist };

struct DockingKeepOnScreenCase {
    const char* id;
    WindowDocking::WindowKindSet shaded;          // before they are shown
    QList<std::pair<WindowKind, QPoint>> shownAt; // in this order
    DockingChange change;
    QList<std::pair<WindowKind, QRect>> expected;
};

class DockingKeepOnScreen : public DockingCoordinatorTest,
                            public ::testing::WithParamInterface<DockingKeepOnScreenCase> {
protected:
    // Applies one change to windows that are already placed, then lets it and its follow-ups run.
    void apply(DockingChange change)
    {
        switch (change) {
        case DockingChange::showEqualizerBelowMain:
            equalizer->show(&main->window());
            break;
        case DockingChange::showPlaylistBelowEqualizer:
            playlist->show(&equalizer->window());
            break;
        case DockingChange::doubleSize:
            rig.model.state.setScale(2);
            break;
        case DockingChange::unshadeMain:
            rig.model.state.toggleShade(WindowKind::main);
            break;
        case DockingChange::growPlaylist:
            rig.model.state.setPlaylistSteps({0, 5});
            break;
        }
        // The layouts the change posts, then the check they post.
        WindowTestRig::settle();
        // The second settle runs the on-screen check that the first one's layouts posted.
        WindowTestRig::settle();
    }
};

// The available area is (0, 25, 1440, 875): its bottom edge at 900, its right edge at 1440.
TEST_P(DockingKeepOnScreen, TheGroupMovesAsOneInsideTheScreenAndIsSaved)
{
    const DockingKeepOnScreenCase& param = GetParam();
    // Shading happens before the windows are shown, so they are shown at their shaded height.
    param.shaded.forEach([this](WindowKind kind) { rig.model.state.setShaded(kind, true); });
    WindowTestRig::settle();
    for (const auto& [kind, position] : param.shownAt)
        showAt(of(kind), position);

    apply(param.change);
    for (const auto& [kind, frame] : param.expected) {
        EXPECT_EQ(of(kind).window().frameGeometry(), frame) << WindowDocking::rawValue(kind).toStdString();
        // The saved entry must match the final frame for each window.
        const auto saved = store.load();
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->windows.value(kind), (WindowLayout::Entry{double(frame.x()), double(frame.y())}))
            << WindowDocking::rawValue(kind).toStdString();
    }
}

// showBelowNearTheBottom: the equalizer at 816 would end at 932, so the group moves up 32.
// growPlaylist: 5 steps make the playlist 261 tall, 668 + 261 = 929, so both move up 29.
// doubleSizeAtTheRightEdge: 1100 + 550 = 1650, so both move left 210 to 890.
// anUndockedWindowMovesAlone: only the playlist moves up to 668, and main stays.
INSTANTIATE_TEST_SUITE_P(
    Table, DockingKeepOnScreen,
    ::testing::Values(
        DockingKeepOnScreenCase{"showBelowNearTheBottom",
                                {},
                                {{WindowKind::main, {100, 700}}},
                                DockingChange::showEqualizerBelowMain,
                                {{WindowKind::main, {100, 668, 275, 116}}, {WindowKind::equalizer, {100, 784, 275, 116}}}},
        DockingKeepOnScreenCase{"showBelowTheEqualizerNearTheBottom",
                                {},
                                {{WindowKind::main, {100, 600}}, {WindowKind::equalizer, {100, 716}}},
                                DockingChange::showPlaylistBelowEqualizer,
                                {{WindowKind::main, {100, 552, 275, 116}},
                                 {WindowKind::equalizer, {100, 668, 275, 116}},
                                 {WindowKind::playlist, {100, 784, 275, 116}}}},
        DockingKeepOnScreenCase{"doubleSizeNearTheBottom",
                                {},
                                {{WindowKind::main, {100, 500}}, {WindowKind::equalizer, {100, 616}}, {WindowKind::playlist, {100, 732}}},
                                DockingChange::doubleSize,
                                {{WindowKind::main, {100, 204, 550, 232}},
                                 {WindowKind::equalizer, {100, 436, 550, 232}},
                                 {WindowKind::playlist, {100, 668, 550, 232}}}},
        DockingKeepOnScreenCase{"doubleSizeAtTheRightEdge",
                                {},
                                {{WindowKind::main, {1100, 300}}, {WindowKind::equalizer, {1100, 416}}},
                                DockingChange::doubleSize,
                                {{WindowKind::main, {890, 300, 550, 232}}, {WindowKind::equalizer, {890, 532, 550, 232}}}},
        DockingKeepOnScreenCase{"leavingShadeNearTheBottomKeepsTheEqualizerDocked",
                                {WindowKind::main},
                                {{WindowKind::main, {100, 770}}, {WindowKind::equalizer, {100, 784}}},
                                DockingChange::unshadeMain,
                                {{WindowKind::main, {100, 668, 275, 116}}, {WindowKind::equalizer, {100, 784, 275, 116}}}},
        DockingKeepOnScreenCase{"playlistResizedPastTheBottom",
                                {},
                                {{WindowKind::main, {100, 552}}, {WindowKind::playlist, {100, 668}}},
                                DockingChange::growPlaylist,
                                {{WindowKind::main, {100, 523, 275, 116}}, {WindowKind::playlist, {100, 639, 275, 261}}}},
        DockingKeepOnScreenCase{"anUndockedWindowMovesAlone",
                                {},
                                {{WindowKind::main, {100, 100}}, {WindowKind::playlist, {700, 700}}},
                                DockingChange::doubleSize,
                                {{WindowKind::main, {100, 100, 550, 232}}, {WindowKind::playlist, {700, 668, 550, 232}}}}),
    [](const auto& info) { return std::string(info.param.id); });

// MARK: Opening a window in the docked group

// What the user does, in order, after the main window has been shown at its place.
struct DockingStep {
    // The actions the open-order tables can take, run in order by perform.
    enum class Kind { openEqualizer, openPlaylist, closeEqualizer, dragMainBy, doubleSize };

    Kind kind;
    QPoint by; // dragMainBy
};

struct DockingOpenOrderCase {
    const char* id;
    QPoint mainAt;
    QList<DockingStep> steps;
    QList<std::pair<WindowKind, QRect>> expected;
};

// Gives each step the same two-settle pass that apply gives to changes.
class DockingOpenOrder : public DockingCoordinatorTest {
protected:
    void perform(const DockingStep& step)
    {
        switch (step.kind) {
        case DockingStep::Kind::openEqualizer:
            equalizer->show(&main->window());
            break;
        case DockingStep::Kind::openPlaylist:
            // Under the equalizer when it is open, as the application asks.
            playlist->show(equalizer->window().isVisible() ? &equalizer->window() : &main->window());
            break;
        case DockingStep::Kind::closeEqualizer:
            equalizer->hide();
            break;
        // A whole drag session with one move by `step.by`, so its end saves like a user drag.
        case DockingStep::Kind::dragMainBy: {
            const QPoint from = at(*main);
            coordinator.dragBegan(*main);
            coordinator.drag(*main, from + step.by);
            coordinator.dragEnded(*main);
            break;
        }
        case DockingStep::Kind::doubleSize:
            rig.model.state.setScale(2);
            break;
        }
        WindowTestRig::settle();
        WindowTestRig::settle();
    }
};

class DockingOpenOrderCases : public DockingOpenOrder, public ::testing::WithParamInterface<DockingOpenOrderCase> {};

// Shared steps for the tables. A drag is written inline because it needs its own offset.
constexpr DockingStep openEqualizer{DockingStep::Kind::openEqualizer, {}};
constexpr DockingStep openPlaylist{DockingStep::Kind::openPlaylist, {}};
constexpr DockingStep closeEqualizer{DockingStep::Kind::closeEqualizer, {}};
constexpr DockingStep doubleSize{DockingStep::Kind::doubleSize, {}};

// The available area is (0, 25, 1440, 875): its bottom edge at 900.
TEST_P(DockingOpenOrderCases, TheWindowTakesItsPlaceInTheGroupAndIsSaved)
{
    const DockingOpenOrderCase& param = GetParam();
    showAt(*main, param.mainAt);
    for (const DockingStep& step : param.steps)
        perform(step);

    // The layout is loaded once, after every step has run.
    const auto saved = store.load();
    ASSERT_TRUE(saved.has_value());
    for (const auto& [kind, frame] : param.expected) {
        EXPECT_EQ(of(kind).window().frameGeometry(), frame) << WindowDocking::rawValue(kind).toStdString();
        EXPECT_EQ(saved->windows.value(kind), (WindowLayout::Entry{double(frame.x()), double(frame.y())}))
            << WindowDocking::rawValue(kind).toStdString();
    }
}

// playlistThenEqualizer: the playlist opens at 216 under main, then the equalizer takes 216 and
// the playlist moves down to 332. afterTheGroupMoved: main dragged to (600, 400) carries the
// playlist to 616, and the equalizer opening at 516 pushes it to 632. nearTheBottomEdge: the
// 348-tall column ends at 900, so main moves from 600 to 552.
INSTANTIATE_TEST_SUITE_P(
    Table, DockingOpenOrderCases,
    ::testing::Values(
        DockingOpenOrderCase{"playlistThenEqualizer",
                             {100, 100},
                             {openPlaylist, openEqualizer},
                             {{WindowKind::main, {100, 100, 275, 116}},
                              {WindowKind::equalizer, {100, 216, 275, 116}},
                              {WindowKind::playlist, {100, 332, 275, 116}}}},
        DockingOpenOrderCase{"equalizerThenPlaylist",
                             {100, 100},
                             {openEqualizer, openPlaylist},
                             {{WindowKind::main, {100, 100, 275, 116}},
                              {WindowKind::equalizer, {100, 216, 275, 116}},
                              {WindowKind::playlist, {100, 332, 275, 116}}}},
        DockingOpenOrderCase{"theEqualizerClosedAndOpenedAgain",
                             {100, 100},
                             {openPlaylist, openEqualizer, closeEqualizer, openEqualizer},
                             {{WindowKind::equalizer, {100, 216, 275, 116}},
                              {WindowKind::playlist, {100, 332, 275, 116}}}},
        DockingOpenOrderCase{"afterTheGroupMoved",
                             {100, 100},
                             {openEqualizer, closeEqualizer, openPlaylist, {DockingStep::Kind::dragMainBy, {500, 300}},
                              openEqualizer},
                             {{WindowKind::main, {600, 400, 275, 116}},
                              {WindowKind::equalizer, {600, 516, 275, 116}},
                              {WindowKind::playlist, {600, 632, 275, 116}}}},
        DockingOpenOrderCase{"atDoubleSize",
                             {100, 100},
                             {openEqualizer, closeEqualizer, openPlaylist, doubleSize, openEqualizer},
                             {{WindowKind::main, {100, 100, 550, 232}},
                              {WindowKind::equalizer, {100, 332, 550, 232}},
                              {WindowKind::playlist, {100, 564, 550, 232}}}},
        DockingOpenOrderCase{"nearTheBottomEdge",
                             {100, 600},
                             {openPlaylist, openEqualizer},
                             {{WindowKind::main, {100, 552, 275, 116}},
                              {WindowKind::equalizer, {100, 668, 275, 116}},
                              {WindowKind::playlist, {100, 784, 275, 116}}}}),
    [](const auto& info) { return std::string(info.param.id); });

// A layout restored at launch is one picture: an equalizer kept apart from the group opens where
// it was, while the group has not moved.
TEST_F(DockingOpenOrder, AStoredPlaceApartFromTheGroupIsKeptUntilTheGroupMoves)
{
    storeLayout(WindowLayout({{WindowKind::main, {100, 100}}, {WindowKind::equalizer, {700, 500}}}));
    coordinator.restoreOrDefaultLayout();
    main->show();
    // The group has not moved since the restore, so the equalizer opens at its stored (700, 500).
    perform(openEqualizer);
    EXPECT_EQ(at(*equalizer), QPoint(700, 500));

    perform(closeEqualizer);
    perform({DockingStep::Kind::dragMainBy, {200, 100}});
    perform(openEqualizer);
    // Main was dragged to (300, 200), so the stored place is dropped and the equalizer opens
    // below: 200 + 116 = 316.
    EXPECT_EQ(at(*equalizer), QPoint(300, 316));
}

TEST_F(DockingCoordinatorTest, ResizeThatChangesNothingStillSaves)
{
    showAt(*main, {100, 100});
    showAt(*equalizer, {100, 216});
    defaults.set(dockingLayoutKey, QByteArray("other bytes"));
    forgetSaves();
    // An empty resize moves nothing but still writes the layout.
    coordinator.resize(*main, [] {});
    EXPECT_EQ(at(*equalizer), QPoint(100, 216));
    EXPECT_EQ(saveCount(), 1);
    EXPECT_TRUE(store.load().has_value());
}

} // namespace

namespace {

TEST(DockingCoordinatorKinds, StoredEntriesOfUnregisteredKindsAreIgnored)
{
    TavlenTests::WindowTestRig rig;
    Support::InMemoryDefaults defaults;
    WindowDocking::WindowLayoutStore store(defaults, dockingLayoutKey);
    // Only main is registered with this coordinator.
    Tavlen::WindowDockingCoordinator coordinator(rig.model.state, store, rig.desktop, defaults);
    auto main = rig.make(Tavlen::SkinWindowKind::main());
    coordinator.registerController(*main);
    store.save(WindowLayout({{WindowKind::main, {30, 40}}, {WindowKind::playlist, {30, 156}}}));

    coordinator.restoreOrDefaultLayout();
    EXPECT_EQ(main->window().pos(), QPoint(30, 40));
    coordinator.ensureOnScreen();
    coordinator.layoutDidChange();
    // The stored playlist entry places nothing and is dropped by the next save, leaving main
    // alone.
    EXPECT_EQ(store.load()->windows,
              (WindowDocking::WindowKindMap<WindowLayout::Entry>{{WindowKind::main, {30, 40}}}));
}

} // namespace
