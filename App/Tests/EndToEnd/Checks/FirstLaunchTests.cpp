// The first launch of a new user: where its first windows open beside the player, and the skin
// drawn on screen as the skin engine draws it.
#include "BusyLoops.h"
#include "EndToEndFixtures.h"
#include "EndToEndSession.h"
#include "XInput.h"

#include "SkinKit/Layout/MainWindowLayout.h"
#include "SkinKit/Rendering/ImageDiff.h"
#include "SkinKit/Rendering/MainWindowRenderer.h"
#include "SkinKit/Rendering/MainWindowState.h"
#include "SkinKit/Skin.h"
#include "SkinKit/SkinParser.h"

#include <QFile>

#include <algorithm>
#include <functional>


namespace TavlenEndToEnd {
namespace {

using EndToEndFirstLaunch = EndToEndSession;

// The area of the player's windows that `place` covers.
qint64 firstLaunchCovered(const QRect& place, const QList<QRect>& players)
{
    qint64 covered = 0;
    for (const QRect& player : players) {
        const QRect both = place & player;
        covered += both.isEmpty() ? 0 : qint64(both.width()) * both.height();
    }
    return covered;
}

// The least of the player's windows that a window of `size` covers anywhere on the screen.
qint64 firstLaunchLeastCovered(QSize screen, QSize size, const QList<QRect>& players)
{
    qint64 least = firstLaunchCovered(QRect(QPoint(0, 0), size), players);
    for (int y = 0; y + size.height() <= screen.height(); ++y)
        for (int x = 0; x + size.width() <= screen.width(); ++x)
            least = std::min(least, firstLaunchCovered(QRect(QPoint(x, y), size), players));
    return least;
}

QList<QRect> firstLaunchFrames(const QList<XWindow>& windows)
{
    QList<QRect> frames;
    for (const XWindow& window : windows)
        frames << window.frame;
    return frames;
}

TEST_F(EndToEndFirstLaunch, MainAndWelcomeMapThenEqualizerAndPlaylistOpenBelowMain)
{
    launch();
    std::optional<XWindow> main = mainWindow();
    ASSERT_TRUE(main.has_value());
    EXPECT_EQ(main->geometry.size(), QSize(275, 116));

    ASSERT_TRUE(waitFor([this] { return windowTitled(QStringLiteral("Welcome to Tavlen")).has_value(); }))
        << "the welcome window did not appear";
    const XWindow welcome = *windowTitled(QStringLiteral("Welcome to Tavlen"));
    EXPECT_EQ(welcome.geometry.size(), QSize(520, 560));
    display->requestClose(welcome);
    EXPECT_TRUE(waitFor([this] { return !windowTitled(QStringLiteral("Welcome to Tavlen")).has_value(); }))
        << "the welcome window stayed after its close button";
    EXPECT_EQ(skinnedWindows().size(), 1) << "the equalizer and playlist windows start closed";

    const QList<XWindow> skinned = openAllThree();
    ASSERT_EQ(skinned.size(), 3);
    main = skinned[0];
    const XWindow equalizer = skinned[1];
    const XWindow playlist = skinned[2];
    EXPECT_EQ(equalizer.geometry.size(), QSize(275, 116));
    EXPECT_GE(playlist.geometry.width(), 275);
    EXPECT_GE(playlist.geometry.height(), 116);
    // Frames touch (under a window manager each window may have a border of its own).
    EXPECT_EQ(equalizer.frame.topLeft(), main->frame.bottomLeft() + QPoint(0, 1)) << "equalizer below main";
    EXPECT_EQ(playlist.frame.topLeft(), equalizer.frame.bottomLeft() + QPoint(0, 1))
        << "playlist below the equalizer";
}

// The windows a new user opens first stand clear of the centred main window where the screen has
// room: the welcome window, then Settings (Ctrl+Comma); the library window (Ctrl+L), too wide to
// stand beside it, covers no more of it than a window of its size must.
TEST_F(EndToEndFirstLaunch, TheWelcomeLibraryAndSettingsWindowsOpenClearOfThePlayer)
{
    launch();
    ASSERT_TRUE(waitFor([this] { return windowTitled(QStringLiteral("Welcome to Tavlen")).has_value(); }))
        << "the welcome window did not appear";
    const XWindow welcome = *windowTitled(QStringLiteral("Welcome to Tavlen"));
    const QList<QRect> players = firstLaunchFrames(skinnedWindows());
    ASSERT_FALSE(players.isEmpty());
    EXPECT_EQ(firstLaunchCovered(welcome.frame, players), 0) << "the welcome window covers the player";
    display->requestClose(welcome);
    ASSERT_TRUE(waitFor([this] { return !windowTitled(QStringLiteral("Welcome to Tavlen")).has_value(); }));

    const auto libraryWindow = [this]() -> std::optional<XWindow> {
        for (const XWindow& window : windows())
            if (window.title.startsWith(QStringLiteral("Library")) && !isSettingsWindow(window))
                return window;
        return std::nullopt;
    };
    const auto settingsWindow = [this]() -> std::optional<XWindow> {
        for (const XWindow& window : windows())
            if (isSettingsWindow(window))
                return window;
        return std::nullopt;
    };
    keyOnMain(QStringLiteral("ctrl+l"));
    ASSERT_TRUE(waitFor([&] { return libraryWindow().has_value(); })) << "Ctrl+L opened no library window";
    keyOnMain(QStringLiteral("ctrl+comma"));
    ASSERT_TRUE(waitFor([&] { return settingsWindow().has_value(); })) << "Ctrl+Comma opened no Settings window";
    settledWindows();
    keep(QStringLiteral("opened"), display->screenshot());
    EXPECT_EQ(firstLaunchFrames(skinnedWindows()), players) << "the player's windows moved";

    const XWindow settings = *settingsWindow();
    EXPECT_EQ(firstLaunchCovered(settings.frame, players), 0) << "the Settings window covers the player";
    const XWindow library = *libraryWindow();
    const qint64 forced = firstLaunchLeastCovered(display->screenSize(), library.frame.size(), players);
    EXPECT_LE(firstLaunchCovered(library.frame, players), forced)
        << "the library window covers more of the player than the screen forces";
}

// A 1080p screen at 200 % (960 × 540 points), as a laptop gives: the first windows are larger than
// the screen at their default sizes, yet every window of the player stands inside it, frame
// included, and Return still continues in the welcome window. On a busy machine, where a window
// manager may frame a window only after the player fitted it.
TEST_F(EndToEndFirstLaunch, AtTwiceTheScaleEveryWindowOpensInsideTheScreen)
{
    launchEnvironment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    const BusyLoops busy(BusyLoops::twiceTheCores());
    launch();
    ASSERT_TRUE(waitFor([this] { return windowTitled(QStringLiteral("Welcome to Tavlen")).has_value(); }))
        << "the welcome window did not appear";
    const auto shows = [this](const std::function<bool(const XWindow&)>& which) {
        const QList<XWindow> shown = windows();
        return std::any_of(shown.begin(), shown.end(), which);
    };
    keyOnMain(QStringLiteral("ctrl+l"));
    ASSERT_TRUE(waitFor([&] {
        return shows([](const XWindow& window) {
            return window.title.startsWith(QStringLiteral("Library")) && !isSettingsWindow(window);
        });
    })) << "Ctrl+L opened no library window";
    keyOnMain(QStringLiteral("ctrl+comma"));
    ASSERT_TRUE(waitFor([&] { return shows(&isSettingsWindow); })) << "Ctrl+Comma opened no Settings window";
    const QList<XWindow> shown = settledWindows();
    keep(QStringLiteral("opened"), display->screenshot());

    const QRect screen(QPoint(0, 0), display->screenSize());
    EXPECT_GE(shown.size(), 4) << "the main, welcome, library and Settings windows";
    for (const XWindow& window : shown) {
        if (window.overrideRedirect)
            continue;
        EXPECT_TRUE(screen.contains(window.frame))
            << window.title.toStdString() << " stands at " << window.frame.x() << ", " << window.frame.y()
            << " and ends at " << window.frame.right() << ", " << window.frame.bottom();
    }

    ASSERT_TRUE(focusOn(*windowTitled(QStringLiteral("Welcome to Tavlen"))));
    XInput::key(QStringLiteral("Return"));
    EXPECT_TRUE(waitFor([this] { return !windowTitled(QStringLiteral("Welcome to Tavlen")).has_value(); }))
        << "Return left the welcome window open";
}

TEST_F(EndToEndFirstLaunch, ReturnInTheWelcomeWindowContinuesAndRecordsTheFirstRun)
{
    launch();
    ASSERT_TRUE(waitFor([this] { return windowTitled(QStringLiteral("Welcome to Tavlen")).has_value(); }))
        << "the welcome window did not appear";
    // The focus lands on the window's first control, a button other than "Continue".
    ASSERT_TRUE(focusOn(*windowTitled(QStringLiteral("Welcome to Tavlen"))));
    XInput::key(QStringLiteral("Return"));
    EXPECT_TRUE(waitFor([this] { return !windowTitled(QStringLiteral("Welcome to Tavlen")).has_value(); }))
        << "Return left the welcome window open";
    EXPECT_TRUE(waitFor([this] {
        QFile defaults(user->configFolder() + QStringLiteral("/defaults.json"));
        return defaults.open(QIODevice::ReadOnly) && defaults.readAll().contains("\"firstRunVersion\"");
    })) << "closing by Return did not record the first run";
}

TEST_F(EndToEndFirstLaunch, EscAndCtrlWCloseTheWelcomeWindowAsItsCloseButtonDoes)
{
    for (const QString& key : {QStringLiteral("Escape"), QStringLiteral("ctrl+w")}) {
        SCOPED_TRACE(key.toStdString());
        // A first run each time: the player gone, and what it stored with it.
        if (player) {
            ASSERT_EQ(quitWithShortcut(), std::optional<int>(0));
        }
        QFile::remove(user->configFolder() + QStringLiteral("/defaults.json"));
        launch();
        ASSERT_TRUE(waitFor([this] { return windowTitled(QStringLiteral("Welcome to Tavlen")).has_value(); }))
            << "the welcome window did not appear";
        ASSERT_TRUE(focusOn(*windowTitled(QStringLiteral("Welcome to Tavlen"))));
        XInput::key(key);
        EXPECT_TRUE(waitFor([this] { return !windowTitled(QStringLiteral("Welcome to Tavlen")).has_value(); }))
            << key.toStdString() << " left the welcome window open";
        EXPECT_TRUE(mainWindow().has_value()) << key.toStdString() << " closed the main window";
        EXPECT_TRUE(waitFor([this] {
            QFile defaults(user->configFolder() + QStringLiteral("/defaults.json"));
            return defaults.open(QIODevice::ReadOnly) && defaults.readAll().contains("\"firstRunVersion\"");
        })) << "closing by " << key.toStdString() << " did not record the first run";
    }
}

TEST_F(EndToEndFirstLaunch, TheWelcomeWindowsSkinDialogTakesTheKeyboardAndHoldsContinue)
{
    writeFirstSkin();  // a skin in the skins folder: the welcome view stays on its own
    const QString typed = EndToEndFixtures::firstSkin().writeWsz(user->filesFolder(), QStringLiteral("typed.wsz"));
    launch();
    ASSERT_TRUE(waitFor([this] { return windowTitled(QStringLiteral("Welcome to Tavlen")).has_value(); }))
        << "the welcome window did not appear";
    const XWindow welcome = *windowTitled(QStringLiteral("Welcome to Tavlen"));
    const auto dialog = [this] { return windowTitled(QStringLiteral("Choose a skin")); };
    const auto dialogShown = [&] { return dialog().has_value(); };
    const auto readDefaults = [this] {
        QFile defaults(user->configFolder() + QStringLiteral("/defaults.json"));
        return defaults.open(QIODevice::ReadOnly) ? defaults.readAll() : QByteArray();
    };

    // "Open Skin…", the skins group's third button, and "Continue" at the bottom right, where the
    // welcome view lays them.
    ASSERT_TRUE(clickOn(welcome, QPoint(351, 88)));
    ASSERT_TRUE(waitFor(dialogShown)) << "no skin dialog after \"Open Skin…\"";
    ASSERT_TRUE(settled(*dialog()));
    keep(QStringLiteral("dialog-shown"), display->screenshot());
    ASSERT_TRUE(clickOn(welcome, QPoint(458, 527)));
    settlePlayer();
    keep(QStringLiteral("after-continue"), display->screenshot());
    EXPECT_TRUE(windowTitled(QStringLiteral("Welcome to Tavlen")).has_value())
        << "Continue closed the welcome window under its dialog";
    EXPECT_TRUE(dialogShown()) << "Continue closed the skin dialog";

    // Typed as a person types, into whatever has the keyboard: nobody hands it to the dialog,
    // which takes it by itself.
    ASSERT_TRUE(waitForKeyboard(*dialog())) << "the skin dialog did not take the keyboard";
    XInput::key(QStringLiteral("ctrl+a"));
    XInput::key(QStringLiteral("BackSpace"));
    XInput::type(typed);
    // The first Return may only take the completer's choice: once the player has handled it, a
    // dialog still open takes a second.
    XInput::key(QStringLiteral("Return"));
    settlePlayer();
    if (dialogShown())
        XInput::key(QStringLiteral("Return"));
    keep(QStringLiteral("after-return"), display->screenshot());
    EXPECT_TRUE(waitFor([&] { return !dialogShown(); })) << "the skin dialog did not take the typed path";
    EXPECT_TRUE(waitFor([&] { return readDefaults().contains(typed.toUtf8()); }))
        << "the typed skin was not loaded";
    settlePlayer();
    EXPECT_TRUE(windowTitled(QStringLiteral("Welcome to Tavlen")).has_value())
        << "the keys went to the welcome window, which continued";
    EXPECT_FALSE(readDefaults().contains("\"firstRunVersion\"")) << "the first run was recorded";
}

TEST_F(EndToEndFirstLaunch, SkinWithRegionIsDrawnAsTheRendererDrawsItAndShapesTheWindow)
{
    const QString path = EndToEndFixtures::firstSkin().writeWsz(user->skinsFolder(), QStringLiteral("first.wsz"));
    launch({path});
    const SkinKit::Skin skin = SkinKit::SkinParser::parse(path, SkinKit::SkinArchive::Limits::defaults());
    const QList<QRect> ignoring{
        SkinKit::MainWindowLayout::timeHitArea.toRect(), SkinKit::MainWindowLayout::visualizer.toRect(),
        // The play-state lamps beside the clock change with the engine's work lamp.
        QRect(SkinKit::MainWindowLayout::workIndicator.toRect().topLeft(), QSize(15, 9))};
    QImage shown;
    QImage expected;
    SkinKit::ImageDiff::Result best;
    const bool same = waitFor([&] {
        const std::optional<XWindow> main = mainWindow();
        if (!main || main->geometry.size() != QSize(275, 116))
            return false;
        shown = shot(*main);
        if (shown.isNull())
            return false;
        // The focus is the desktop's to give: the image of either focus state will do.
        std::optional<SkinKit::ImageDiff::Result> closest;
        for (const bool focused : {true, false}) {
            SkinKit::MainWindowState state = SkinKit::MainWindowState::idle();
            state.focused = focused;
            state.volume = 1.0f; // a new user's volume
            const QImage rendered = SkinKit::MainWindowRenderer::render(skin, state, 1, true);
            const SkinKit::ImageDiff::Result result = SkinKit::ImageDiff::compare(rendered, shown, 0, ignoring);
            if (!closest || result.differingOutsideIgnored < closest->differingOutsideIgnored) {
                closest = result;
                expected = rendered;
            }
        }
        best = *closest;
        return best.differingOutsideIgnored == 0 && best.compared > 275 * 116 / 2;
    });
    keep(QStringLiteral("shown"), shown);
    keep(QStringLiteral("expected"), expected);
    if (!expected.isNull())
        keep(QStringLiteral("diff"), SkinKit::ImageDiff::diffImage(expected, shown));
    EXPECT_TRUE(same) << best.differingOutsideIgnored << " of " << best.compared
                      << " pixels differ from the renderer's image";
    EXPECT_GT(best.compared, 275 * 116 / 2);

    // The region cuts the top-left corner off: the screen there is not the skin's.
    const QPoint corner = EndToEndFixtures::cutCorner();
    const QRgb background = EndToEndFixtures::firstSkin().expectedColor(QStringLiteral("MAIN"), corner);
    EXPECT_NE(shown.pixel(corner) & 0xffffff, background & 0xffffff)
        << "the pixel outside the skin's region belongs to the window";
}

} // namespace
} // namespace TavlenEndToEnd
