// Sizes, overlays, the coalescing of model changes into one layout, routing through the
// coordinator's resize, and the constraint to the screen after a mode change.
#include "WindowTestRig.h"

#include "Window/SkinCursorController.h"
#include "Window/SkinShapeView.h"
#include "Window/SkinWindow.h"
#include "Window/TitleBarDragView.h"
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

// A fresh rig and defaults store per test, so no model state, layout or saved setting leaks
// between tests.
class SkinWindowControllerTest : public ::testing::Test {
protected:
    WindowTestRig rig;
    // Backs the layout store and coordinator; its changed signal is what the docking test counts
    // as saves.
    Support::InMemoryDefaults defaults;
};

TEST_F(SkinWindowControllerTest, MainSizesKeepTheTopLeftCorner)
{
    // Scale is set before the window is made, so its first layout is already doubled: 275 × 116
    // becomes 550 × 232, and the 14-high title bar becomes 28.
    rig.model.state.setScale(2);
    auto main = rig.make(SkinWindowKind::main());
    main->show();
    main->window().move(300, 200);
    EXPECT_EQ(main->window().size(), QSize(550, 232));
    EXPECT_EQ(main->dragView().geometry(), QRect(0, 0, 550, 28));

    // Shading only changes the model; the window follows after settle, with its top-left corner
    // left at 300, 200 both ways.
    rig.model.state.toggleShade(WindowKind::main);
    WindowTestRig::settle();
    EXPECT_EQ(main->window().size(), QSize(550, 28));
    EXPECT_EQ(main->window().pos(), QPoint(300, 200));

    rig.model.state.toggleShade(WindowKind::main);
    WindowTestRig::settle();
    EXPECT_EQ(main->window().size(), QSize(550, 232));
    EXPECT_EQ(main->window().pos(), QPoint(300, 200));
}

TEST_F(SkinWindowControllerTest, PlaylistSizesAndOverlays)
{
    rig.model.state.setPlaylistSteps({2, 3});
    // The kind carries zero steps, yet the expected size is the stepped one, so the model's steps
    // {2, 3} decide the size.
    auto playlist = rig.make(SkinWindowKind::playlist(SkinKit::PlaylistLayout::Steps::zero()));
    const auto& overlays = playlist->playlistOverlays();
    EXPECT_EQ(playlist->window().size(), QSize(325, 203));
    EXPECT_EQ(overlays.resize->geometry(), QRect(305, 183, 20, 20));
    EXPECT_EQ(overlays.list->geometry(), QRect(12, 23, 293, 139));
    EXPECT_FALSE(overlays.resize->property("widthOnly").toBool());
    EXPECT_FALSE(overlays.list->isHidden());

    // Shaded, the resize grip shrinks to 9 × 9 and resizes width only, and the list is hidden.
    rig.model.state.toggleShade(WindowKind::playlist);
    WindowTestRig::settle();
    EXPECT_EQ(playlist->window().size(), QSize(325, 14));
    EXPECT_EQ(overlays.resize->geometry(), QRect(296, 3, 9, 9));
    EXPECT_TRUE(overlays.resize->property("widthOnly").toBool());
    EXPECT_TRUE(overlays.list->isHidden());

    // Overlay geometry scales with the window: 296, 3, 9 at scale 1 become 592, 6, 18, and
    // overlayScale records the 2.
    rig.model.state.setScale(2);
    WindowTestRig::settle();
    EXPECT_EQ(overlays.resize->geometry(), QRect(592, 6, 18, 18));
    EXPECT_EQ(overlays.resize->property("overlayScale").toDouble(), 2.0);
}

TEST_F(SkinWindowControllerTest, ABurstOfChangesGivesOneLayout)
{
    auto main = rig.make(SkinWindowKind::main());
    QSignalSpy layouts(main.get(), &Tavlen::SkinWindowController::laidOut);
    SkinKit::SkinRegion region;
    region.sections["windowshade"] = {{{0, 0}, {200, 0}, {200, 14}}};
    rig.model.setSkin(windowTestSkin(region));
    rig.model.state.setScale(2);
    rig.model.state.toggleShade(WindowKind::main);
    // Skin, scale and shade changes are pending with no layout yet. Settle folds them into one
    // laidOut whose result has all three: shaded at scale 2 (550 × 28) with the skin's windowshade
    // region as a shape path.
    EXPECT_EQ(layouts.count(), 0);
    WindowTestRig::settle();
    EXPECT_EQ(layouts.count(), 1);
    EXPECT_EQ(main->window().size(), QSize(550, 28));
    EXPECT_TRUE(main->shapeView().regionPath().has_value());
}

TEST_F(SkinWindowControllerTest, ShadeOfAVisibleDockedWindowGoesThroughResize)
{
    WindowDocking::WindowLayoutStore store(defaults, "windowLayout");
    Tavlen::WindowDockingCoordinator coordinator(rig.model.state, store, rig.desktop, defaults);
    auto main = rig.make(SkinWindowKind::main());
    auto equalizer = rig.make(SkinWindowKind::equalizer());
    coordinator.registerController(*main);
    coordinator.registerController(*equalizer);
    // Each write to the defaults counts as one save.
    QSignalSpy saves(&defaults, &Support::Defaults::changed);

    // A hidden window's layouts do not reflow or save.
    rig.model.state.toggleShade(WindowKind::equalizer);
    WindowTestRig::settle();
    EXPECT_EQ(saves.count(), 0);
    rig.model.state.toggleShade(WindowKind::equalizer);
    WindowTestRig::settle();

    main->show();
    equalizer->show();
    main->window().move(100, 100);
    // 216 = 100 + 116, so the equalizer starts directly under the 116-high main window.
    equalizer->window().move(100, 216);
    WindowTestRig::settle();
    saves.clear();

    // Main shrinks to 14 high and the equalizer below it follows up to 100 + 14 = 114. That can
    // only come from the coordinator's resize, which also saves once.
    rig.model.state.toggleShade(WindowKind::main);
    WindowTestRig::settle();
    EXPECT_EQ(equalizer->window().pos(), QPoint(100, 114));
    EXPECT_EQ(saves.count(), 1);
}

