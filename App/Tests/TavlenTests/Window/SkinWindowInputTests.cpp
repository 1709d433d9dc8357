// Input through the window's QWindow: which widget a press reaches under the skin's outline (and
// the pixels a short sheet leaves out of it) and the drag strip's cut-outs, the main menu on right and Meta presses, hotkeys, and title drags.
#include "WindowTestRig.h"

#include "Window/SkinShapeView.h"
#include "Window/SkinWindow.h"
#include "Window/TitleBarDragView.h"

#include "SkinKit/Rendering/ImageDiff.h"
#include "SkinKit/SkinParser.h"
#include "SkinKitTestSupport/SkinFactory.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

using namespace TavlenTests;
using Tavlen::SkinWindowKind;
using WindowDocking::WindowKind;

// The main window without its top-left 10 × 10 corner; a shade strip without its right end.
SkinKit::SkinRegion skinInputCutCornerRegion()
{
    SkinKit::SkinRegion region;
    region.sections["normal"] = {{{10, 0}, {275, 0}, {275, 116}, {0, 116}, {0, 10}, {10, 10}}};
    region.sections["windowshade"] = {{{0, 0}, {260, 0}, {260, 14}, {0, 14}}};
    return region;
}

// Closes the active popup until none is left, so a nested submenu is closed as well, then settles
// so the closes are processed before the next check.
void skinInputCloseMenus()
{
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    WindowTestRig::settle();
}

class SkinWindowInput : public ::testing::Test {
protected:
    // Moves after showing and settles before returning, so the handle exists and the window is at
    // `at`. Positions passed with the handle to QTest are local to the window, so they index the
    // skin's outline directly.
    QWindow* showWindow(Tavlen::SkinWindowController& controller, QPoint at = {200, 300})
    {
        controller.show();
        controller.window().move(at);
        WindowTestRig::settle();
        return controller.window().windowHandle();
    }

    // gtest builds a new fixture for each test, so each test starts with its own rig and model.
    WindowTestRig rig;
};

TEST_F(SkinWindowInput, PressOnACutOutCornerReachesNoView)
{
    // The main outline lacks the square x < 10, y < 10. (3, 3) and (8, 8) fall inside that gap.
    // (3, 30) and (30, 3) fall just outside it.
    rig.model.setSkin(windowTestSkin(skinInputCutCornerRegion()));
    auto main = rig.make(SkinWindowKind::main());
    QWindow* handle = showWindow(*main);

    // Taken before any press, so only the change made by these presses is checked.
    const int closedMenus = rig.model.closedPlaylistMenus;
    // In the title strip: neither the root nor the drag strip gets it.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(3, 3), 1000);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(3, 3));
    // The 1000 ms delay given to each press keeps it from pairing with the previous click as a
    // double click.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(8, 8), 1000);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(WindowTestRig::root(*main).presses.isEmpty());
    EXPECT_EQ(rig.model.closedPlaylistMenus, closedMenus);

    // Just outside the gap, (3, 30) lands on the root, which records the single left press. (30,
    // 3) lands on the title strip, which accounts for the one closed playlist menu.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(3, 30), 1000);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(3, 30));
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(30, 3), 1000);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(30, 3));
    EXPECT_EQ(rig.model.closedPlaylistMenus, closedMenus + 1);
    EXPECT_EQ(WindowTestRig::root(*main).presses, QList<Qt::MouseButton>{Qt::LeftButton});
}

// One outline check: `id` names the instance, `scale` multiplies the 275-wide base, and `shaded`
// picks the windowshade section instead of the normal one.
struct SkinOutlineCase {
    const char* id;
    double scale;
    bool shaded;
};

class SkinWindowOutline : public SkinWindowInput,
                          public ::testing::WithParamInterface<SkinOutlineCase> {};

