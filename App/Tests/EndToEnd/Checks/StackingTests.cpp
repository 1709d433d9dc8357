// The player's windows in the display server's stack, as a person sees them: a pop-up menu, a
// dialog or a window opened from a skinned window stands in front of the skinned windows (the
// group does not come forward again after the click that opened it), and at a first launch the
// welcome window is in front and clear of the main window. The order is read from the display
// server after the player has settled, so a late raise of the group would show. Apart from the
// first-launch case the user is a returning one, so no welcome window maps late and passes for the
// window a check opened.
#include "EndToEndFixtures.h"
#include "EndToEndSession.h"
#include "XInput.h"

#include "SkinKit/Layout/EQLayout.h"
#include "SkinKit/Layout/PlaylistLayout.h"

#include <QSet>

namespace TavlenEndToEnd {
namespace {

using SkinKit::PlaylistLayout;

class EndToEndStacking : public EndToEndSession {
protected:
    // A window of the player that was not there before: a pop-up menu when `popup`, else an
    // ordinary window (a dialog, the Skins window).
    std::optional<XWindow> newWindow(const QList<XWindow>& before, bool popup) const
    {
        QSet<std::uint32_t> known;
        for (const XWindow& window : before)
            known.insert(window.id);
        for (const XWindow& window : windows()) {
            if (!known.contains(window.id) && window.overrideRedirect == popup)
                return window;
        }
        return std::nullopt;
    }

