// The launch sequence, the open flags, reopen and quit of the app delegate over the fixture's
// model, offscreen.
#include "ShellRig.h"

#include "SkinsWindow/SkinBrowserWindowView.h"
#include "Shell/AppMenus.h"
#include "Shell/QuitController.h"
#include "Shell/Welcome/WelcomeWindowController.h"
#include "Window/SkinWindow.h"
#include "Window/SkinWindowController.h"
#include "Window/WindowDockingCoordinator.h"
#include "Shell/WindowRegistry.h"

#include "Visualizer/VisualizerModel.h"
#include "TavlenTestSupport/ManualFrameTicker.h"
#include "TavlenTestSupport/ScriptedVisualizerSource.h"

#include "SkinKit/Layout/MainShadeLayout.h"
#include "SkinKit/Layout/MainWindowLayout.h"
#include "SkinKit/SkinParser.h"
#include "SkinKitTestSupport/SkinFactory.h"
#include "Support/InMemoryDefaults.h"
#include "Support/JsonFileDefaults.h"
#include "Support/ManualClock.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using LibraryBrowser::FirstRunDecision;
using ShellTesting::ShellRig;
using WindowDocking::WindowKind;

// Runs the launch once per flag combination; a stored firstRunVersion of 1 keeps the first-run
// steps out of the way.
TEST(ShellAppDelegate, LaunchRegistersTheThreeWindowsShowsMainAndFollowsTheFlags)
{
    for (const auto& [eq, playlist] : {std::pair{false, false}, {false, true}, {true, true}}) {
        SCOPED_TRACE(QStringLiteral("eq %1 playlist %2").arg(eq).arg(playlist).toStdString());
        ShellRig rig({{"eqWindowOpen", eq}, {"playlistWindowOpen", playlist}, {"firstRunVersion", qint64(1)}});
        rig.launch();
        Tavlen::AppDelegate& d = *rig.delegate;
        // Each controller is registered with the docking coordinator under its own window kind.
        EXPECT_EQ(d.docking().controller(WindowKind::main), &d.player());
        EXPECT_EQ(d.docking().controller(WindowKind::equalizer), &d.equalizer());
        EXPECT_EQ(d.docking().controller(WindowKind::playlist), &d.playlist());
        EXPECT_TRUE(d.player().window().isVisible());
        EXPECT_EQ(d.equalizer().window().isVisible(), eq);
        EXPECT_EQ(d.playlist().window().isVisible(), playlist);
        if (playlist) {
            // The playlist docks under the lowest open window above it. Its top is that window's
            // bottom plus one because QRect::bottom() is top + height - 1.
            const QWidget& above = eq ? static_cast<QWidget&>(d.equalizer().window())
                                      : static_cast<QWidget&>(d.player().window());
            EXPECT_EQ(d.playlist().window().frameGeometry().top(), above.frameGeometry().bottom() + 1)
                << "the playlist shows below " << (eq ? "the equalizer" : "main");
        }
        // Skinned windows carry the application's shortcuts and menus.
        EXPECT_TRUE(d.player().window().actions().contains(d.menus().action(QStringLiteral("Equalizer"))));
    }
}

TEST(ShellAppDelegate, TheEqualizerFlagShowsAndHidesTheWindowAfterTheChangeNotInsideIt)
{
    ShellRig rig({{"eqWindowOpen", true}, {"firstRunVersion", qint64(1)}});
    rig.launch();
    Tavlen::AppDelegate& d = *rig.delegate;
    ASSERT_TRUE(d.equalizer().window().isVisible());

    // The action flips the model's flag at once, but the window only hides on a later turn of the
    // event loop, so it is still visible before the settle.
    d.menus().action(QStringLiteral("Equalizer"))->trigger();
    EXPECT_FALSE(rig.model().windowState().isEQWindowOpen());
    EXPECT_TRUE(d.equalizer().window().isVisible()) << "the window follows on a later turn";
    ShellRig::settle();
    EXPECT_FALSE(d.equalizer().window().isVisible());
    // The change is also persisted to the defaults.
    EXPECT_EQ(rig.model().defaults().value(QStringLiteral("eqWindowOpen")), QVariant(false));

    d.menus().action(QStringLiteral("Equalizer"))->trigger();
    ShellRig::settle();
    ASSERT_TRUE(d.equalizer().window().isVisible());
    // Shown again, the equalizer docks directly under the main window.
    EXPECT_EQ(d.equalizer().window().frameGeometry().top(), d.player().window().frameGeometry().bottom() + 1);

    // The equalizer's own close leaves the flag false.
    d.equalizer().window().close();
    ShellRig::settle();
    EXPECT_FALSE(rig.model().windowState().isEQWindowOpen());
    EXPECT_FALSE(d.equalizer().window().isVisible());
}

