// The Now Playing bridge over a real player (manual-render engine) and fake centres.
#include "AudioCore/NowPlaying/NowPlayingBridge.h"
#include "AudioCoreTestSupport/NowPlayingFakes.h"
#include "NowPlayingTestImages.h"
#include "PlayerExpectations.h"
#include "Support/Completion.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace AudioCore;
using namespace PlayerTesting;
using AudioCoreTestSupport::FakeCommandCenter;
using AudioCoreTestSupport::FakeInfoCenter;
using AudioCoreTestSupport::RecordingTarget;

namespace {

// Fixture that wires a NowPlayingBridge to a player rig and to fake info and command centres, with
// an artwork loader that each test finishes by hand.
class NowPlayingBridgeTest : public testing::Test {
protected:
    // The loader given to the bridge records each requested track id and parks its load on a
    // Completion stored in pendingArtwork under that id. A test then decides when each load ends,
    // and with what bytes, by resolving that entry.
    NowPlayingBridgeTest()
        : bridge(*rig.player,
                 [this](const Track& track) -> QCoro::Task<std::optional<QByteArray>> {
                     // Requests are kept in order, so the artwork test can compare them with the
                     // tracks that were played.
                     requested.append(track.id);
                     Support::Completion<std::optional<QByteArray>> arrives;
                     pendingArtwork.insert(track.id, arrives);
                     co_return co_await arrives.wait();
                 },
                 infoCenter, commandCenter)
    {
    }

    ~NowPlayingBridgeTest() override
    {
        // Artwork loads still waiting end now, so no coroutine outlives the test.
        for (auto& arrives : pendingArtwork)
            arrives.resolve(std::nullopt);
        // Settling after the resolves lets the resumed loads finish while the rig and the bridge
        // still exist.
        rig.settle();
    }

    // Runs the posted command calls.
    static void deliver() { QCoreApplication::processEvents(); }