// The shape view rendered over an opaque backdrop against the region's own mask image: a wrong
// outline would show white where the reference shows the backdrop, or the other way round.
TEST_P(SkinWindowOutline, RenderedOutlineIsTheRegionMask)
{
    const SkinOutlineCase& param = GetParam();
    rig.model.setSkin(windowTestSkin(skinInputCutCornerRegion()));
    rig.model.state.setScale(param.scale);
    rig.model.state.setShaded(WindowKind::main, param.shaded);
    auto main = rig.make(SkinWindowKind::main());
    const QSize size = main->shapeView().size();

    // The backdrop is black. The render passes DrawChildren without DrawWindowBackground, so
    // pixels outside the outline keep the backdrop.
    QImage rendered(size, QImage::Format_ARGB32_Premultiplied);
    rendered.fill(Qt::black);
    main->shapeView().render(&rendered, QPoint(), QRegion(), QWidget::DrawChildren);

    // The reference is built from the same region section that the window's shade state selects.
    const auto polygons = param.shaded ? skinInputCutCornerRegion().windowShade()
                                       : skinInputCutCornerRegion().normal();
    // Unscaled sizes: 275 × 116 for the normal section, 275 × 14 for the shade strip.
    const QSizeF base = param.shaded ? QSizeF(275, 14) : QSizeF(275, 116);
    QImage reference(size, QImage::Format_ARGB32_Premultiplied);
    reference.fill(Qt::black);
    QPainter painter(&reference);
    painter.drawImage(0, 0, SkinKit::SkinRegion::maskImage(*polygons, base, param.scale));
    painter.end();

    // At scale 2 shaded, for example, this is 550 × 28.
    EXPECT_EQ(size, QSize(int(275 * param.scale), int(base.height() * param.scale)));
    const auto diff = SkinKit::ImageDiff::compare(rendered, reference, 0, {});
    // Every pixel must have been compared, 275 × 116 = 31900 at scale 1 normal, so a size mismatch
    // cannot pass with zero differences.
    EXPECT_EQ(diff.compared, qint64(size.width()) * size.height());
    EXPECT_EQ(diff.differing, 0);
}

// Each instance is named by its id, e.g. normal2, in place of a numeric index.
INSTANTIATE_TEST_SUITE_P(Outlines, SkinWindowOutline,
                         ::testing::Values(SkinOutlineCase{"normal1", 1, false},
                                           SkinOutlineCase{"normal2", 2, false},
                                           SkinOutlineCase{"shade1", 1, true},
                                           SkinOutlineCase{"shade2", 2, true}),
                         [](const auto& info) { return std::string(info.param.id); });

// A main sheet of 275 × 87 (laid out for another player) leaves rows that only other sheets'
// sprites cover: the window's shape keeps the pixels the skin draws and leaves the rest to the
// desktop. A skin that covers the whole window keeps the plain rectangle.
TEST_F(SkinWindowInput, AShortMainSheetLeavesItsUncoveredPixelsOutOfTheShape)
{
    SkinKitTestSupport::SkinFactory shortSheet;
    // The MAIN sheet is cut to 87 rows (0–86), so row 87 and below come only from other sheets'
    // sprites.
    shortSheet.sheetSize(QStringLiteral("MAIN"), QSize(275, 87));
    // Points are listed at scale 1 and multiplied by the scale, because the mask is in window
    // pixels.
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        rig.model.state.setScale(scale);
        // Parsed after the scale is set, so the window built next is laid out at this scale.
        rig.model.setSkin(SkinKit::SkinParser::parse(shortSheet.archive()));
        auto main = rig.make(SkinWindowKind::main());
        const QRegion shape = main->window().mask();
        // The sheet, the previous and shuffle buttons (their own sheets) below its end.
        for (const QPoint covered : {QPoint(100, 50), QPoint(20, 95), QPoint(170, 95)})
            EXPECT_TRUE(shape.contains(covered * scale)) << covered.x() << "," << covered.y();
        // Right of the repeat button, left of and below the transport buttons, the row between.
        for (const QPoint uncovered : {QPoint(262, 100), QPoint(4, 100), QPoint(60, 112), QPoint(120, 87)})
            EXPECT_FALSE(shape.contains(uncovered * scale)) << uncovered.x() << "," << uncovered.y();

        // A full default skin covers every pixel, so no window mask is set at all. An empty
        // QRegion from mask() means no mask.
        rig.model.setSkin(SkinKit::SkinParser::parse(SkinKitTestSupport::SkinFactory().archive()));
        auto whole = rig.make(SkinWindowKind::main());
        EXPECT_TRUE(whole->window().mask().isEmpty());
    }
}