// Windows shown before launch: the deferred step closes the ones named library-restored and skins,
// and keeps an unnamed window and the settings window.
TEST(ShellAppDelegate, TheDeferredStepClosesLibraryAndSkinsWindowsAndKeepsTheOthers)
{
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    QWidget library;
    library.setObjectName(QStringLiteral("library-restored"));
    QWidget skins;
    skins.setObjectName(QStringLiteral("skins"));
    QWidget unnamed;
    for (QWidget* window : {&library, &skins, &unnamed})
        window->show();
    QWidget* settings = rig.delegate->registry().openSettings();
    rig.launch();
    EXPECT_FALSE(library.isVisible());
    EXPECT_FALSE(skins.isVisible());
    EXPECT_TRUE(unnamed.isVisible());
    EXPECT_TRUE(settings->isVisible());
    EXPECT_TRUE(rig.delegate->player().window().isVisible());
}

TEST(ShellAppDelegate, TheFirstRunDecisionIsTakenFromTheStoredFacts)
{
    // storedAfter is the firstRunVersion found after launch, with nullopt meaning none is stored;
    // welcome is whether the welcome window ends up visible.
    struct FirstRunCase {
        const char* id;
        QVariantMap stored;
        FirstRunDecision decision;
        std::optional<qint64> storedAfter;
        bool welcome;
        bool museum = false;             // the welcome window opened the Skins window on its museum
        bool defaultFolderFails = false; // a file stands where the default skins folder goes
    };
    // Empty defaults lead to the welcome flow, which opens the museum only when the default folder
    // could be made. A version of 0 with a last skin, or a music folder alone, is marked completed
    // as 1. Versions of 1 or more are skipped and kept as they are.
    const FirstRunCase cases[] = {
        {"empty defaults: the new default folder holds no skin", {}, FirstRunDecision::welcome, std::nullopt, true,
         true},
        {"empty defaults, the default folder cannot be made", {}, FirstRunDecision::welcome, std::nullopt, true, false,
         true},
        {"version 0 with a last skin", {{"firstRunVersion", qint64(0)}, {"lastSkinPath", "/s.wsz"}},
         FirstRunDecision::markCompleted, 1, false},
        {"no version with a music folder", {{"LibraryFolderPath", "/music"}}, FirstRunDecision::markCompleted, 1, false},
        {"version 1", {{"firstRunVersion", qint64(1)}}, FirstRunDecision::skip, 1, false},
        {"version 2", {{"firstRunVersion", qint64(2)}}, FirstRunDecision::skip, 2, false},
    };
    for (const FirstRunCase& c : cases) {
        SCOPED_TRACE(c.id);
        ShellRig rig(c.stored);
        // A plain file at the default folder's path makes creating the folder fail.
        if (c.defaultFolderFails) {
            QDir().mkpath(rig.home() + QStringLiteral("/Tavlen"));
            QFile occupying(rig.home() + QStringLiteral("/Tavlen/Skins"));
            ASSERT_TRUE(occupying.open(QIODevice::WriteOnly));
        }
        rig.launch();
        EXPECT_EQ(rig.delegate->firstRunDecision(), c.decision) << "decided before the default folder is made";
        // A folder is set exactly when the default folder could be made.
        EXPECT_EQ(rig.skinLibrary->folderPath().has_value(), !c.defaultFolderFails);
        const auto stored = rig.model().defaults().integerValue(QStringLiteral("firstRunVersion"));
        // Turns the lookup into an optional so the absent case compares with nullopt.
        EXPECT_EQ(stored.isFound() ? std::optional<qint64>(stored.valueOr(0)) : std::nullopt, c.storedAfter);
        QWidget* welcome = rig.delegate->welcome().window();
        EXPECT_EQ(welcome && welcome->isVisible(), c.welcome);
        // The Skins window, open on its museum, has taken the pending source.
        QWidget* skins = rig.delegate->registry().window(QStringLiteral("skins"));
        // The Skins window is visible, and shows the museum source, only in the case that expects
        // the museum; the pending source is emptied in every case.
        EXPECT_EQ(skins && skins->isVisible(), c.museum);
        auto* skinsView = skins ? skins->findChild<Tavlen::SkinBrowserWindowView*>() : nullptr;
        EXPECT_EQ(skinsView && skinsView->source() == Tavlen::SkinsSource::museum, c.museum);
        EXPECT_FALSE(rig.model().pendingSkinsSource());
    }
}

