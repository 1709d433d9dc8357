// The application's menus over the delegate: the File rows, the Window toggles following the
// model, one library window, the welcome item, shortcuts that work from every window and the name
// menus show for the Super key.
#include "ShellRig.h"

#include "Shell/AppMenus.h"
#include "Widgets/WindowFit.h"
#include "Shell/PlaybackCommands.h"
#include "SkinKit/Menus/MainMenu.h"
#include "SkinKit/Menus/MainMenuState.h"
#include "Shell/Welcome/WelcomeWindowController.h"
#include "Window/SkinWindow.h"
#include "Window/SkinWindowController.h"
#include "Shell/WindowRegistry.h"
#include "System/SuperKeyName.h"
#include "Widgets/MenuMnemonics.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using ShellTesting::ShellRig;

namespace {

// Builds one string per direct action, without going into submenus: "-" for a separator, otherwise
// the title with its mnemonic stripped, a bar and the shortcut's portable text, so an item without
// a shortcut ends in a bare bar, as in "Load Playlist…|".
QStringList appMenusRows(const QMenu& menu)
{
    QStringList rows;
    for (const QAction* action : menu.actions())
        rows << (action->isSeparator() ? QStringLiteral("-")
                                       : Tavlen::MenuMnemonics::stripped(action->text()) + QLatin1Char('|')
                                             + action->shortcut().toString());
    return rows;
}

// Every item of the skin's main menu, submenus flattened.
QList<SkinKit::MainMenuItem> mainMenuItems(const std::vector<SkinKit::MainMenuEntry>& entries)
{
    // Walks the skin's entry tree depth first, so items keep the skin's order with each submenu's
    // items spliced in where the submenu stood; entries of any other kind add nothing.
    QList<SkinKit::MainMenuItem> items;
    for (const SkinKit::MainMenuEntry& entry : entries) {
        if (entry.kind == SkinKit::MainMenuEntry::Kind::item)
            items << *entry.item;
        else if (entry.kind == SkinKit::MainMenuEntry::Kind::submenu)
            items << mainMenuItems(entry.children);
    }
    return items;
}

// The shortcut as a menu shows it beside the item: Qt's native text of the action's shortcut.
QString appMenusShownShortcut(const QAction& action)
{
    // Native text is what the later test checks for the Super key's name; the portable text from
    // toString() with no argument still says "Meta", as that test also asserts.
    return action.shortcut().toString(QKeySequence::NativeText);
}

// Every action of a menu and its submenus.
QList<QAction*> appMenusAllActions(const QMenu& menu)
{
    // Unlike appMenusRows this recurses: a submenu's own action is replaced by its contents and
    // separators are dropped, so the list holds only items a user can trigger.
    QList<QAction*> actions;
    for (QAction* action : menu.actions()) {
        if (action->menu())
            actions << appMenusAllActions(*action->menu());
        else if (!action->isSeparator())
            actions << action;
    }
    return actions;
}

} // namespace

TEST(ShellAppMenus, TheMenusHoldTheirRowsWithTheirShortcutsAndNothingIsDisabled)
{
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    const QList<QMenu*> menus = rig.delegate->menus().menus();
    QStringList titles;
    for (const QMenu* menu : menus)
        titles << Tavlen::MenuMnemonics::stripped(menu->title());
    // The later index lookups (menus[1] for File, menus[4] for Window, menus[2] for Playback)
    // depend on this order.
    EXPECT_EQ(titles, QStringList({"Tavlen", "File", "Playback", "Skins", "Window", "Help"}));
    EXPECT_EQ(appMenusRows(*menus[1]),
              QStringList({"Open…|Ctrl+O", "Add to Playlist…|Ctrl+Alt+O", "Open Skin…|Ctrl+Shift+O", "-",
                           "Load Playlist…|", "Save Playlist…|Ctrl+S"}));
    EXPECT_EQ(appMenusRows(*menus[4]),
              QStringList({"Library|", "-", "Player|Ctrl+1", "Windowshade|Meta+Ctrl+W", "Equalizer|Ctrl+2",
                           "EQ Windowshade|Meta+Ctrl+E", "Playlist Windowshade|Meta+Ctrl+P",
                           "Playlist Editor|Ctrl+3", "Always on Top|", "Double Size|Ctrl+D"}));
    EXPECT_EQ(appMenusRows(*menus[5]), QStringList({"Welcome to Tavlen…|"}));
    EXPECT_EQ(appMenusRows(*menus[0]), QStringList({"About Tavlen|", "Check for Updates…|", "-", "Settings…|Ctrl+,",
                                                    "Quit Tavlen|Ctrl+Q"}));
    // Only File and Window are checked for enabled items; the other menus' state is not asserted
    // here.
    for (const QMenu* menu : {menus[1], menus[4]})
        for (const QAction* action : menu->actions())
            EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    // ApplicationShortcut lets a shortcut fire whichever top-level window is active, which the
    // Ctrl+2 and Ctrl+D test below relies on.
    for (const QAction* action : rig.delegate->menus().actions())
        EXPECT_EQ(action->shortcutContext(), Qt::ApplicationShortcut) << action->text().toStdString();
}

