// The application's ordinary windows from the keyboard, keys sent to the window as Qt delivers
// them (to its focus widget, or to the pop-up that holds the keyboard): F10 and Alt plus a title's
// letter open the menu bar's menus, Esc and Ctrl+W close the window, an Esc pressed in an open
// menu closes only the menu. Every menu the application builds gives each title and item a
// mnemonic unique within its menu.
#include "ShellRig.h"

#include "Shell/AppMenus.h"
#include "Shell/FileInfoPanel.h"
#include "Shell/WindowRegistry.h"
#include "Widgets/MenuMnemonics.h"
#include "Window/SkinWindowController.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using ShellTesting::ShellRig;
using Tavlen::MenuMnemonics;

namespace {

// Checks the titles in `actions` and, to any depth, the items of their submenus.
void appKeysCheckMnemonics(const QList<QAction*>& actions, const QString& path)
{
    QHash<QChar, QString> seen;
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        const QString title = MenuMnemonics::stripped(action->text());
        const QChar key = MenuMnemonics::mnemonic(action->text());
        EXPECT_FALSE(key.isNull()) << (path + QStringLiteral(" › ") + title).toStdString() << " has no mnemonic";
        if (!key.isNull()) {
            EXPECT_FALSE(seen.contains(key)) << path.toStdString() << ": " << title.toStdString() << " and "
                                             << seen.value(key).toStdString() << " share " << QString(key).toStdString();
            seen.insert(key, title);
        }
        if (action->menu())
            appKeysCheckMnemonics(action->menu()->actions(), path + QStringLiteral(" › ") + title);
    }
}

// Leaves open menus and the menu bar as a person does: Esc in each menu, then Esc on the menu bar,
// which keeps the keyboard after its menu closes.
void appKeysCloseMenus(QWidget& window)
{
    while (QWidget* popup = QApplication::activePopupWidget()) {
        QTest::keyClick(popup, Qt::Key_Escape);
        if (QApplication::activePopupWidget() == popup)
            popup->close();
    }
    if (auto* bar = qobject_cast<QMenuBar*>(window.focusWidget())) {
        QTest::keyClick(bar, Qt::Key_Escape);
        // A bar that had no widget to hand the keys back to keeps them; the person clicks the window.
        if (window.focusWidget() == bar)
            bar->clearFocus();
    }
    ShellRig::settle();
}

// Where Qt delivers a key pressed in `window`: the pop-up that holds the keyboard, else the
// window's focus widget.
QWidget* appKeysReceiver(QWidget& window)
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    return window.focusWidget() ? window.focusWidget() : &window;
}

void appKeysPresent(QWidget& window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ShellRig::settle();
}

} // namespace

TEST(AppWindowKeys, EveryMenuTitleAndItemHasAMnemonicUniqueWithinItsMenu)
{
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    rig.launch();
    auto* library = qobject_cast<QMainWindow*>(rig.delegate->registry().open(QStringLiteral("library")));
    ASSERT_NE(library, nullptr);
    appKeysCheckMnemonics(library->menuBar()->actions(), QStringLiteral("library menu bar"));
    for (Tavlen::SkinWindowController* controller :
         {&rig.delegate->player(), &rig.delegate->equalizer(), &rig.delegate->playlist()}) {
        const std::unique_ptr<QMenu> menu(controller->mainMenu());
        appKeysCheckMnemonics(menu->actions(), QStringLiteral("main menu"));
    }
    // Lookups by title read the title as shown.
    ASSERT_NE(rig.delegate->menus().action(QStringLiteral("Open Skin…")), nullptr);
    EXPECT_NE(rig.delegate->menus().action(QStringLiteral("Open Skin…"))->text(), QStringLiteral("Open Skin…"));
}

