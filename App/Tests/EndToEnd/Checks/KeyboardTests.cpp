// The windows from the keyboard alone, keys sent through XTest as a person presses them: F10
// opens the library window's first menu, the Menu key opens the main window's menu under its
// title bar, Ctrl+W and Esc close the library window, Ctrl+D doubles the windows' size and back,
// and the playlist's keys work once its window is active, whether a click anywhere on it or the
// keyboard made it so.
#include "EndToEndFixtures.h"
#include "EndToEndSession.h"
#include "MprisRemote.h"
#include "XInput.h"

#include <algorithm>

namespace TavlenEndToEnd {
namespace {

class EndToEndKeyboard : public EndToEndSession {
protected:
    std::optional<XWindow> libraryWindow() const
    {
        for (const XWindow& window : windows())
            if (!window.overrideRedirect && window.title.startsWith(QStringLiteral("Library"))
                && !isSettingsWindow(window))
                return window;
        return std::nullopt;
    }

    // A pop-up (menu) window that was not there in `before`.
    std::optional<XWindow> newPopup(const QList<XWindow>& before) const
    {
        for (const XWindow& window : windows()) {
            const bool known = std::any_of(before.begin(), before.end(),
                                           [&](const XWindow& old) { return old.id == window.id; });
            if (!known && window.overrideRedirect)
                return window;
        }
        return std::nullopt;
    }

