// The launch on the fixture: the state right after a first launch, the saved queue and its
// autosaver, the stored equalizer and last skin, the order of the start steps that can be seen
// from outside, the launch connection, and the first-run facts.
#include "Controllers/OutputsController.h"
#include "PlayerModel/PlaylistModel.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "Shell/AppDelegate.h"
#include "Controllers/SkinBrowsers.h"

#include "AudioCore/EQ/EQState.h"
#include "AudioCore/Player/Player.h"
#include "LibraryBrowser/FirstRunPolicy.h"
#include "LocalPlayback/LocalPlayerOutput.h"
#include "LocalPlayback/QueueAutosaver.h"
#include "LocalPlayback/QueueStore.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerStore.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "SkinLibrary/SkinIndexStore.h"
#include "SkinLibraryTestSupport/IndexFixtures.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <QUuid>

#include <gtest/gtest.h>

using TavlenTestSupport::PlayerModelFixture;
using FakeOperation = MusicBackendKitTestSupport::FakeMusicBackend::Operation;

namespace {

// queue.json holding one entry per name, each a file track in `folder`; an entry named "odd"
// has a source of a kind this version does not know.
QByteArray launchQueueBytes(const QStringList& names, const QString& folder)
{
    // The snapshot goes through QueueStore::encode, so the file is in the store's own format
    // before the "odd" entries are patched. The helper writes no audio file.
    LocalPlayback::QueueSnapshot snapshot;
    for (const QString& name : names) {
        AudioCore::Track track;
        track.id = QUuid::createUuid();
        track.title = name;
        track.source = AudioCore::Track::Source::file(folder + QLatin1Char('/') + name + QStringLiteral(".wav"));
        snapshot.items.append({track, std::nullopt});
    }
    // The first entry is the current item.
    snapshot.currentIndex = 0;
    QJsonObject file = QJsonDocument::fromJson(LocalPlayback::QueueStore::encode(snapshot)).object();
    QJsonArray items = file.value(QStringLiteral("items")).toArray();
    // The loop relies on the encoded items being in the same order as names.
    for (qsizetype index = 0; index < items.size(); ++index) {
        if (names.at(index) != QLatin1String("odd"))
            continue;
        QJsonObject item = items.at(index).toObject();
        // Replaces only the source with a "stream" kind object; the rest of the entry stays as
        // encoded.
        item.insert(QStringLiteral("source"), QJsonObject{{QStringLiteral("kind"), QStringLiteral("stream")},
                                                          {QStringLiteral("url"), QStringLiteral("http://x/")}});
        items.replace(index, item);
    }
    file.insert(QStringLiteral("items"), items);
    return QJsonDocument(file).toJson(QJsonDocument::Compact);
}

// Titles of the player's queue, in queue order.
QStringList launchQueueTitles(const AudioCore::Player& player)
{
    QStringList titles;
    for (const AudioCore::Track& track : player.queue().tracks())
        titles << track.title;
    return titles;
}

} // namespace

// With empty defaults and no saved queue, everything is at its start value. The window is at scale
// 1, unshaded and closed, and no skin, message or notice is set. The queue is empty and the output
// is this Mac. The equalizer is default and the backend was not connected.
TEST(PlayerModelLaunchTest, AFirstLaunchStartsFromNothing)
{
    PlayerModelFixture f;
    // Lets any launch work queued at construction run before the checks.
    TestSupport::runPending();

    EXPECT_EQ(f.model->windowState().scale(), 1.0);
    EXPECT_FALSE(f.model->windowState().isAlwaysOnTop());
    EXPECT_FALSE(f.model->windowState().isDoubleSize());
    EXPECT_FALSE(f.model->windowState().isShaded(WindowDocking::WindowKind::main));
    EXPECT_FALSE(f.model->windowState().isShaded(WindowDocking::WindowKind::equalizer));
    EXPECT_FALSE(f.model->windowState().isShaded(WindowDocking::WindowKind::playlist));
    EXPECT_FALSE(f.model->windowState().isEQWindowOpen());
    EXPECT_FALSE(f.model->windowState().isPlaylistWindowOpen());
    EXPECT_EQ(f.model->timeMode(), SkinKit::TimeMode::elapsed);
    EXPECT_EQ(f.model->volume(), f.player->volume());
    EXPECT_EQ(f.model->balance(), f.player->balance());
    EXPECT_FALSE(f.model->skin());
    EXPECT_FALSE(f.model->errorMessage());
    EXPECT_FALSE(f.model->notice());
    EXPECT_TRUE(f.player->queue().tracks().isEmpty());
    EXPECT_EQ(f.model->outputs().selectedOutput(), MusicBackendKit::OutputDevice::thisMacID());
    EXPECT_TRUE(f.musicAssistant->callsOf(FakeOperation::connect).isEmpty());
    EXPECT_EQ(f.player->eq(), AudioCore::EQState());
    // The autosaver exists but has written nothing; no queue file exists yet.
    ASSERT_NE(f.queueAutosaver, nullptr);
    EXPECT_EQ(f.queueAutosaver->saveCount(), 0);
    EXPECT_FALSE(QFile::exists(f.queueFile()));
    // The launch leaves the skin index unread and the museum unbuilt; the server selection has
    // started once.
    EXPECT_EQ(f.skinIndexProvider->calls(), 0);
    EXPECT_FALSE(f.skinBrowsers->museumBrowserCreated());
    EXPECT_EQ(f.networkChanges.callCount(), 1);
    EXPECT_EQ(f.museumFactoryCalls, 0);
    // Checking for updates is not offered on this launch.
    EXPECT_FALSE(f.model->mainMenuState().canCheckForUpdates);
}