TEST(ShellAppDelegate, ReopenAndHandedOverFilesBringTheWindowsBack)
{
    ShellRig rig({{"playlistWindowOpen", true}, {"firstRunVersion", qint64(1)}});
    rig.launch();
    Tavlen::AppDelegate& d = *rig.delegate;
    d.player().window().hide();
    d.playlist().window().hide();
    // Reopen shows main and, because its flag is stored true, the playlist; the equalizer, with no
    // flag, stays hidden.
    d.reopen();
    EXPECT_TRUE(d.player().window().isVisible());
    EXPECT_FALSE(d.equalizer().window().isVisible());
    EXPECT_TRUE(d.playlist().window().isVisible());

    d.player().window().hide();
    // Opening an empty list of files still brings the main window back.
    d.open({});
    EXPECT_TRUE(d.player().window().isVisible());
}

TEST(ShellAppDelegate, TheMainWindowAndItsShadeStripShowThePlayerModelsVisualizer)
{
    ShellRig rig({{"firstRunVersion", qint64(1)}});
    Tavlen::VisualizerModel& visualizer = *rig.fixture.visualizer;
    // A parsed skin is set before launch so the windows lay out with the layout constants the
    // clicks use.
    rig.model().setSkin(SkinKit::SkinParser::parse(SkinKitTestSupport::SkinFactory().archive()));
    rig.launch();
    ASSERT_EQ(&rig.model().visualizer(), &visualizer);

    // A click in the middle of the visualizer's area, in the main window and then in its shade
    // strip, cycles the mode.
    const auto clickAt = [&](QPointF skinPoint) {
        QWindow* window = rig.delegate->player().window().windowHandle();
        ASSERT_NE(window, nullptr);
        // Skin coordinates are scaled to window pixels; at a scale of 2, a skin point of (10, 5)
        // becomes (20, 10).
        const QPoint point = (skinPoint * rig.model().windowState().scale()).toPoint();
        QTest::mouseClick(window, Qt::LeftButton, {}, point);
        ShellRig::settle();
    };
    clickAt(SkinKit::MainWindowLayout::visualizer.center());
    // The first click moves the mode to oscilloscope, which is persisted as 1; the second click,
    // in the shade strip, moves it on to off.
    EXPECT_EQ(visualizer.mode(), Tavlen::VisualizerModel::Mode::oscilloscope);
    EXPECT_EQ(rig.model().defaults().integerValue(QStringLiteral("visualizerMode")).value(), std::optional<qint64>(1));

    rig.model().windowState().toggleShade(WindowDocking::WindowKind::main);
    ShellRig::settle();
    // The point is taken a little inside the shade strip's visualizer frame rather than at its
    // corner.
    clickAt(SkinKit::MainShadeLayout::visualizerFrame.topLeft() + QPointF(10, 2));
    EXPECT_EQ(visualizer.mode(), Tavlen::VisualizerModel::Mode::off);
}

// The ways a user ends the player; each goes through the quit controller.
enum class ShellQuitWay { menu, closingTheMainWindow, signal };