    PlayerRig rig;
    FakeInfoCenter infoCenter;
    FakeCommandCenter commandCenter;
    QList<QUuid> requested;
    // One pending load per track id; QHash::insert replaces the entry if the same id is requested
    // again.
    QHash<QUuid, Support::Completion<std::optional<QByteArray>>> pendingArtwork;
    // Declared last, so it is built after everything it is handed and destroyed before any of
    // them.
    NowPlayingBridge bridge;
};

TEST_F(NowPlayingBridgeTest, AStoppedPlayerShowsNothing)
{
    // Something is shown before install, so empty info afterwards proves that install publishes
    // the stopped player rather than leaving the old info in place.
    infoCenter.info = NowPlayingInfo();
    bridge.install();
    EXPECT_FALSE(infoCenter.info);
    EXPECT_EQ(infoCenter.state, NowPlayingPlaybackState::stopped);

    // A queued track that is not played still shows nothing.
    rig.player->enqueue({rig.wav("a", 4410)});
    EXPECT_FALSE(infoCenter.info);
}

TEST_F(NowPlayingBridgeTest, LoadingAndPausedShowRateZeroAndPlayingRateOne)
{
    Track a = rig.wav("a", 44100);
    a.artist = QStringLiteral("Band");
    // The shown duration is the track's own value, 12.5, and is not read from the file.
    a.duration = 12.5;
    bridge.install();
    rig.player->enqueue({a});
    rig.player->play();

    // Right after play the player is still loading, and the bridge shows it as paused with rate
    // zero.
    ASSERT_EQ(rig.player->state(), PlaybackState::loading);
    ASSERT_TRUE(infoCenter.info);
    EXPECT_EQ(infoCenter.info->playbackRate, 0.0);
    EXPECT_EQ(infoCenter.state, NowPlayingPlaybackState::paused);

    // Once loading ends the rate is one, and title, artist and duration come from the track; no
    // album was set, so none is shown.
    rig.settle();
    ASSERT_EQ(rig.player->state(), PlaybackState::playing);
    EXPECT_EQ(infoCenter.info->playbackRate, 1.0);
    EXPECT_EQ(infoCenter.state, NowPlayingPlaybackState::playing);
    EXPECT_EQ(infoCenter.info->title, QStringLiteral("a"));
    EXPECT_EQ(infoCenter.info->artist, QStringLiteral("Band"));
    EXPECT_EQ(infoCenter.info->playbackDuration, 12.5);
    EXPECT_FALSE(infoCenter.info->albumTitle);

    // Pausing publishes at once, with rate zero.
    rig.player->pause();
    EXPECT_EQ(infoCenter.info->playbackRate, 0.0);
    EXPECT_EQ(infoCenter.state, NowPlayingPlaybackState::paused);
}

TEST_F(NowPlayingBridgeTest, CommandsReachTheTargetAndPositionChangesSeek)
{
    RecordingTarget target;
    bridge.install();
    rig.player->enqueue({rig.wav("a", 44100)});
    rig.player->play();
    rig.settle(); // a position change is offered while a track plays
    // The target is set only after the track plays, so the position change is already offered.
    bridge.setCommandTarget(&target);

    // The position change answers success at once; the same command with no position value fails.
    EXPECT_EQ(commandCenter.send(RemoteCommand::changePlaybackPosition, {42.0}),
              RemoteCommandStatus::success);
    EXPECT_EQ(commandCenter.send(RemoteCommand::changePlaybackPosition, {}),
              RemoteCommandStatus::commandFailed);
    for (RemoteCommand command :
         {RemoteCommand::play, RemoteCommand::pause, RemoteCommand::togglePlayPause,
          RemoteCommand::stop, RemoteCommand::nextTrack, RemoteCommand::previousTrack})
        EXPECT_EQ(commandCenter.send(command), RemoteCommandStatus::success);
    EXPECT_TRUE(target.calls.isEmpty()) << "commands run on a later main-thread turn";
    deliver();

    // The recorded calls keep the order in which the commands were sent, starting with the seek
    // carrying its 42 seconds.
    EXPECT_EQ(target.calls, (QStringList{QStringLiteral("seek 42"), QStringLiteral("play"),
                                         QStringLiteral("pause"), QStringLiteral("toggle"),
                                         QStringLiteral("stop"), QStringLiteral("next"),
                                         QStringLiteral("previous")}));
    // Relative seek and skip commands are neither enabled nor given a handler.
    for (RemoteCommand command : {RemoteCommand::seekForward, RemoteCommand::seekBackward,
                                  RemoteCommand::skipForward, RemoteCommand::skipBackward}) {
        EXPECT_FALSE(commandCenter.isEnabled(command));
        EXPECT_EQ(commandCenter.targets.handlerCount(command), 0);
    }
}

// The desktop offers a seek only while one can work: a track that still loads shows as paused,
// but has no file to move in yet, and a seek sent then would be lost.
TEST_F(NowPlayingBridgeTest, APositionChangeIsOfferedOnlyWhileTheShownTrackCanMove)
{
    const auto offered = [this] { return commandCenter.isEnabled(RemoteCommand::changePlaybackPosition); };
    bridge.install();
    EXPECT_FALSE(offered()) << "nothing shown";
    rig.player->enqueue({rig.wav("a", 441000), rig.wav("b", 441000)});
    rig.player->play();
    rig.settle();
    EXPECT_TRUE(offered()) << "playing";

    // Moving to the next track and pausing at once leaves the player loading that track.
    rig.player->next();
    rig.player->pause();
    ASSERT_EQ(rig.player->state(), PlaybackState::loading);
    EXPECT_EQ(infoCenter.state, NowPlayingPlaybackState::paused);
    EXPECT_FALSE(offered()) << "paused while the next track loads";
    // With no file open yet, the position change is refused outright.
    EXPECT_EQ(commandCenter.send(RemoteCommand::changePlaybackPosition, {4.0}), RemoteCommandStatus::commandFailed);

    rig.settle();
    ASSERT_EQ(rig.player->state(), PlaybackState::paused);
    EXPECT_TRUE(offered()) << "paused once the track has loaded";
    // After loading, the same request succeeds, and once delivered the player stands at 4 seconds.
    EXPECT_EQ(commandCenter.send(RemoteCommand::changePlaybackPosition, {4.0}), RemoteCommandStatus::success);
    deliver();
    EXPECT_DOUBLE_EQ(rig.player->currentTime(), 4.0);

    // A remote output's item moves while it is shown; with none shown nothing does.
    bridge.showExternal(NowPlayingSnapshot{QStringLiteral("Remote"), QStringLiteral("Server"), std::nullopt, 300, 12,
                                           PlaybackState::paused},
                        std::nullopt);
    EXPECT_TRUE(offered()) << "a remote item";
    bridge.showExternal(std::nullopt, std::nullopt);
    EXPECT_FALSE(offered()) << "no remote item";
    bridge.clearExternal();
    EXPECT_TRUE(offered()) << "the paused local track again";

    // Stopping removes the shown track, so the offer goes away.
    rig.player->stop();
    EXPECT_FALSE(offered()) << "stopped";
}

TEST_F(NowPlayingBridgeTest, WithoutATargetCommandsGoToThePlayerAgain)
{
    RecordingTarget target;
    bridge.install();
    rig.player->enqueue({rig.wav("a", 44100)});
    // Setting a target and then clearing it must route commands back to the player.
    bridge.setCommandTarget(&target);
    bridge.setCommandTarget(nullptr);

    commandCenter.send(RemoteCommand::play);
    deliver();

    EXPECT_TRUE(target.calls.isEmpty());
    // The play reached the player, which left its queued state and began loading; the cleared
    // target saw nothing.
    EXPECT_EQ(rig.player->state(), PlaybackState::loading);
}

TEST_F(NowPlayingBridgeTest, OnlyTheArtworkOfTheTrackCurrentWhenItArrivesIsKept)
{
    const QByteArray coverA = NowPlayingTestImages::png(QSize(4, 4));
    const QByteArray coverB = NowPlayingTestImages::png(QSize(6, 6));
    const Track a = rig.wav("a", 44100);
    const Track b = rig.wav("b", 44100);
    bridge.install();
    rig.player->enqueue({a, b});
    rig.player->play();
    rig.settle();
    // Each track is requested in turn, a when it starts and b after the skip, while neither load
    // has finished.
    rig.player->next();
    rig.settle();
    ASSERT_EQ(requested, (QList<QUuid>{a.id, b.id}));

    // a's artwork arrives after b has become current, so it is dropped.
    pendingArtwork[a.id].resolve(coverA);
    rig.settle();
    EXPECT_FALSE(infoCenter.info->artwork);

    // b's artwork arrives while b is current, and it is shown with its bytes unchanged.
    pendingArtwork[b.id].resolve(coverB);
    rig.settle();
    ASSERT_TRUE(infoCenter.info->artwork);
    EXPECT_EQ(infoCenter.info->artwork->bytes(), coverB);

    // Published again for the same track: reused, not requested again.
    rig.player->pause();
    EXPECT_EQ(infoCenter.info->artwork->bytes(), coverB);
    EXPECT_EQ(requested.size(), 2);
}

TEST_F(NowPlayingBridgeTest, BytesOfWidthZeroGiveNoArtwork)
{
    const Track a = rig.wav("a", 44100);
    bridge.install();
    rig.player->enqueue({a});
    rig.player->play();
    rig.settle();

    // The header declares a width of zero, so these bytes are refused as artwork.
    pendingArtwork[a.id].resolve(NowPlayingTestImages::pngDeclaring(0, 10));
    rig.settle();
    // Pausing publishes again, so the check sees info built after the bytes arrived.
    rig.player->pause();
    EXPECT_FALSE(infoCenter.info->artwork);
}

TEST_F(NowPlayingBridgeTest, AnEmptyExternalSnapshotShowsStoppedUntilCleared)
{
    bridge.install();
    rig.player->enqueue({rig.wav("a", 44100)});
    rig.player->play();
    rig.settle();

    // An external snapshot of nothing takes over the display: there is no info and the state is
    // stopped, even though the local track plays.
    bridge.showExternal(std::nullopt, std::nullopt);
    EXPECT_TRUE(bridge.isShowingExternal());
    EXPECT_FALSE(infoCenter.info);
    EXPECT_EQ(infoCenter.state, NowPlayingPlaybackState::stopped);
    // Local player changes stay hidden while the external view is active.
    rig.player->pause();
    EXPECT_FALSE(infoCenter.info);

    const QByteArray cover = NowPlayingTestImages::png(QSize(3, 3));
    // A stopped snapshot that still names an item shows as paused, with its album and artwork.
    bridge.showExternal(NowPlayingSnapshot{QStringLiteral("Remote"), QStringLiteral("Server"),
                                           QStringLiteral("Album"), 300, 12,
                                           PlaybackState::stopped},
                        cover);
    ASSERT_TRUE(infoCenter.info);
    EXPECT_EQ(infoCenter.info->title, QStringLiteral("Remote"));
    EXPECT_EQ(infoCenter.info->albumTitle, QStringLiteral("Album"));
    EXPECT_EQ(infoCenter.info->artwork->bytes(), cover);
    EXPECT_EQ(infoCenter.state, NowPlayingPlaybackState::paused);

    // Clearing the external view brings back the local track's info.
    bridge.clearExternal();
    EXPECT_FALSE(bridge.isShowingExternal());
    EXPECT_EQ(infoCenter.info->title, QStringLiteral("a"));
}

TEST_F(NowPlayingBridgeTest, UninstallRemovesEveryHandlerAndTheObserver)
{
    // Installing twice still leaves a single handler for a command.
    bridge.install();
    bridge.install();
    EXPECT_EQ(commandCenter.targets.handlerCount(RemoteCommand::play), 1);

    bridge.uninstall();
    // Every command value from zero up to remoteCommandCount ends with no handler.
    for (int command = 0; command < remoteCommandCount; ++command)
        EXPECT_EQ(commandCenter.targets.handlerCount(RemoteCommand(command)), 0);
    // The publication count is taken here, so the test can show that later player changes publish
    // nothing.
    const int publications = infoCenter.publications;
    rig.player->enqueue({rig.wav("a", 44100)});
    rig.player->play();
    rig.settle();
    EXPECT_EQ(infoCenter.publications, publications);
    EXPECT_FALSE(infoCenter.info);
    EXPECT_EQ(infoCenter.state, NowPlayingPlaybackState::stopped);
}

} // namespace