// The check mark is driven from three sides: a main-menu command, the window state set directly,
// and the action itself, and each must leave the action and the model agreeing.
TEST(ShellAppMenus, TheWindowTogglesFollowTheModelHoweverItChanges)
{
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    QAction* onTop = rig.delegate->menus().action(QStringLiteral("Always on Top"));
    QAction* doubleSize = rig.delegate->menus().action(QStringLiteral("Double Size"));
    ASSERT_TRUE(onTop->isCheckable());
    EXPECT_FALSE(onTop->isChecked());
    rig.model().perform(SkinKit::MainMenuCommand::toggleAlwaysOnTop);
    EXPECT_TRUE(onTop->isChecked());
    rig.model().windowState().toggleDoubleSize();
    EXPECT_TRUE(doubleSize->isChecked());
    // Triggering the checked action turns double size off in the model, so the check follows the
    // model rather than a state of its own.
    doubleSize->trigger();
    EXPECT_FALSE(rig.model().windowState().isDoubleSize());
    EXPECT_FALSE(doubleSize->isChecked());
}

TEST(ShellAppMenus, LibraryOpensOneWindowAndASecondUseRaisesIt)
{
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    // Launching first gives the menus the windows they open and place.
    rig.launch();
    Tavlen::AppMenus& menus = rig.delegate->menus();
    menus.action(QStringLiteral("Library"))->trigger();
    QWidget* library = rig.delegate->registry().window(QStringLiteral("library"));
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(library->isVisible());
    EXPECT_EQ(library->windowTitle(), QStringLiteral("Library"));
    // Its default size, cut to the width of the offscreen screen (800 wide).
    EXPECT_EQ(library->height(), 600);
    // The whole frame, title bar included, has to lie inside the usable area WindowFit gives for
    // the window's screen.
    EXPECT_TRUE(Tavlen::WindowFit::area(*library->screen()).contains(library->frameGeometry()));
    // The library is a QMainWindow with a menu bar of its own, so the menus stay reachable while
    // it is active.
    EXPECT_NE(qobject_cast<QMainWindow*>(library)->menuBar()->actions().size(), 0);
    library->close();
    // Ctrl+L, the Playback menu's first item.
    QAction* playbackLibrary = menus.playbackCommands().items().first();
    ASSERT_EQ(playbackLibrary->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    playbackLibrary->trigger();
    // The second trigger, from a different item, must hand back the same registered widget rather
    // than a new one.
    EXPECT_EQ(rig.delegate->registry().window(QStringLiteral("library")), library);
    EXPECT_TRUE(library->isVisible());
    // Counting by object name over every top-level widget, hidden or shown, catches a second
    // library window that the registry lookup alone would not see.
    int libraries = 0;
    for (const QWidget* window : QApplication::topLevelWidgets())
        libraries += window->objectName() == QStringLiteral("library");
    EXPECT_EQ(libraries, 1);
}

TEST(ShellAppMenus, HelpShowsTheWelcomeWindowWithoutTheMuseum)
{
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    rig.launch();
    rig.delegate->menus().action(QStringLiteral("Welcome to Tavlen…"))->trigger();
    ShellRig::settle();
    ASSERT_NE(rig.delegate->welcome().window(), nullptr);
    EXPECT_TRUE(rig.delegate->welcome().window()->isVisible());
    // Neither a pending skins source nor a "skins" window may appear: showing the welcome window
    // from Help leaves out the museum.
    EXPECT_EQ(rig.model().pendingSkinsSource(), std::nullopt);
    EXPECT_EQ(rig.delegate->registry().window(QStringLiteral("skins")), nullptr);
}

TEST(ShellAppMenus, CtrlTwoAndCtrlDWorkFromTheSkinnedWindowsTheLibraryAndTheWelcomeWindow)
{
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    rig.launch();
    rig.delegate->menus().action(QStringLiteral("Library"))->trigger();
    rig.delegate->welcome().show(false);
    // The playlist window is opened so that its window can be shown and receive keys in the loop
    // below.
    rig.model().windowState().setPlaylistWindowOpen(true);
    ShellRig::settle();
    QWidget* windows[] = {&rig.delegate->player().window(), &rig.delegate->playlist().window(),
                          rig.delegate->registry().window(QStringLiteral("library")), rig.delegate->welcome().window()};
    struct {
        Qt::Key key;
        std::function<bool()> flag;
    } const shortcuts[] = {
        {Qt::Key_2, [&rig] { return rig.model().windowState().isEQWindowOpen(); }},
        {Qt::Key_D, [&rig] { return rig.model().windowState().isDoubleSize(); }},
    };
    // `expected` starts from the flag's current value and flips once per key press, so after all
    // four windows each shortcut has toggled four times; an EQ window that starts closed goes
    // open, closed, open, closed.
    for (const auto& shortcut : shortcuts) {
        bool expected = shortcut.flag();
        for (QWidget* window : windows) {
            SCOPED_TRACE(QKeySequence(Qt::CTRL | shortcut.key).toString().toStdString() + " in "
                         + window->objectName().toStdString());
            // The window is shown, activated and made the application's active window before the
            // keys are sent, so each press lands on that window.
            window->show();
            window->activateWindow();
            QApplication::setActiveWindow(window);
            ShellRig::settle();
            QTest::keySequence(window, QKeySequence(Qt::CTRL | shortcut.key));
            expected = !expected;
            EXPECT_EQ(shortcut.flag(), expected);
        }
    }
}

// Two items of one shortcut would both do nothing: Qt takes an ambiguous shortcut for neither.
TEST(ShellAppMenus, NoTwoItemsShareAShortcut)
{
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    QHash<QString, QString> owners;
    // The map holds, for each shortcut's portable text, the title of the first action that used
    // it; a second action with the same text fails and names both.
    for (const QAction* action : rig.delegate->menus().actions()) {
        // Items without a shortcut are skipped, or every one of them would clash on the empty
        // text.
        if (action->shortcut().isEmpty())
            continue;
        const QString key = action->shortcut().toString();
        EXPECT_FALSE(owners.contains(key)) << key.toStdString() << ": " << owners.value(key).toStdString() << " and "
                                           << action->text().toStdString();
        owners.insert(key, action->text());
    }
}

// The skinned windows' main menu: the skin's own entries with its "Skins" and "Playback" once, in
// the skin's order, each with the application menu's items it lacks; then the other menus.
TEST(ShellAppMenus, TheSkinMainMenuShowsSkinsAndPlaybackOnceWithTheApplicationsItems)
{
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    rig.launch();
    // The main menu is a new QMenu handed to the caller, held here so it is deleted at the end of
    // the test.
    const std::unique_ptr<QMenu> menu(rig.delegate->player().mainMenu());
    QStringList submenus;
    QHash<QString, QMenu*> byTitle;
    // Only submenu actions count; the list keeps duplicates so a second "Skins" or "Playback"
    // shows in the comparison, while the hash keeps only the last menu of a title.
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            submenus << Tavlen::MenuMnemonics::stripped(action->text());
            byTitle.insert(submenus.last(), action->menu());
        }
    }
    EXPECT_EQ(submenus, QStringList({"Skins", "Options", "Playback", "Tavlen", "File", "Window", "Help"}));
    ASSERT_TRUE(byTitle.contains(QStringLiteral("Skins")) && byTitle.contains(QStringLiteral("Playback")));

    const auto titles = [](const QMenu& submenu) {
        QStringList rows;
        for (const QAction* action : submenu.actions())
            rows << (action->isSeparator() ? QStringLiteral("-") : Tavlen::MenuMnemonics::stripped(action->text()));
        return rows;
    };
    EXPECT_EQ(titles(*byTitle.value(QStringLiteral("Skins"))),
              QStringList({"Open Skin…", "-", "Next Skin", "Previous Skin", "Random Skin", "-", "Skin Library…"}));
    QStringList playback = titles(*byTitle.value(QStringLiteral("Playback")));
    // Only the first six rows are fixed; the rest of Playback holds the joined application items,
    // checked below only for containing the seek item and for having no duplicates.
    EXPECT_EQ(playback.mid(0, 6), QStringList({"Previous", "Play", "Pause", "Stop", "Next", "-"}));
    EXPECT_NE(playback.last(), QStringLiteral("-"));
    playback.removeAll(QStringLiteral("-"));
    EXPECT_TRUE(playback.contains(QStringLiteral("Seek Back 5 Seconds")));
    // removeDuplicates returns how many rows it removed, so zero means every item appears once
    // after the skin's and the application's items are merged; separators go first because they
    // legitimately repeat.
    EXPECT_EQ(playback.removeDuplicates(), 0) << playback.join(QStringLiteral(", ")).toStdString();

    // The joined items stay current: showing the submenu brings the application menu's state.
    QSignalSpy refreshed(rig.delegate->menus().menus()[2], &QMenu::aboutToShow);
    // Emitting aboutToShow on the skin's Playback submenu must make the application's Playback
    // menu emit its own once, the path by which the joined items refresh.
    Q_EMIT byTitle.value(QStringLiteral("Playback"))->aboutToShow();
    EXPECT_EQ(refreshed.count(), 1);
}