// The model is built only after the test hooks itself to the fallback, so the fallback's first
// event can be counted.
TEST(PlayerModelLaunchTest, TheVisibleStartStepsRunInOrder)
{
    PlayerModelFixture::LaunchSetup setup;
    setup.deferModel = true;
    // Stored shade and double size give the visualizer its layout and scale at launch.
    PlayerModelFixture f({{QStringLiteral("mainWindowShade"), true}, {QStringLiteral("doubleSize"), true}}, setup);
    // Music Assistant is not set up, so the fallback's start falls back to the folder and tells so.
    f.musicAssistantConfigured = false;
    int fallbackEvents = 0;
    QObject::connect(f.fallback.get(), &LibraryBrowser::LibraryFallbackController::policyChanged,
                     [&fallbackEvents] { ++fallbackEvents; });
    f.buildModel();

    // The visualizer: laid out with the shade and the scale, then started: it follows the
    // player's state.
    EXPECT_EQ(f.visualizer->layout(), SkinKit::VisLayout::shade(2));
    EXPECT_EQ(f.visualizer->pointScale(), 2);
    // Laid out but not ticking until the player plays; starting it then is its first start.
    EXPECT_FALSE(f.visualizer->isTicking());
    f.visualizerSource.setState(AudioCore::PlaybackState::playing);
    EXPECT_TRUE(f.visualizer->isTicking());
    EXPECT_EQ(f.visualizerTicker->starts, 1);
    // The fallback's notice reaction is installed before the fallback starts: started once, and the notice of
    // the switch it made at its start is shown.
    EXPECT_EQ(fallbackEvents, 1);
    // The fallback switched the library source to the folder.
    EXPECT_EQ(f.librarySources->selectedID(), QStringLiteral("folder"));
    ASSERT_TRUE(f.model->notice());
    EXPECT_FALSE(f.model->notice()->text.isEmpty());
    // The playlist hooks are installed.
    ASSERT_TRUE(f.model->playlist().hooks().isLocal);
    // The hook is checked as set before being called.
    EXPECT_TRUE(f.model->playlist().hooks().isLocal());

    // The bridge was installed and then handed the routing object: a media key reaches
    // the selected remote output as a transport command.
    f.select(QStringLiteral("kitchen"));
    f.commandCenter.send(AudioCore::RemoteCommand::nextTrack);
    // Lets the command reach the backend before the transports are read.
    f.rig.settle();
    // The media key goes to the "kitchen" output as "next", not to the local player.
    EXPECT_EQ(PlayerModelFixture::transports(*f.musicAssistant), QStringList{QStringLiteral("kitchen next")});
}

