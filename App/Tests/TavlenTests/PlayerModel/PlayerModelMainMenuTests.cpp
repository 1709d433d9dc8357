// The skinned main menu and the hotkeys: the menu's state, every command and hotkey, the seek and
// volume steps.
#include "Controllers/OutputsController.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "Controllers/SkinBrowsers.h"

#include "TavlenTestSupport/FakeUpdatePrompts.h"

#include "AudioCore/Player/Player.h"
#include "NetworkTestSupport/EventLoop.h"
#include "NetworkTestSupport/FakeHTTPResponder.h"
#include "Updates/SoftwareUpdater.h"

#include <gtest/gtest.h>

using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputDevice;
using SkinKit::MainMenuCommand;
using SkinKit::WinampHotkey;
using TavlenTestSupport::PlayerModelFixture;

namespace {

// Starts from an idle snapshot for the kitchen output at the fixture's wall time, then overrides
// state, title, duration and elapsed. The seek test uses this to place where each seek step starts
// from.
NowPlaying mainMenuNowPlaying(PlayerModelFixture& f, NowPlaying::State state, double duration, double elapsed)
{
    NowPlaying value = NowPlaying::idle(OutputDevice::ID(QStringLiteral("kitchen")), f.wallNow());
    value.state = state;
    value.title = QStringLiteral("Song");
    value.duration = duration;
    value.elapsed = elapsed;
    return value;
}

// What a fixture shows after one action: the transports sent, the panels asked for, the
// workspace requests and the skin browser's steps, then the flags.
QStringList mainMenuObserved(PlayerModelFixture& f)
{
    // Queued work runs first, so transports and panel requests caused by the action are in the
    // lists read below.
    TestSupport::runPending();
    // Commands for this Mac go to the folder backend, which is why expected rows read "this-mac
    // …".
    QStringList seen = PlayerModelFixture::transports(*f.folder);
    for (const Tavlen::PanelRequest& request : f.panels->openRequests)
        seen << QStringLiteral("panel ") + request.message + QStringLiteral(" / ") + request.prompt;
    seen += f.workspace->requests;
    seen += f.skinSteps();
    // A flag is added only while it is on. A fresh fixture therefore contributes nothing, and each
    // expected list names just what one action changed. For example, timeElapsed expects an empty
    // list because elapsed mode has no flag.
    const auto flag = [&](const char* name, bool on) {
        if (on)
            seen << QString::fromLatin1(name);
    };
    flag("eqOpen", f.model->windowState().isEQWindowOpen());
    flag("playlistOpen", f.model->windowState().isPlaylistWindowOpen());
    flag("remaining", f.model->timeMode() == SkinKit::TimeMode::remaining);
    flag("onTop", f.model->windowState().isAlwaysOnTop());
    flag("doubleSize", f.model->windowState().isDoubleSize());
    flag("mainShaded", f.model->windowState().isShaded(WindowDocking::WindowKind::main));
    flag("eqShaded", f.model->windowState().isShaded(WindowDocking::WindowKind::equalizer));
    flag("playlistShaded", f.model->windowState().isShaded(WindowDocking::WindowKind::playlist));
    return seen;
}

// One row of the table: a command and the exact ordered list mainMenuObserved must return after
// running it on a fresh fixture.
struct MainMenuCommandCase {
    MainMenuCommand command;
    QStringList expected;
};

struct MainMenuHotkeyCase {
    WinampHotkey hotkey;
    QStringList expected;
};

} // namespace