    // Opens the library window with Ctrl+L on the main window and gives it the keyboard.
    std::optional<XWindow> openLibrary()
    {
        keyOnMain(QStringLiteral("ctrl+l"));
        if (!waitFor([this] { return libraryWindow().has_value(); }))
            return std::nullopt;
        return focusOn(*libraryWindow());
    }
};

TEST_F(EndToEndKeyboard, F10OpensTheLibraryWindowsFirstMenuAndEscClosesOnlyTheMenu)
{
    writeReturningUser();
    launch();
    const std::optional<XWindow> library = openLibrary();
    ASSERT_TRUE(library.has_value()) << "Ctrl+L did not open the library window";

    const QList<XWindow> before = windows();
    XInput::key(QStringLiteral("F10"));
    std::optional<XWindow> menu;
    ASSERT_TRUE(waitFor([&] { return (menu = newPopup(before)).has_value(); })) << "F10 opened no menu";
    keep(QStringLiteral("f10-menu"), display->screenshot());
    // The first menu hangs from the menu bar's left end, at the top of the window.
    EXPECT_LE(std::abs(menu->geometry.left() - library->geometry.left()), 40)
        << "the menu opened at x " << menu->geometry.left() << ", the window starts at " << library->geometry.left();
    EXPECT_GE(menu->geometry.top(), library->geometry.top());
    EXPECT_LE(menu->geometry.top(), library->geometry.top() + 60)
        << "the menu opened at y " << menu->geometry.top() << ", below the menu bar of a window at "
        << library->geometry.top();

    XInput::key(QStringLiteral("Escape"));
    EXPECT_TRUE(waitFor([&] { return !newPopup(before).has_value(); })) << "Escape left the menu open";
    settlePlayer();
    EXPECT_TRUE(libraryWindow().has_value()) << "the Escape that closed the menu closed the window too";
}

TEST_F(EndToEndKeyboard, TheMenuKeyOpensTheMainMenuUnderTheTitleBar)
{
    writeReturningUser();
    launch();
    ASSERT_TRUE(mainWindow().has_value());
    const std::optional<XWindow> main = focusOn(*mainWindow());
    ASSERT_TRUE(main.has_value());

    const QList<XWindow> before = windows();
    XInput::key(QStringLiteral("Menu"));
    std::optional<XWindow> menu;
    ASSERT_TRUE(waitFor([&] { return (menu = newPopup(before)).has_value(); })) << "the Menu key opened no menu";
    keep(QStringLiteral("menu-key"), display->screenshot());
    const QPoint expected = main->geometry.topLeft() + QPoint(6, 14);
    EXPECT_LE((menu->geometry.topLeft() - expected).manhattanLength(), 4)
        << "the menu opened at (" << menu->geometry.x() << ", " << menu->geometry.y() << "), not under the title bar at ("
        << expected.x() << ", " << expected.y() << ")";
    XInput::key(QStringLiteral("Escape"));
    EXPECT_TRUE(waitFor([&] { return !newPopup(before).has_value(); })) << "Escape left the menu open";
}

TEST_F(EndToEndKeyboard, CtrlWAndEscCloseTheLibraryWindow)
{
    writeReturningUser();
    launch();
    for (const QString& key : {QStringLiteral("ctrl+w"), QStringLiteral("Escape")}) {
        SCOPED_TRACE(key.toStdString());
        const std::optional<XWindow> library = openLibrary();
        ASSERT_TRUE(library.has_value()) << "Ctrl+L did not open the library window";
        XInput::key(key);
        EXPECT_TRUE(waitFor([this] { return !libraryWindow().has_value(); })) << key.toStdString() << " left it open";
        EXPECT_TRUE(mainWindow().has_value()) << key.toStdString() << " closed the main window";
    }
}

TEST_F(EndToEndKeyboard, CtrlDDoublesTheWindowsAndBack)
{
    writeReturningUser();
    launch();
    for (const QSize size : {QSize(550, 232), QSize(275, 116)}) {
        keyOnMain(QStringLiteral("ctrl+d"));
        EXPECT_TRUE(waitFor([&] { return mainWindow() && mainWindow()->geometry.size() == size; }))
            << "Ctrl+D did not make the main window " << size.width() << " x " << size.height();
        keep(QStringLiteral("ctrl-d-%1").arg(size.width()), display->screenshot());
    }
}

// The playlist's title bar is clicked, as a person brings a window forward; on the bare display
// server, where no window manager gives a clicked window the keyboard, the test gives it as one
// would. Later the keyboard alone comes back to the window from the main window.
TEST_F(EndToEndKeyboard, ThePlaylistsKeysWorkOnceItsWindowIsActive)
{
    writeReturningUser();
    const QStringList music = EndToEndFixtures::writeMusic(user->musicFolder());
    launchWithFirstSkin();
    ASSERT_EQ(runSecond({music[0], music[1], music[2]}), std::optional<int>(0));
    ASSERT_TRUE(waitFor([] { return MprisRemote::title() == EndToEndFixtures::titles()[0]; }));
    const std::optional<XWindow> opened = openSkinned(QStringLiteral("ctrl+3"));
    ASSERT_TRUE(opened.has_value()) << "Ctrl+3 opened no playlist";
    const XWindow playlist = *opened;

    ASSERT_TRUE(clickOn(playlist, QPoint(100, 10)));
    if (!windowManager)
        XInput::focus(playlist.id);
    ASSERT_TRUE(waitForKeyboard(playlist)) << "the clicked playlist window did not get the keyboard";
    settlePlayer();
    // Nothing is selected: Down starts at the top row, the second Down reaches the second track.
    XInput::key(QStringLiteral("Down"));
    XInput::key(QStringLiteral("Down"));
    XInput::key(QStringLiteral("Return"));
    EXPECT_TRUE(waitFor([] { return MprisRemote::title() == EndToEndFixtures::titles()[1]; }))
        << "Down, Down and Return after a click on the title bar did not play the second track: "
        << MprisRemote::title().toStdString();
    keep(QStringLiteral("second-track"), display->screenshot());

    ASSERT_TRUE(mainWindow().has_value());
    ASSERT_TRUE(focusOn(*mainWindow()));
    settlePlayer();
    ASSERT_TRUE(focusOn(playlist));
    settlePlayer();
    XInput::key(QStringLiteral("ctrl+a"));
    XInput::key(QStringLiteral("Delete"));
    EXPECT_TRUE(waitFor([this] { return storedQueueLength() == 0; }))
        << "Ctrl+A and Delete after coming back by the keyboard left " << storedQueueLength().value_or(-1)
        << " tracks";
    keep(QStringLiteral("emptied"), display->screenshot());
}

} // namespace
} // namespace TavlenEndToEnd