TEST_F(SkinWindowInput, PlaylistAndSkinsWithoutTheSectionAreFullRectangles)
{
    SkinKit::SkinRegion onlyEqualizerShade;
    // This region has no section for an unshaded equalizer.
    onlyEqualizerShade.sections["equalizerws"] = {{{0, 0}, {10, 0}, {10, 10}}};
    // The cut-corner region has normal and windowshade sections only, nothing for the playlist.
    rig.model.setSkin(windowTestSkin(skinInputCutCornerRegion()));
    auto playlist = rig.make(SkinWindowKind::playlist({1, 1}));
    rig.model.setSkin(windowTestSkin(onlyEqualizerShade));
    auto equalizer = rig.make(SkinWindowKind::equalizer());
    // A full rectangle shows up three ways: no mask on the shape view, no outline path, and no
    // mask on the top-level window.
    for (const auto* controller : {playlist.get(), equalizer.get()}) {
        EXPECT_TRUE(controller->shapeView().mask().isEmpty());
        EXPECT_FALSE(controller->shapeView().regionPath().has_value());
        EXPECT_TRUE(controller->window().mask().isEmpty());
    }
}

TEST_F(SkinWindowInput, RightAndMetaPressesOnMainOpenTheMenuAndReachNoView)
{
    auto main = rig.make(SkinWindowKind::main());
    QWindow* handle = showWindow(*main);

    QTest::mousePress(handle, Qt::RightButton, {}, QPoint(100, 50), 1000);
    EXPECT_NE(qobject_cast<QMenu*>(QApplication::activePopupWidget()), nullptr);
    // The menu is closed before the release, so the release goes to the window and not to the
    // popup.
    skinInputCloseMenus();
    QTest::mouseRelease(handle, Qt::RightButton, {}, QPoint(100, 50));

    QTest::mousePress(handle, Qt::LeftButton, Qt::MetaModifier, QPoint(100, 50), 1000);
    EXPECT_NE(qobject_cast<QMenu*>(QApplication::activePopupWidget()), nullptr);
    skinInputCloseMenus();
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::MetaModifier, QPoint(100, 50));

    // Neither the right press nor the Meta press was passed on to the views.
    EXPECT_TRUE(WindowTestRig::root(*main).presses.isEmpty());
}

TEST_F(SkinWindowInput, RightPressOnTheEqualizerIsDispatched)
{
    auto equalizer = rig.make(SkinWindowKind::equalizer());
    QWindow* handle = showWindow(*equalizer);
    QTest::mousePress(handle, Qt::RightButton, {}, QPoint(100, 50), 1000);
    QTest::mouseRelease(handle, Qt::RightButton, {}, QPoint(100, 50));
    // Unlike main, the equalizer opens no menu on a right press and hands the press to its root
    // view.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(WindowTestRig::root(*equalizer).presses, QList<Qt::MouseButton>{Qt::RightButton});
}

TEST_F(SkinWindowInput, MainMenuEndsWithTheApplicationMenus)
{
    auto main = rig.make(SkinWindowKind::main());
    // mainMenu returns a new menu each call, and the unique_ptr takes it over. The plain menu is
    // the baseline before application menus are added.
    std::unique_ptr<QMenu> plain(main->mainMenu());
    // Declared before `withApplication`, so it is destroyed after the menu that holds its action.
    QMenu library("Library");
    main->setApplicationMenus({&library});
    std::unique_ptr<QMenu> withApplication(main->mainMenu());

    const QList<QAction*> before = plain->actions();
    const QList<QAction*> after = withApplication->actions();
    // Adding one application menu adds exactly two entries: a separator and the submenu's action.
    ASSERT_EQ(after.size(), before.size() + 2);
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i]->text(), before[i]->text());
    // The separator sits right after the original entries, at index before.size().
    EXPECT_TRUE(after[before.size()]->isSeparator());
    // The last action carries the same QMenu object that was passed in, not a copy.
    EXPECT_EQ(after.last()->menu(), &library);
}

TEST_F(SkinWindowInput, HotkeysGoToTheModelAndOthersPropagate)
{
    auto main = rig.make(SkinWindowKind::main());
    QWindow* handle = showWindow(*main);
    using SkinKit::WinampHotkey;

    // Shift+X and Ctrl+X are sent to the widget itself. Left unaccepted, they would go on to a
    // parent and record no hotkey.
    for (const Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::ControlModifier}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, modifier, "x");
        QCoreApplication::sendEvent(&main->window(), &press);
        EXPECT_FALSE(press.isAccepted()) << modifier;
    }
    EXPECT_TRUE(rig.model.hotkeys.isEmpty());

    // A held key arrives as repeats.
    for (const bool repeat : {false, true, true}) {
        // Right carries no text, only the key code.
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(handle, &right);
        QKeyEvent x(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x", repeat);
        QCoreApplication::sendEvent(handle, &x);
    }
    // X is recorded only on its first press, while every Right, repeats included, gives a
    // seekForward.
    EXPECT_EQ(rig.model.hotkeys,
              (QList<WinampHotkey>{WinampHotkey::seekForward, WinampHotkey::play,
                                   WinampHotkey::seekForward, WinampHotkey::seekForward}));
}