    // Whether the window stands in front of every skinned window; fails the test with the order
    // when not.
    void expectInFrontOfSkinned(const XWindow& window, const char* what)
    {
        settlePlayer();
        const QList<XWindow> stack = windows();
        QSet<std::uint32_t> skinned;
        for (const XWindow& each : skinnedWindows())
            skinned.insert(each.id);
        qsizetype at = -1;
        QStringList order;
        for (qsizetype i = 0; i < stack.size(); ++i) {
            if (stack[i].id == window.id)
                at = i;
            order << (stack[i].id == window.id       ? QStringLiteral("[%1]").arg(QLatin1String(what))
                      : skinned.contains(stack[i].id) ? QStringLiteral("skinned")
                                                      : stack[i].title);
        }
        ASSERT_GE(at, 0) << what << " is not on screen";
        for (qsizetype i = at + 1; i < stack.size(); ++i)
            EXPECT_FALSE(skinned.contains(stack[i].id))
                << what << " stands behind a skinned window; bottom to top: "
                << order.join(QStringLiteral(", ")).toStdString();
        keep(QStringLiteral("screen"), display->screenshot());
    }
};

TEST_F(EndToEndStacking, TheEqualizerPresetsMenuOpensInFrontOfTheEqualizer)
{
    writeReturningUser();
    launchWithFirstSkin();
    const std::optional<XWindow> equalizer = openSkinned(QStringLiteral("ctrl+2"));
    ASSERT_TRUE(equalizer.has_value()) << "Ctrl+2 opened no equalizer";
    const QList<XWindow> before = windows();
    ASSERT_TRUE(clickOn(*equalizer, SkinKit::EQLayout::presetsButton.center().toPoint()));
    std::optional<XWindow> menu;
    ASSERT_TRUE(waitFor([&] { return (menu = newWindow(before, true)).has_value(); }))
        << "PRESETS opened no menu";
    expectInFrontOfSkinned(*menu, "the presets menu");
    XInput::key(QStringLiteral("Escape"));
}

TEST_F(EndToEndStacking, ThePlaylistAddFolderDialogOpensInFrontOfThePlayerWindows)
{
    writeReturningUser();
    launchWithFirstSkin();
    const QList<XWindow> skinned = openAllThree();
    ASSERT_EQ(skinned.size(), 3);
    const XWindow playlist = skinned[2];
    const PlaylistLayout layout(PlaylistLayout::stepsForPixelSize(playlist.geometry.size()));
    QRectF addFolder;
    for (const PlaylistLayout::MenuEntry& entry : layout.menuEntries(PlaylistLayout::Menu::add))
        if (entry.sprite == QLatin1String("PLAYLIST_ADD_DIR"))
            addFolder = entry.rect;
    ASSERT_FALSE(addFolder.isEmpty());
    // The menu opens inside the playlist window: its entry is clicked once it is drawn there.
    const QImage closed = shot(playlist).copy(addFolder.toRect());
    ASSERT_TRUE(clickOn(playlist, layout.menuButton(PlaylistLayout::Menu::add).center().toPoint()));
    ASSERT_TRUE(waitFor([&] { return shot(playlist).copy(addFolder.toRect()) != closed; }))
        << "+ADD opened no menu";
    const QList<XWindow> before = windows();
    ASSERT_TRUE(clickOn(playlist, addFolder.center().toPoint()));
    std::optional<XWindow> dialog;
    ASSERT_TRUE(waitFor([&] { return (dialog = newWindow(before, false)).has_value(); }))
        << "+DIR opened no dialog";
    EXPECT_TRUE(dialog->title.startsWith(QStringLiteral("Choose folders to add"))) << dialog->title.toStdString();
    expectInFrontOfSkinned(*dialog, "the folder dialog");
    display->requestClose(*dialog);
}

// The skin menu by keyboard from the right click: the entries above "Skins" are About, Check for
// Updates (disabled while no update feed is set), Play File, Add to Playlist, Equalizer and
// Playlist Editor; "Skin Library…" closes the Skins submenu.
TEST_F(EndToEndStacking, SkinLibraryFromTheSkinMenuOpensTheSkinsWindowInFront)
{
    writeReturningUser();
    launchWithFirstSkin();
    ASSERT_TRUE(focusOn(*mainWindow()));
    const QList<XWindow> before = windows();
    ASSERT_TRUE(rightClickOn(*mainWindow(), QPoint(140, 60)));
    std::optional<XWindow> menu;
    ASSERT_TRUE(waitFor([&] { return (menu = newWindow(before, true)).has_value(); }))
        << "the right click opened no menu";
    ASSERT_TRUE(settled(*menu));
    for (int i = 0; i < 6; ++i)
        XInput::key(QStringLiteral("Down"));
    XInput::key(QStringLiteral("Right"));
    XInput::key(QStringLiteral("Up"));
    XInput::key(QStringLiteral("Return"));
    std::optional<XWindow> skins;
    ASSERT_TRUE(waitFor([&] { return (skins = newWindow(before, false)).has_value(); }))
        << "Skin Library… opened no window";
    EXPECT_TRUE(skins->title.startsWith(QStringLiteral("Skins"))) << skins->title.toStdString();
    expectInFrontOfSkinned(*skins, "the Skins window");
}

TEST_F(EndToEndStacking, WindowsOpenedByShortcutStandInFrontOfThePlayerWindows)
{
    writeReturningUser();
    launchWithFirstSkin();
    openAllThree();
    // The Settings window is titled after its tab: each is told by being new.
    for (const auto& [keys, title] : {std::pair{"ctrl+l", "Library"}, {"ctrl+comma", "Settings"}}) {
        SCOPED_TRACE(title);
        const QList<XWindow> before = windows();
        keyOnMain(QLatin1String(keys));
        std::optional<XWindow> opened;
        ASSERT_TRUE(waitFor([&] { return (opened = newWindow(before, false)).has_value(); }))
            << keys << " opened no " << title << " window";
        expectInFrontOfSkinned(*opened, title);
    }
}

TEST_F(EndToEndStacking, AtAFirstLaunchTheWelcomeWindowIsInFrontAndClearOfTheMainWindow)
{
    launch();
    std::optional<XWindow> welcome;
    ASSERT_TRUE(waitFor([&] { return (welcome = windowTitled(QStringLiteral("Welcome to Tavlen"))).has_value(); }))
        << "the welcome window did not appear";
    expectInFrontOfSkinned(*welcome, "the welcome window");
    const std::optional<XWindow> main = mainWindow();
    ASSERT_TRUE(main.has_value());
    EXPECT_FALSE(welcome->frame.intersects(main->frame))
        << "the main window covers part of the welcome window";
}

// A main sheet shorter than the window leaves rows that the window does not show: the desktop
// shows there, as beside the window, never the toolkit's window colour.
TEST_F(EndToEndStacking, AShortMainSheetLeavesItsUncoveredRowsToTheDesktop)
{
    const QString path =
        EndToEndFixtures::shortSkin().writeWsz(user->skinsFolder(), QStringLiteral("short.wsz"));
    launch({path});
    // Right of the seek bar and below the toggles: the sheet's own background.
    ASSERT_TRUE(waitForSkinDrawn(EndToEndFixtures::shortSkin(), QPoint(270, 80))) << "the short skin was not drawn";
    const XWindow main = *mainWindow();
    const QRgb desktop = display->screenshot(QRect(0, 0, 1, 1)).pixel(0, 0) & 0xffffff;
    const QImage shown = shot(main);
    keep(QStringLiteral("shown"), shown);
    for (const QPoint& pixel : EndToEndFixtures::uncoveredByShortSkin()) {
        const QRgb colour = shown.pixel(pixel) & 0xffffff;
        EXPECT_NE(colour, 0xefefefu) << "the toolkit's window colour at " << pixel.x() << "," << pixel.y();
        EXPECT_EQ(colour, desktop) << "not the desktop at " << pixel.x() << "," << pixel.y();
    }
}

} // namespace
} // namespace TavlenEndToEnd