TEST_F(SkinWindowControllerTest, LeavingShadeNearTheBottomPullsTheWindowBack)
{
    // Shaded before creation, so the window first opens 14 high and can sit at 880 without passing
    // the bottom at 900.
    rig.model.state.setShaded(WindowKind::main, true);
    auto main = rig.make(SkinWindowKind::main());
    main->show();
    main->window().move(100, 880);
    WindowTestRig::settle();
    ASSERT_EQ(main->window().geometry(), QRect(100, 880, 275, 14));

    rig.model.state.toggleShade(WindowKind::main);
    WindowTestRig::settle();
    // Unshaded, it would end at 880 + 116 = 996, past the bottom at 900. It is moved up to 900 −
    // 116 = 784, and x stays at 100.
    EXPECT_EQ(main->window().geometry(), QRect(100, 900 - 116, 275, 116));
}

TEST_F(SkinWindowControllerTest, ShowCentresOnlyTheFirstTime)
{
    auto main = rig.make(SkinWindowKind::main());
    main->show();
    // (1440 − 275) / 2 = 582.5 and 25 + (875 − 116) / 2 = 404.5, rounded down.
    EXPECT_EQ(main->window().pos(), QPoint(582, 404));
    main->window().move(10, 40);
    // Hide and show again keep the moved position: centring happens only on the first show.
    main->hide();
    main->show();
    EXPECT_EQ(main->window().pos(), QPoint(10, 40));
}

TEST_F(SkinWindowControllerTest, ClosingOnlyHidesAndRunsOnClose)
{
    auto equalizer = rig.make(SkinWindowKind::equalizer());
    int closes = 0;
    QObject::connect(equalizer.get(), &Tavlen::SkinWindowController::closed, [&] { ++closes; });
    equalizer->show();
    QPointer<Tavlen::SkinWindow> window(&equalizer->window());
    // Closing hides without deleting the window: the QPointer stays set, closed fires once, and
    // show brings the same window back.
    window->performClose();
    WindowTestRig::settle();
    EXPECT_EQ(closes, 1);
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible());
    equalizer->show();
    EXPECT_TRUE(window->isVisible());
}

// Without the division by the scale, window point (100, 182) would lie below the 116-high skin
// window (the arrow) and (540, 10) right of it.
TEST_F(SkinWindowControllerTest, PointerAtScaleTwoIsFedInSkinPixels)
{
    // A one-frame, one-step cursor filled with a single colour, so the colour alone identifies
    // which skin cursor is shown.
    const auto plainCursor = [](Qt::GlobalColor color) {
        SkinKit::SkinCursor cursor;
        QImage image(2, 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(color);
        cursor.frames.append({image, QPoint(0, 0)});
        cursor.steps.append({0, 0});
        return cursor;
    };
    SkinKit::SkinCursors cursors;
    cursors.byName["NORMAL"] = plainCursor(Qt::red);
    cursors.byName["CLOSE"] = plainCursor(Qt::blue);
    rig.model.setSkin(windowTestSkin({}, cursors));
    rig.model.state.setScale(2);
    auto main = rig.make(SkinWindowKind::main());
    main->show();
    main->window().move(0, 100);
    WindowTestRig::settle();
    // 232 = 116 × 2 confirms the scale took effect before the pointer moves.
    ASSERT_EQ(main->window().height(), 232);
    const auto shownColor = [&] {
        const QCursor cursor = main->shapeView().cursor();
        return cursor.shape() == Qt::BitmapCursor ? QColor(cursor.pixmap().toImage().pixel(0, 0))
                                                  : QColor();
    };

    // Divided by 2, (100, 182) is skin pixel (50, 91), inside the window, giving NORMAL (red).
    // Divided by 2, (540, 10) is (270, 5), on the close button, giving CLOSE (blue).
    QTest::mouseMove(main->window().windowHandle(), QPoint(100, 182));
    EXPECT_EQ(shownColor(), QColor(Qt::red));
    QTest::mouseMove(main->window().windowHandle(), QPoint(540, 10));
    EXPECT_EQ(shownColor(), QColor(Qt::blue));
}

TEST_F(SkinWindowControllerTest, AlwaysOnTopKeepsPositionAndVisibility)
{
    auto main = rig.make(SkinWindowKind::main());
    main->show();
    main->window().move(120, 130);
    // The stay-on-top flag change must leave the window visible and at 120, 130.
    rig.model.state.setAlwaysOnTop(true);
    WindowTestRig::settle();
    EXPECT_TRUE(main->window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(main->window().isVisible());
    EXPECT_EQ(main->window().pos(), QPoint(120, 130));
}

} // namespace