// Repeat and shuffle come from the local player. The menu shows them only while the feed is local
// and this Mac is the selected output: switching the feed to musicAssistant clears both, and so
// does returning to local but selecting kitchen.
TEST(PlayerModelMainMenuTest, RepeatAndShuffleAreCheckedOnlyWhileThisMacPlaysItsOwnQueue)
{
    PlayerModelFixture f;
    f.player->setRepeatMode(AudioCore::RepeatMode::all);
    f.player->setShuffled(true);
    // One skin record plus indexDidChange makes the skin browser navigable. The wait is needed
    // because that state settles only after pending work runs.
    f.skinReader->setRecords({SkinBrowserTestSupport::FakeSkinIndexReading::record(1, QStringLiteral("A"))});
    f.skinBrowsers->skinBrowser().indexDidChange();
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] {
        TestSupport::runPending();
        return f.skinBrowsers->skinBrowser().canNavigate();
    }));
    f.model->windowState().setEQWindowOpen(true);
    f.model->windowState().toggleDoubleSize();
    f.model->setTimeMode(SkinKit::TimeMode::remaining);

    // A default-constructed state with only the fields the steps above set. Equality therefore
    // also proves that every other field stays at its default.
    SkinKit::MainMenuState expected;
    expected.timeMode = SkinKit::TimeMode::remaining;
    expected.isEQWindowOpen = true;
    expected.isRepeating = true;
    expected.isShuffled = true;
    expected.canNavigateSkins = true;
    expected.isDoubleSize = true;
    EXPECT_EQ(f.model->mainMenuState(), expected);

    f.feedState->setFeed(LibraryBrowser::ThisMacFeed::musicAssistant);
    EXPECT_FALSE(f.model->mainMenuState().isRepeating);
    EXPECT_FALSE(f.model->mainMenuState().isShuffled);
    f.feedState->setFeed(LibraryBrowser::ThisMacFeed::local);
    f.select(QStringLiteral("kitchen"));
    EXPECT_FALSE(f.model->mainMenuState().isRepeating);
    EXPECT_FALSE(f.model->mainMenuState().isShuffled);
}

// The update-check item is enabled only when an updater is set, has a feed URL and has no check in
// flight.
TEST(PlayerModelMainMenuTest, UpdateChecksNeedAConfiguredUpdater)
{
    PlayerModelFixture f;
    EXPECT_FALSE(f.model->mainMenuState().canCheckForUpdates);
    // The command is performed with no updater set at all, before either updater exists.
    f.model->perform(MainMenuCommand::checkForUpdates);

    NetworkTestSupport::FakeHTTPResponder server;
    // The feed reply is held, so the check stays in flight long enough to observe
    // canCheckForUpdates turning false.
    NetworkTestSupport::FakeHTTPResponder::Response held = NetworkTestSupport::FakeHTTPResponder::json("{}");
    held.hold = true;
    server.enqueue("/feed.json", held);
    // Both updaters share the fixture's defaults and clock, fake prompts, an installer opener that
    // returns false and the real UTC time. Only the feed URL differs between them.
    const auto makeUpdater = [&f](const QString& feedURL) {
        Tavlen::SoftwareUpdater::Environment environment;
        environment.defaults = &f.defaults;
        environment.sleeper = &f.clock();
        environment.prompts = std::make_shared<TavlenTestSupport::FakeUpdatePrompts>();
        environment.openInstaller = [](const QUrl&) { return false; };
        environment.now = [] { return QDateTime::currentDateTimeUtc(); };
        environment.currentVersion = QStringLiteral("1.0.0");
        return std::make_unique<Tavlen::SoftwareUpdater>(
            Tavlen::SoftwareUpdater::BuildEntries{feedURL, QStringLiteral("a2V5")}, std::move(environment));
    };

    // An empty feed URL leaves the updater unable to check, so the menu item stays disabled even
    // though an updater is set.
    const std::unique_ptr<Tavlen::SoftwareUpdater> unconfigured = makeUpdater(QString());
    f.model->setUpdater(unconfigured.get());
    EXPECT_FALSE(f.model->mainMenuState().canCheckForUpdates);

    const std::unique_ptr<Tavlen::SoftwareUpdater> updater =
        makeUpdater(server.baseURL().resolved(QUrl(QStringLiteral("/feed.json"))).toString());
    f.model->setUpdater(updater.get());
    EXPECT_TRUE(f.model->mainMenuState().canCheckForUpdates);
    f.model->perform(MainMenuCommand::checkForUpdates);
    // While the held request is outstanding, a second check is not offered.
    EXPECT_FALSE(f.model->mainMenuState().canCheckForUpdates) << "a check runs";
    // Exactly one held request at the server proves the check actually reached the feed.
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return server.heldCount() == 1; }));
    // The model is given a null updater so it no longer keeps the raw pointer to an updater
    // destroyed at the end of the test.
    f.model->setUpdater(nullptr);
}