TEST_F(SkinWindowInput, TitleDragMovesByTheMouseTravelButNotFromAButton)
{
    auto main = rig.make(SkinWindowKind::main());
    QWindow* handle = showWindow(*main, {200, 300});
    // Hidden and shown again because the attribute only affects a later show.
    main->window().hide();
    // Shown without activation: drags work on an inactive window too.
    main->window().setAttribute(Qt::WA_ShowWithoutActivating);
    main->window().show();
    WindowTestRig::settle();

    // The close button (264, 3, 9, 9) is cut out of the strip.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(268, 7), 1000);
    QTest::mouseMove(handle, QPoint(250, 40));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(250, 40));
    // A press that starts on the button moves nothing, and the button's root records one left
    // press.
    EXPECT_EQ(main->window().pos(), QPoint(200, 300));
    EXPECT_EQ(WindowTestRig::root(*main).presses, QList<Qt::MouseButton>{Qt::LeftButton});

    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(100, 5), 1000);
    // Press at global (300, 305), pointer now at (330, 330): travel (30, 25), so the window goes
    // from (200, 300) to (230, 325).
    QTest::mouseMove(handle, QPoint(130, 30));
    EXPECT_EQ(main->window().pos(), QPoint(230, 325));
    // Positions are window-local and the window has moved with the pointer: (110, 10) is global
    // (340, 335), travel (40, 30) since the press; the release stays where the pointer is.
    QTest::mouseMove(handle, QPoint(110, 10));
    EXPECT_EQ(main->window().pos(), QPoint(240, 330));
    // The release coordinates play no part in the position, so the window stays at (240, 330).
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(100, 5));
    EXPECT_EQ(main->window().pos(), QPoint(240, 330));
}

// Records each delegate call by name, in order. The point given to dragMoved is dropped, so only
// the sequence is checked.
class SkinDragRecorder final : public QObject, public Tavlen::TitleBarDragging {
public:
    QStringList calls;

    void dragBegan() override { calls.append("began"); }
    void dragMoved(QPoint) override { calls.append("moved"); }
    void dragEnded() override { calls.append("ended"); }
    void titleBarDoubleClicked() override { calls.append("doubleClicked"); }
};

TEST_F(SkinWindowInput, DoubleClickGivesBeganEndedDoubleClickedEndedAndTogglesShade)
{
    auto equalizer = rig.make(SkinWindowKind::equalizer());
    QWindow* handle = showWindow(*equalizer);
    SkinDragRecorder recorder;
    equalizer->dragView().setDelegate(&recorder);
    QTest::mouseDClick(handle, Qt::LeftButton, {}, QPoint(100, 5), 1000);
    // mouseDClick sends press, release, press, double click and release. The second press does not
    // begin a new drag, so only one "began" appears.
    EXPECT_EQ(recorder.calls, (QStringList{"began", "ended", "doubleClicked", "ended"}));

    // The controller is put back as delegate, so the same double click now toggles the shade
    // through the model.
    equalizer->dragView().setDelegate(equalizer.get());
    QTest::mouseDClick(handle, Qt::LeftButton, {}, QPoint(100, 5), 1000);
    EXPECT_EQ(rig.model.shadeChanges, QList<WindowKind>{WindowKind::equalizer});
}

TEST_F(SkinWindowInput, EqualizerTitleDragClosesAnOpenPlaylistMenu)
{
    auto equalizer = rig.make(SkinWindowKind::equalizer());
    QWindow* handle = showWindow(*equalizer);
    const int before = rig.model.closedPlaylistMenus;
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(100, 5), 1000);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(100, 5));
    // A plain press and release on the equalizer's title strip, with no movement, already counts
    // as one closed playlist menu.
    EXPECT_EQ(rig.model.closedPlaylistMenus, before + 1);
}

} // namespace