TEST(AppWindowKeys, MenuBarKeysOpenTheMenusAndEscAndCtrlWCloseTheWindows)
{
    enum class Outcome { opensMenu, closesWindow, closesOnlyTheMenu };
    const struct {
        const char* id;
        const char* window;
        QKeySequence key;
        Outcome outcome;
        // The menu bar's title of the menu that opens.
        const char* menu = "";
    } cases[] = {
        {"library F10", "library", QKeySequence(Qt::Key_F10), Outcome::opensMenu, "Tavlen"},
        {"library Alt+F", "library", QKeySequence(Qt::ALT | Qt::Key_F), Outcome::opensMenu, "File"},
        {"library Alt+P", "library", QKeySequence(Qt::ALT | Qt::Key_P), Outcome::opensMenu, "Playback"},
        {"library Alt+S", "library", QKeySequence(Qt::ALT | Qt::Key_S), Outcome::opensMenu, "Skins"},
        {"library Alt+W", "library", QKeySequence(Qt::ALT | Qt::Key_W), Outcome::opensMenu, "Window"},
        {"library Alt+H", "library", QKeySequence(Qt::ALT | Qt::Key_H), Outcome::opensMenu, "Help"},
        {"library Esc", "library", QKeySequence(Qt::Key_Escape), Outcome::closesWindow},
        {"library Ctrl+W", "library", QKeySequence(Qt::CTRL | Qt::Key_W), Outcome::closesWindow},
        {"library Esc in an open menu", "library", QKeySequence(Qt::Key_Escape), Outcome::closesOnlyTheMenu},
        {"skins F10", "skins", QKeySequence(Qt::Key_F10), Outcome::opensMenu, "Tavlen"},
        {"skins Alt+F", "skins", QKeySequence(Qt::ALT | Qt::Key_F), Outcome::opensMenu, "File"},
        {"skins Esc", "skins", QKeySequence(Qt::Key_Escape), Outcome::closesWindow},
        {"skins Ctrl+W", "skins", QKeySequence(Qt::CTRL | Qt::Key_W), Outcome::closesWindow},
        {"skins Esc in an open menu", "skins", QKeySequence(Qt::Key_Escape), Outcome::closesOnlyTheMenu},
        {"settings Esc", "settings", QKeySequence(Qt::Key_Escape), Outcome::closesWindow},
        {"settings Ctrl+W", "settings", QKeySequence(Qt::CTRL | Qt::Key_W), Outcome::closesWindow},
        {"file info Esc", "fileInfo", QKeySequence(Qt::Key_Escape), Outcome::closesWindow},
        {"file info Ctrl+W", "fileInfo", QKeySequence(Qt::CTRL | Qt::Key_W), Outcome::closesWindow},
    };
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    rig.launch();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.id);
        const QString id = QString::fromLatin1(row.window);
        QWidget* window = nullptr;
        if (id == QStringLiteral("settings"))
            window = rig.delegate->registry().openSettings();
        else if (id == QStringLiteral("fileInfo")) {
            AudioCore::TrackInfo info;
            info.title = QStringLiteral("Track");
            Tavlen::FileInfoPanel::shared().show(info);
            window = Tavlen::FileInfoPanel::shared().window();
        } else
            window = rig.delegate->registry().open(id);
        ASSERT_NE(window, nullptr);
        appKeysPresent(*window);
        if (row.outcome == Outcome::closesOnlyTheMenu) {
            QTest::keyClick(appKeysReceiver(*window), Qt::Key_F10);
            ASSERT_NE(qobject_cast<QMenu*>(QApplication::activePopupWidget()), nullptr);
        }

        QTest::keySequence(appKeysReceiver(*window), row.key);
        ShellRig::settle();

        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        switch (row.outcome) {
        case Outcome::opensMenu:
            ASSERT_NE(open, nullptr);
            EXPECT_EQ(MenuMnemonics::stripped(open->title()), QString::fromUtf8(row.menu));
            EXPECT_TRUE(window->isVisible());
            break;
        case Outcome::closesWindow:
            EXPECT_EQ(open, nullptr);
            EXPECT_FALSE(window->isVisible());
            break;
        case Outcome::closesOnlyTheMenu:
            EXPECT_EQ(open, nullptr);
            EXPECT_TRUE(window->isVisible());
            break;
        }
        appKeysCloseMenus(*window);
        window->hide();
    }
}