// Each row runs on its own fresh fixture. Toggles therefore show their flag from an all-off start,
// and repeat and shuffle toggles send true from their defaults.
TEST(PlayerModelMainMenuTest, EveryCommandDoesItsAction)
{
    // Both file panels share this message and separator, and each row appends its prompt, "Open"
    // or "Add".
    const QString filesPanel = QStringLiteral("panel Choose audio files, folders, playlists or a skin / ");
    const QList<MainMenuCommandCase> cases = {
        {MainMenuCommand::about, {"about"}},
        {MainMenuCommand::openFiles, {filesPanel + "Open"}},
        {MainMenuCommand::addFiles, {filesPanel + "Add"}},
        {MainMenuCommand::toggleEQWindow, {"eqOpen"}},
        {MainMenuCommand::togglePlaylistWindow, {"playlistOpen"}},
        {MainMenuCommand::openSkin, {"panel Choose a skin / Open"}},
        {MainMenuCommand::nextSkin, {"next"}},
        {MainMenuCommand::previousSkin, {"previous"}},
        {MainMenuCommand::randomSkin, {"random"}},
        {MainMenuCommand::timeElapsed, {}},
        {MainMenuCommand::timeRemaining, {"remaining"}},
        {MainMenuCommand::toggleAlwaysOnTop, {"onTop"}},
        {MainMenuCommand::toggleDoubleSize, {"doubleSize"}},
        {MainMenuCommand::toggleMainShade, {"mainShaded"}},
        {MainMenuCommand::toggleEQShade, {"eqShaded"}},
        {MainMenuCommand::togglePlaylistShade, {"playlistShaded"}},
        {MainMenuCommand::toggleRepeat, {"this-mac setRepeat true"}},
        {MainMenuCommand::toggleShuffle, {"this-mac setShuffle true"}},
        {MainMenuCommand::previous, {"this-mac previous"}},
        {MainMenuCommand::play, {"this-mac play"}},
        {MainMenuCommand::pause, {"this-mac togglePlayPause"}},
        {MainMenuCommand::stop, {"this-mac stop"}},
        {MainMenuCommand::next, {"this-mac next"}},
        {MainMenuCommand::quit, {"terminate"}},
    };
    for (const MainMenuCommandCase& row : cases) {
        // Tags failures with the command's enum value, so the failing row can be identified.
        SCOPED_TRACE(static_cast<int>(row.command));
        PlayerModelFixture f;
        f.model->perform(row.command);
        EXPECT_EQ(mainMenuObserved(f), row.expected);
    }
}

// On a fresh fixture the hotkeys act on this Mac. The seek hotkeys expect nothing because no
// now-playing position exists yet. The volumeDown row builds its text with the same
// float-to-string formatting the model's output is compared against, so the digits match exactly.
TEST(PlayerModelMainMenuTest, EveryHotkeyDoesItsActionOnTheSelectedOutput)
{
    const QList<MainMenuHotkeyCase> cases = {
        {WinampHotkey::previous, {"this-mac previous"}},
        {WinampHotkey::play, {"this-mac play"}},
        {WinampHotkey::pause, {"this-mac togglePlayPause"}},
        {WinampHotkey::stop, {"this-mac stop"}},
        {WinampHotkey::next, {"this-mac next"}},
        {WinampHotkey::seekBack, {}},
        {WinampHotkey::seekForward, {}},
        {WinampHotkey::volumeUp, {"this-mac setVolume 1"}},
        {WinampHotkey::volumeDown, {QStringLiteral("this-mac setVolume %1").arg(0.99f)}},
        {WinampHotkey::toggleShuffle, {"this-mac setShuffle true"}},
        {WinampHotkey::toggleRepeat, {"this-mac setRepeat true"}},
        {WinampHotkey::openFile, {"panel Choose audio files, folders, playlists or a skin / Open"}},
    };
    for (const MainMenuHotkeyCase& row : cases) {
        SCOPED_TRACE(static_cast<int>(row.hotkey));
        PlayerModelFixture f;
        f.model->perform(row.hotkey);
        EXPECT_EQ(mainMenuObserved(f), row.expected);
    }
}