TEST(ShellAppMenus, TheSkinsMainMenuShowsTheShortcutsOfTheMenuBar)
{
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    QStringList compared;
    // The entries come from a default MainMenuState, so the shortcuts compared are the skin's
    // static ones.
    for (const SkinKit::MainMenuItem& item : mainMenuItems(SkinKit::MainMenu::entries(SkinKit::MainMenuState{}))) {
        const QAction* action = rig.delegate->menus().action(item.title);
        // Items with no shortcut, or with no application action of the same title, are skipped, so
        // the list below checks that the skipping did not leave the named items untested.
        if (!item.shortcut || !action)
            continue;
        EXPECT_EQ(item.shortcut->keySequence(), action->shortcut()) << item.title.toStdString();
        compared << item.title;
    }
    for (const char* title : {"Previous", "Play", "Pause", "Stop", "Next", "Shuffle", "Repeat", "Windowshade",
                              "EQ Windowshade", "Playlist Windowshade", "Equalizer", "Open Skin…", "Random Skin"})
        EXPECT_TRUE(compared.contains(QString::fromUtf8(title))) << title;
}

// Menus name the key by the word of the desktops here, "Super"; the shortcut itself is Qt's Meta.
TEST(ShellAppMenus, EveryMenuShowsTheSuperKeyByItsName)
{
    Tavlen::SuperKeyName superKeyName;
    // The translator is installed before the rig builds its menus, and it lives on the stack until
    // the test ends.
    QCoreApplication::installTranslator(&superKeyName);
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    rig.launch();
    const QList<QMenu*> menus = rig.delegate->menus().menus();
    // Searches the menu and its submenus by stripped title and returns a placeholder for a missing
    // item, so a wrong title shows in the failure message instead of failing elsewhere.
    const auto shownIn = [&](const QMenu& menu, const char* title) {
        for (QAction* action : appMenusAllActions(menu))
            if (Tavlen::MenuMnemonics::stripped(action->text()) == QString::fromUtf8(title))
                return appMenusShownShortcut(*action);
        return QStringLiteral("(no such item)");
    };
    const struct {
        int menu; // in the menu bar's order: Tavlen, File, Playback, Skins, Window, Help
        const char* title;
        const char* shortcut;
    } rows[] = {
        {2, "Previous", "Super+Ctrl+Z"},
        {2, "Seek Back 5 Seconds", "Super+Ctrl+,"},
        {2, "Volume Up", "Super+Ctrl+PgUp"},
        {2, "Favorite Current Track", "Super+Ctrl+L"},
        {2, "Library", "Ctrl+L"},
        {4, "Windowshade", "Super+Ctrl+W"},
        {4, "Playlist Windowshade", "Super+Ctrl+P"},
        {1, "Add to Playlist…", "Ctrl+Alt+O"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(shownIn(*menus[row.menu], row.title), QString::fromUtf8(row.shortcut)) << row.title;
    // Index 3 of the Window menu is Windowshade (after Library, the separator and Player).
    EXPECT_EQ(menus[4]->actions().value(3)->shortcut().toString(), QStringLiteral("Meta+Ctrl+W"))
        << "the portable text keeps Qt's word";

    // No menu, the skinned windows' main menu included, shows Qt's word.
    const std::unique_ptr<QMenu> mainMenu(rig.delegate->player().mainMenu());
    QList<QAction*> everything = appMenusAllActions(*mainMenu);
    for (const QMenu* menu : menus)
        everything << appMenusAllActions(*menu);
    // Counting the shortcuts that do show "Super" keeps the Meta check from passing on menus that
    // simply have no such shortcut.
    int withSuper = 0;
    for (QAction* action : everything) {
        const QString text = appMenusShownShortcut(*action);
        EXPECT_FALSE(text.contains(QStringLiteral("Meta"))) << action->text().toStdString();
        withSuper += text.contains(QStringLiteral("Super"));
    }
    EXPECT_GT(withSuper, 0);
}

TEST(ShellAppMenus, NoShortcutIsOneTheDesktopsTakeByDefault)
{
    // Default global shortcuts of GNOME (43) and KDE Plasma (5.27): the desktop receives these
    // keys, the application never does. Meta is the Super key.
    const QString taken[] = {
        // GNOME: the overview, notifications, tiling, monitors, workspaces, input sources, lock
        "Meta+A", "Meta+V", "Meta+M", "Meta+N", "Meta+H", "Meta+L", "Meta+P", "Meta+S", "Meta+Tab", "Meta+Space",
        "Meta+Up", "Meta+Down", "Meta+Left", "Meta+Right", "Shift+Meta+Up", "Shift+Meta+Down", "Shift+Meta+Left",
        "Shift+Meta+Right", "Meta+PgUp", "Meta+PgDown", "Shift+Meta+PgUp", "Shift+Meta+PgDown", "Meta+Home",
        "Meta+End", "Alt+Meta+S", "Alt+Meta+8", "Ctrl+Alt+Left", "Ctrl+Alt+Right", "Ctrl+Alt+Up", "Ctrl+Alt+Down",
        "Ctrl+Alt+T", "Ctrl+Alt+Del", "Alt+Tab", "Alt+F2", "Alt+F4", "Alt+F7", "Alt+F8", "Alt+F10", "Alt+Space",
        // Plasma: desktops, the clipboard's actions, window operations, effects, the launcher
        "Meta+Ctrl+Left", "Meta+Ctrl+Right", "Meta+Ctrl+Up", "Meta+Ctrl+Down", "Meta+Ctrl+X", "Meta+Ctrl+R",
        "Meta+Ctrl+A", "Meta+Ctrl+Esc", "Meta+Ctrl+I", "Meta+Ctrl+U", "Meta+D", "Meta+E", "Meta+Q", "Meta+W",
        "Meta+.", "Meta+=", "Meta+-", "Meta+0", "Ctrl+Alt+L", "Ctrl+Alt+Esc", "Ctrl+Esc", "Ctrl+F1", "Ctrl+F2",
        "Ctrl+F3", "Ctrl+F4", "Ctrl+F7", "Ctrl+F8", "Ctrl+F9", "Ctrl+F10", "Ctrl+F12", "Alt+F1", "Alt+F3",
    };
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    for (const QString& desktop : taken) {
        const QKeySequence sequence(desktop);
        // An entry that parses to an empty sequence stops here with its own text, rather than
        // failing once for every action that has no shortcut.
        ASSERT_FALSE(sequence.isEmpty()) << desktop.toStdString();
        // shortcut() is only each action's primary shortcut, so only that one is compared against
        // the desktop's keys.
        for (const QAction* action : rig.delegate->menus().actions())
            EXPECT_NE(action->shortcut(), sequence) << action->text().toStdString() << " takes " << desktop.toStdString();
    }
}