// An entry with an unknown source kind is dropped at load. The queue is saved again at once, so
// the file no longer holds it.
TEST(PlayerModelLaunchTest, ASavedQueueWithAnUnknownEntryIsRewrittenAtOnce)
{
    PlayerModelFixture::LaunchSetup setup;
    QTemporaryDir tracks;
    setup.savedQueue = launchQueueBytes({QStringLiteral("a"), QStringLiteral("odd"), QStringLiteral("c")}, tracks.path());
    PlayerModelFixture f({}, setup);

    EXPECT_EQ(launchQueueTitles(*f.player), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    // One save at launch, with no quiet period.
    EXPECT_EQ(f.queueAutosaver->saveCount(), 1);
    // The write runs on the global thread pool, so the test waits for it before reading the file.
    QThreadPool::globalInstance()->waitForDone();
    const std::optional<LocalPlayback::QueueStore::LoadedQueue> saved =
        LocalPlayback::QueueStore(f.queueFile()).loadQueue();
    ASSERT_TRUE(saved);
    // The rewritten file loads with nothing dropped and the two known entries.
    EXPECT_EQ(saved->droppedItems, 0);
    EXPECT_EQ(saved->snapshot.items.size(), 2);
}

TEST(PlayerModelLaunchTest, ADamagedSavedQueueIsSetAsideAndTheUserIsToldOnce)
{
    PlayerModelFixture::LaunchSetup setup;
    QTemporaryDir tracks;
    const QByteArray whole = launchQueueBytes({QStringLiteral("a"), QStringLiteral("b")}, tracks.path());
    // Only the first half of the file is kept, e.g. 300 bytes become 150, so it cannot be read as
    // a queue.
    setup.savedQueue = whole.left(whole.size() / 2);
    PlayerModelFixture f({}, setup);
    int notices = 0;
    // Counts only changes that leave a notice set. It is connected after launch, so the launch
    // notice is not counted.
    QObject::connect(f.model.get(), &Tavlen::PlayerModel::noticeChanged, [&] { notices += f.model->notice() ? 1 : 0; });

    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("The saved playlist could not be read; it was set aside."));
    EXPECT_TRUE(f.player->queue().tracks().isEmpty());
    QFile aside(f.queueFile() + QStringLiteral(".corrupt"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    // The set-aside copy holds exactly the damaged bytes.
    EXPECT_EQ(aside.readAll(), *setup.savedQueue);

    // The next save writes a new file beside the damaged one and says nothing more.
    f.queueAutosaver->saveNow();
    QThreadPool::globalInstance()->waitForDone();
    TestSupport::runPending();
    EXPECT_TRUE(LocalPlayback::QueueStore(f.queueFile()).loadQueue().has_value());
    aside.seek(0);
    EXPECT_EQ(aside.readAll(), *setup.savedQueue);
    EXPECT_EQ(notices, 0);
}

TEST(PlayerModelLaunchTest, ADamagedSkinIndexSetAsideIsToldWithANotice)
{
    TestSupport::TemporaryFolder skins;
    PlayerModelFixture f(PlayerModelFixture::withSkinsFolder({}, skins.path()));
    // A text file placed where the index database goes cannot be opened as the index.
    SkinLibraryTestSupport::IndexFixtures::writeTextFile(f.skinFiles.filePath(QStringLiteral("skins-index.sqlite")));

    // Opening still reports success after setting the bad file aside.
    EXPECT_TRUE(TestSupport::runTask(f.skinLibrary->openStoreIfNeeded()));

    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text,
              QStringLiteral("The skin index could not be read; it was set aside and is being rebuilt."));
}

// A queue loaded cleanly is not written back at launch or while nothing changes. A change is
// written once, only after at least a second of quiet.
TEST(PlayerModelLaunchTest, ACleanQueueIsWrittenOnlyAfterAChangeAndTheQuietPeriod)
{
    PlayerModelFixture::LaunchSetup setup;
    QTemporaryDir tracks;
    setup.savedQueue = launchQueueBytes({QStringLiteral("a"), QStringLiteral("b")}, tracks.path());
    PlayerModelFixture f({}, setup);
    TestSupport::runPending();

    EXPECT_EQ(launchQueueTitles(*f.player), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(f.queueAutosaver->saveCount(), 0);
    // Five seconds of fake time with no change still bring no save.
    f.clock().advance(std::chrono::seconds(5));
    TestSupport::runPending();
    EXPECT_EQ(f.queueAutosaver->saveCount(), 0);

    f.player->enqueue({f.rig.wav(QStringLiteral("new"), 441)});
    // Enqueueing is asynchronous; the test waits for the third track.
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return f.player->queue().tracks().size() == 3; }));
    f.rig.settle();
    const auto changed = f.clock().now();
    // Moves fake time in 100 ms steps, for at most 100 steps or 10 s. It stops at the first save,
    // so the elapsed time measures the quiet period to within one step.
    for (int step = 0; step < 100 && f.queueAutosaver->saveCount() == 0; ++step) {
        f.clock().advance(std::chrono::milliseconds(100));
        f.rig.settle();
    }
    EXPECT_EQ(f.queueAutosaver->saveCount(), 1);
    EXPECT_GE(f.clock().now() - changed, std::chrono::seconds(1));
}