// Pause is a toggle, not an idempotent command: the hotkey and the menu item each send
// togglePlayPause to kitchen, giving two identical transports.
TEST(PlayerModelMainMenuTest, PausePressedTwiceSendsTwoToggles)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    f.model->perform(WinampHotkey::pause);
    f.model->perform(MainMenuCommand::pause);
    TestSupport::runPending();
    EXPECT_EQ(PlayerModelFixture::transports(*f.musicAssistant),
              (QStringList{"kitchen togglePlayPause", "kitchen togglePlayPause"}));
}

// Each seek starts from the current elapsed time and is clamped to the track. From 3 s back it
// goes to 0, from 198 s of 200 forward it goes to 200, and from 100 s back it goes to 95.
TEST(PlayerModelMainMenuTest, SeekStepsStopAtTheEndsAndNeedAPosition)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));

    f.model->outputs().setNowPlaying(mainMenuNowPlaying(f, NowPlaying::State::playing, 200, 3));
    f.model->perform(WinampHotkey::seekBack);
    f.model->outputs().setNowPlaying(mainMenuNowPlaying(f, NowPlaying::State::paused, 200, 198));
    f.model->perform(WinampHotkey::seekForward);
    f.model->outputs().setNowPlaying(mainMenuNowPlaying(f, NowPlaying::State::paused, 200, 100));
    f.model->perform(WinampHotkey::seekBack);
    TestSupport::runPending();
    EXPECT_EQ(PlayerModelFixture::transports(*f.musicAssistant),
              (QStringList{"kitchen seek 0", "kitchen seek 200", "kitchen seek 95"}));

    // A stopped or loading state, or a duration of 0, gives no position to seek from, so none of
    // these six presses sends anything.
    for (const NowPlaying& state : {mainMenuNowPlaying(f, NowPlaying::State::stopped, 200, 10),
                                    mainMenuNowPlaying(f, NowPlaying::State::loading, 200, 10),
                                    mainMenuNowPlaying(f, NowPlaying::State::playing, 0, 10)}) {
        f.model->outputs().setNowPlaying(state);
        f.model->perform(WinampHotkey::seekBack);
        f.model->perform(WinampHotkey::seekForward);
    }
    TestSupport::runPending();
    // The count stays at the three seeks sent above.
    EXPECT_EQ(PlayerModelFixture::transports(*f.musicAssistant).size(), 3);
}

// assignVolume sends nothing of its own, since only two transports appear; each nudge sends. Up
// from 0.995 clamps to 1.0. Down from 0.0 stays at 0.0 but is still sent. Neither nudge sets a
// marquee override or slider focus.
TEST(PlayerModelMainMenuTest, VolumeStepsClampAndAlwaysSendWithoutMarqueeText)
{
    PlayerModelFixture f;
    f.model->assignVolume(0.995f);
    f.model->nudgeVolume(true);
    EXPECT_EQ(f.model->volume(), 1.0f);
    f.model->assignVolume(0.0f);
    f.model->nudgeVolume(false);
    EXPECT_EQ(f.model->volume(), 0.0f);
    TestSupport::runPending();
    EXPECT_EQ(PlayerModelFixture::transports(*f.folder), (QStringList{"this-mac setVolume 1", "this-mac setVolume 0"}));
    EXPECT_EQ(f.model->marqueeOverride(), std::nullopt);
    EXPECT_EQ(f.model->sliderFocus(), std::nullopt);
}