void shellQuit(ShellRig& rig, ShellQuitWay way)
{
    switch (way) {
    case ShellQuitWay::menu:
        rig.delegate->menus().action(QStringLiteral("Quit Tavlen"))->trigger();
        break;
    case ShellQuitWay::closingTheMainWindow:
        // The main window's close button, or the desktop's close request.
        rig.delegate->player().window().close();
        break;
    case ShellQuitWay::signal:
        // Signals are watched before SIGTERM is raised. The handling runs asynchronously, so the
        // test waits until the termination has been counted.
        rig.delegate->quitController().watchSignals();
        std::raise(SIGTERM);
        TavlenTestSupport::PlayerModelFixture::waitUntil([&] { return rig.terminations == 1; });
        break;
    }
}

TEST(ShellAppDelegate, QuitSavesTheLayoutBeforeTheLoopEndsAndClosingTheOtherWindowsQuitsNothing)
{
    for (const ShellQuitWay way : {ShellQuitWay::menu, ShellQuitWay::closingTheMainWindow}) {
        SCOPED_TRACE(way == ShellQuitWay::menu ? "Quit Tavlen" : "closing the main window");
        ShellRig rig({{"eqWindowOpen", true}, {"playlistWindowOpen", true}, {"firstRunVersion", qint64(1)}});
        rig.launch();
        Tavlen::AppDelegate& d = *rig.delegate;
        d.registry().openSettings();
        // Closes every top-level window except main, settings and the docked windows among them;
        // none of these closes may quit.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window != &d.player().window())
                window->close();
        }
        ShellRig::settle();
        EXPECT_EQ(rig.terminations, 0);
        EXPECT_TRUE(d.player().window().isVisible());

        // Removing the layout first makes the next change to that key the save done at quit.
        rig.model().defaults().remove(QStringLiteral("windowLayout"));
        // Stays -1 if the layout is never saved; otherwise it records how many terminations had
        // happened at the first save, so 0 means the save came before terminate.
        int savedBeforeTerminate = -1;
        QObject::connect(&rig.model().defaults(), &Support::Defaults::changed, [&](const QString& key) {
            if (key == QStringLiteral("windowLayout") && savedBeforeTerminate < 0)
                savedBeforeTerminate = rig.terminations;
        });
        shellQuit(rig, way);
        EXPECT_EQ(rig.terminations, 1);
        EXPECT_EQ(savedBeforeTerminate, 0) << "the layout is saved before the terminate action";
        EXPECT_TRUE(d.quitController().hasTerminated());
    }
}

TEST(ShellAppDelegate, EveryWayOfQuittingWritesTheWaitingSettingsBeforeTheLoopEnds)
{
    for (const ShellQuitWay way : {ShellQuitWay::menu, ShellQuitWay::closingTheMainWindow, ShellQuitWay::signal}) {
        SCOPED_TRACE(int(way));
        TestSupport::TemporaryFolder folder;
        const QString path = folder.filePath(QStringLiteral("defaults.json"));
        // The store's clock never moves: only the quit can write the file.
        Support::ManualClock storeClock;
        Support::JsonFileDefaults store(path, storeClock);
        store.set(QStringLiteral("firstRunVersion"), 1);
        store.set(QStringLiteral("eqWindowOpen"), true);
        ShellRig rig({}, &store);
        rig.launch();
        // Set after launch, so this value is still only in memory when the file is checked for.
        store.set(QStringLiteral("volume"), 0.25);
        ASSERT_FALSE(QFile::exists(path));

        shellQuit(rig, way);
        ASSERT_EQ(rig.terminations, 1);
        // A fresh store reads the file back, so the checks see only what the quit actually wrote.
        const Support::JsonFileDefaults written(path);
        EXPECT_EQ(written.doubleValue(QStringLiteral("volume")).value(), 0.25);
        EXPECT_EQ(written.integerValue(QStringLiteral("firstRunVersion")).value(), 1);
        EXPECT_TRUE(written.contains(QStringLiteral("windowLayout"))) << "the layout saved at quit";
        // The quit hides the windows without clearing their open flags.
        EXPECT_EQ(written.boolValue(QStringLiteral("eqWindowOpen")).value(), true)
            << "the open windows stay open for the next launch";
    }
}