TEST(PlayerModelLaunchTest, TheStoredEqualizerAppliesOnlyWhenItDecodes)
{
    // Disabled, preamp 3 and gains 1..10, so it differs from the default state.
    const AudioCore::EQState stored(false, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    struct LaunchEqualizerCase {
        const char* id;
        QVariant value;
        bool applies;
    };
    // Only data holding a JSON object of the right shape applies. Text that is not JSON, an array,
    // a key of the wrong type, or a string instead of bytes leaves the default state and shows no
    // notice.
    const QList<LaunchEqualizerCase> cases{
        {"json state", QJsonDocument(stored.toJson()).toJson(QJsonDocument::Compact), true},
        {"not json", QByteArray("equalizer?"), false},
        {"json array", QByteArray("[1,2]"), false},
        {"wrong key type", QByteArray(R"({"preamp":"loud"})"), false},
        {"text, not data", QStringLiteral("{}"), false},
    };
    for (const LaunchEqualizerCase& row : cases) {
        SCOPED_TRACE(row.id);
        // Each row launches its own fixture with that one stored value.
        PlayerModelFixture f({{QStringLiteral("equalizer"), row.value}});
        EXPECT_EQ(f.player->eq(), row.applies ? stored : AudioCore::EQState());
        EXPECT_FALSE(f.model->notice());
    }
}

// A stored skin path to a missing file goes through the failure path. It shows an error message
// with the file name, and a notice naming the skin without its suffix.
TEST(PlayerModelLaunchTest, AMissingLastSkinRunsTheFailurePath)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("gone.wsz"));
    PlayerModelFixture f({{QStringLiteral("lastSkinPath"), path}});

    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return f.model->errorMessage().has_value(); }));
    // The load runs on the thread pool; the test waits for it and then its queued results.
    QThreadPool::globalInstance()->waitForDone();
    TestSupport::runPending();
    EXPECT_FALSE(f.model->skin());
    EXPECT_TRUE(f.model->errorMessage()->startsWith(QStringLiteral("gone.wsz: ")));
    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Could not load gone"));
    // The stored path is kept after the failure.
    EXPECT_EQ(f.defaults.stringValue(QStringLiteral("lastSkinPath")).valueOr(QString()), path);
}

// With a verified server, launch connects exactly once. An unreachable server shows no notice.
TEST(PlayerModelLaunchTest, AVerifiedServerConnectsOnceAndAFailureStaysSilent)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "connect fails" : "connect succeeds");
        PlayerModelFixture::LaunchSetup setup;
        setup.verifiedServer = true;
        PlayerModelFixture f({}, setup);
        // The failure is set before the pending launch work runs.
        if (fails)
            f.musicAssistant->fail(FakeOperation::connect, MusicBackendKit::MusicBackendError::unreachable(
                                                               QStringLiteral("no route")));
        TestSupport::runPending();
        EXPECT_EQ(f.musicAssistant->callsOf(FakeOperation::connect).size(), 1);
        EXPECT_FALSE(f.model->notice());
    }
}

// firstRunState is computed only from the defaults passed in, so each row uses its own in-memory
// store.
TEST(PlayerModelLaunchTest, FirstRunStateReadsOnlyTheGivenStore)
{
    MusicAssistantKit::MusicAssistantServerConfiguration verified;
    verified.id = QUuid::createUuid();
    verified.address.baseURL = QUrl(QStringLiteral("http://192.168.1.2:8095"));
    verified.address.serverID = QStringLiteral("server-1");
    // Encoded by the store itself, so the server list is in the format it reads back.
    const QByteArray servers = MusicAssistantKit::MusicAssistantServerStore::encode({verified});

    struct FirstRunCase {
        const char* id;
        QVariantMap stored;
        LibraryBrowser::FirstRunState expected;
    };
    // An empty store gives the default state. A skins folder string, even empty, sets the second
    // field. Every key present and well typed gives {3, true, true, true, true}; the music folder
    // counts even with spaces around it. A folder of only spaces, an integer skins folder and a
    // version stored as text all give the default state.
    const QList<FirstRunCase> cases{
        {"empty", {}, {}},
        {"empty skins folder text", {{QStringLiteral("skinsFolderPath"), QString()}}, {0, true, false, false, false}},
        {"everything",
         {{QStringLiteral("firstRunVersion"), QVariant::fromValue(qint64(3))},
          {QStringLiteral("skinsFolderPath"), QStringLiteral("/skins")},
          {QStringLiteral("lastSkinPath"), QStringLiteral("/skins/a.wsz")},
          {QStringLiteral("LibraryFolderPath"), QStringLiteral(" /music ")},
          {QStringLiteral("MusicAssistantServers"), servers}},
         {3, true, true, true, true}},
        {"blank music folder, wrong types",
         {{QStringLiteral("LibraryFolderPath"), QStringLiteral("   ")},
          {QStringLiteral("skinsFolderPath"), 7},
          {QStringLiteral("firstRunVersion"), QStringLiteral("2")}},
         {}},
    };
    for (const FirstRunCase& row : cases) {
        SCOPED_TRACE(row.id);
        const Support::InMemoryDefaults defaults(row.stored);
        EXPECT_EQ(Tavlen::AppDelegate::firstRunState(defaults), row.expected);
    }
}
