// The skinned windows from the keyboard, keys sent to the window as a person presses them: the
// Menu key and Shift+F10 open the main menu at the window's focus point (under the title bar's
// left end, or at the view that has the focus: on the playlist window its list, which takes the
// window's focus), Ctrl+W closes the window as its close button does.
#include "WindowTestRig.h"

#include "Window/SkinWindow.h"

#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace TavlenTests;
using Tavlen::SkinWindowKind;

// The four results of a key: the menu at (6, 14) under the title bar, the menu at the focused
// view's top-left, the menu at the playlist list (12, 23), or the window closed.
enum class Outcome { menuUnderTitle, menuAtFocusedView, menuAtPlaylistList, closed };

// One key row. `focusOnView` gives the root view the focus before the key is sent, and `shaded`
// shades the window before it is built.
struct SkinKeyCase {
    const char* id;
    SkinWindowKind kind;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool focusOnView;
    Outcome outcome;
    bool shaded = false;
};

// Run after each row so the next row does not find this row's menu as the active popup.
void skinKeysCloseMenus()
{
    while (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    WindowTestRig::settle();
}

TEST(SkinWindowKeyboard, MenuKeysOpenTheMainMenuAtTheFocusAndCtrlWCloses)
{
    const SkinKeyCase cases[] = {
        {"main Menu", SkinWindowKind::main(), Qt::Key_Menu, {}, false, Outcome::menuUnderTitle},
        {"main Shift+F10", SkinWindowKind::main(), Qt::Key_F10, Qt::ShiftModifier, false, Outcome::menuUnderTitle},
        {"main Menu on a focused view", SkinWindowKind::main(), Qt::Key_Menu, {}, true, Outcome::menuAtFocusedView},
        {"main Ctrl+W", SkinWindowKind::main(), Qt::Key_W, Qt::ControlModifier, false, Outcome::closed},
        {"equalizer Menu", SkinWindowKind::equalizer(), Qt::Key_Menu, {}, false, Outcome::menuUnderTitle},
        {"equalizer Shift+F10", SkinWindowKind::equalizer(), Qt::Key_F10, Qt::ShiftModifier, false,
         Outcome::menuUnderTitle},
        {"equalizer Ctrl+W", SkinWindowKind::equalizer(), Qt::Key_W, Qt::ControlModifier, false, Outcome::closed},
        {"playlist Menu", SkinWindowKind::playlist({0, 0}), Qt::Key_Menu, {}, false, Outcome::menuAtPlaylistList},
        {"playlist Menu while shaded", SkinWindowKind::playlist({0, 0}), Qt::Key_Menu, {}, false,
         Outcome::menuUnderTitle, true},
        {"playlist Shift+F10 on a focused view", SkinWindowKind::playlist({0, 0}), Qt::Key_F10, Qt::ShiftModifier,
         true, Outcome::menuAtFocusedView},
        {"playlist Ctrl+W", SkinWindowKind::playlist({0, 0}), Qt::Key_W, Qt::ControlModifier, false, Outcome::closed},
    };
    // Each row builds its own rig, so a closed window or a shade state cannot leak into the next
    // row.
    for (const SkinKeyCase& row : cases) {
        SCOPED_TRACE(row.id);
        WindowTestRig rig;
        // Set before `make`, so the controller is built already shaded.
        rig.model.state.setShaded(row.kind.windowKind(), row.shaded);
        auto controller = rig.make(row.kind);
        QSignalSpy closes(controller.get(), &Tavlen::SkinWindowController::closed);
        Tavlen::SkinWindow& window = controller->window();
        controller->show();
        window.move(100, 0);
        // The window is made active so the key click reaches it as focused input.
        QApplication::setActiveWindow(&window);
        RecordingRoot& root = WindowTestRig::root(*controller);
        if (row.focusOnView) {
            root.setFocusPolicy(Qt::StrongFocus);
            // The root's top-left (20, 30) is where the menu must open in menuAtFocusedView rows.
            root.setGeometry(20, 30, 40, 40);
            root.setFocus();
        }
        WindowTestRig::settle();
        // Read after settling, so the move to (100, 0) is included in the origin.
        const QPoint origin = window.mapToGlobal(QPoint(0, 0));

        // The key goes to the focus widget when there is one, as a real key press would. For the
        // playlist that is its list.
        QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window, row.key, row.modifiers);

        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        switch (row.outcome) {
        case Outcome::menuUnderTitle:
            ASSERT_NE(menu, nullptr);
            // (6, 14) from the window's origin is just under the left end of the title bar.
            EXPECT_EQ(menu->pos(), origin + QPoint(6, 14));
            EXPECT_TRUE(window.isVisible());
            break;
        case Outcome::menuAtFocusedView:
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->pos(), origin + QPoint(20, 30));
            break;
        case Outcome::menuAtPlaylistList:
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->pos(), origin + QPoint(12, 23));
            break;
        case Outcome::closed:
            // Ctrl+W opens no menu, hides the window and emits `closed` exactly once, as the close
            // button does.
            EXPECT_EQ(menu, nullptr);
            EXPECT_FALSE(window.isVisible());
            EXPECT_EQ(closes.count(), 1);
            break;
        }
        // Closes any menu this row opened before the next row's check.
        skinKeysCloseMenus();
    }
}

} // namespace
