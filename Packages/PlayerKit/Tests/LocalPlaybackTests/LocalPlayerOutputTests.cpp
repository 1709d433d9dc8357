// This Mac over a real player: play requests, the id map, transport, now-playing streams and
// restores.
#include "LocalPlayback/LocalPlayerOutput.h"
#include "QueueItems.h"
#include "MusicBackendKit/OutputDevice.h"
#include "MusicBackendKit/PlayMode.h"
#include "MusicBackendKit/TransportCommand.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace LocalPlayback;
using AudioCore::PlaybackState;
using AudioCore::RepeatMode;
using LocalPlaybackTesting::PlayerRig;
using LocalPlaybackTesting::item;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::NowPlaying;
using MusicBackendKit::PlayMode;
using MusicBackendKit::TransportCommand;

namespace {

// A fixed instant. It serves both as the output's clock and as the argument to snapshot(), so
// updatedAt can be compared exactly.
const std::chrono::system_clock::time_point kDate =
    std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));

// The fixture pairs a PlayerRig, which supplies a real player, with the output under test. The
// output wraps that player and is given a clock that always returns kDate.
class LocalPlayerOutputTest : public testing::Test {
protected:
    PlayerRig rig;
    LocalPlayerOutput output{*rig.player, [] { return kDate; }};

    // Finds the media ID the output assigns to a track by matching track ids in its queue
    // snapshot. It returns the matching item's id as it stands, which may be empty, and returns
    // nullopt when the track is not in the snapshot.
    std::optional<MediaID> mediaIDOf(const AudioCore::Track& track) const
    {
        for (const LocalQueueItem& item : output.queueSnapshot().items)
            if (item.track.id == track.id)
                return item.id;
        return std::nullopt;
    }

    static QCoro::Task<std::optional<NowPlaying>> nextOf(Support::Channel<NowPlaying>& stream)
    {
        co_return co_await stream.next();
    }

    // Drives the stream's next() to completion on the test's thread. If the stream yields nothing,
    // the test fails, and a default NowPlaying is returned so the caller can go on.
    NowPlaying take(Support::Channel<NowPlaying>& stream)
    {
        std::optional<NowPlaying> value = TestSupport::runTask(nextOf(stream));
        EXPECT_TRUE(value);
        return value.value_or(NowPlaying());
    }

    // Awaits the stream's next value in the background; `arrived` holds it once it came.
    static QCoro::Task<void> awaitNext(Support::Channel<NowPlaying>& stream,
                                       std::optional<NowPlaying>& arrived)
    {
        arrived = co_await stream.next();
    }
};

// One row of the start table: the start passed to replace() and the row the player should end up
// on.
struct StartCase {
    const char* id;
    qint64 start;
    int row;
};

class ReplaceStart : public LocalPlayerOutputTest, public testing::WithParamInterface<StartCase> {};

// The start is clamped to the list. With three items, -3 gives row 0, 1 stays 1 and 10 gives the
// last row, 2. The player is still loading because nothing settles it.
TEST_P(ReplaceStart, ClampsTheStartRowToTheList)
{
    output.play({item(rig, "a"), item(rig, "b"), item(rig, "c")}, PlayMode::replace(GetParam().start));
    EXPECT_EQ(rig.player->queue().currentIndex(), GetParam().row);
    EXPECT_EQ(rig.player->state(), PlaybackState::loading);
}

INSTANTIATE_TEST_SUITE_P(Rows, ReplaceStart,
                         testing::Values(StartCase{"negative", -3, 0}, StartCase{"inside", 1, 1},
                                         StartCase{"pastTheEnd", 10, 2}),
                         [](const auto& info) { return std::string(info.param.id); });

// The track is re-enqueued straight into the player after an empty replace. Finding no ID for it
// shows that the replace cleared the identity map, not just the queue.
TEST_F(LocalPlayerOutputTest, ReplacingWithNothingEmptiesQueueAndIdentities)
{
    const LocalQueueItem a = item(rig, "a");
    output.play({a}, PlayMode::replace(0));
    rig.settle();

    output.play({}, PlayMode::replace(0));
    rig.settle();

    EXPECT_TRUE(rig.player->queue().tracks().isEmpty());
    EXPECT_EQ(rig.player->state(), PlaybackState::stopped);
    rig.player->enqueue({a.track});
    EXPECT_FALSE(mediaIDOf(a.track)) << "the identity outlived the replace";
}

// prepare puts the player into some state first. starts says whether the append is expected to
// begin playback from row 0.
struct AppendCase {
    const char* id;
    std::function<void(PlayerRig&, LocalPlayerOutput&)> prepare;
    bool starts;
};

class AppendStart : public LocalPlayerOutputTest, public testing::WithParamInterface<AppendCase> {};

// The two items are always added. Playback only starts from row 0 when the player was idle; in
// every other case the current row and the state stay as they were.
TEST_P(AppendStart, StartsOnlyAnIdlePlayer)
{
    GetParam().prepare(rig, output);
    const qsizetype before = rig.player->queue().tracks().size();
    const std::optional<int> currentBefore = rig.player->queue().currentIndex();
    const PlaybackState stateBefore = rig.player->state();

    output.play({item(rig, "x"), item(rig, "y")}, PlayMode::append());

    EXPECT_EQ(rig.player->queue().tracks().size(), before + 2);
    if (GetParam().starts) {
        EXPECT_EQ(rig.player->queue().currentIndex(), 0);
        EXPECT_EQ(rig.player->state(), PlaybackState::loading);
    } else {
        EXPECT_EQ(rig.player->queue().currentIndex(), currentBefore);
        EXPECT_EQ(rig.player->state(), stateBefore);
    }
}

// "loading" replaces without settling, so the player is still loading. "stoppedWithTracks"
// enqueues straight into the player, so it is stopped but not empty, and the append must not start
// it.
INSTANTIATE_TEST_SUITE_P(
    States, AppendStart,
    testing::Values(
        AppendCase{"idle", [](PlayerRig&, LocalPlayerOutput&) {}, true},
        AppendCase{"loading",
                   [](PlayerRig& rig, LocalPlayerOutput& output) {
                       output.play({item(rig, "a")}, PlayMode::replace(0));
                   },
                   false},
        AppendCase{"playing",
                   [](PlayerRig& rig, LocalPlayerOutput& output) {
                       output.play({item(rig, "a")}, PlayMode::replace(0));
                       rig.settle();
                   },
                   false},
        AppendCase{"paused",
                   [](PlayerRig& rig, LocalPlayerOutput& output) {
                       output.play({item(rig, "a")}, PlayMode::replace(0));
                       rig.settle();
                       rig.player->pause();
                   },
                   false},
        AppendCase{"stoppedWithTracks",
                   [](PlayerRig& rig, LocalPlayerOutput&) {
                       rig.player->enqueue({rig.describedWav("a")});
                   },
                   false}),
    [](const auto& info) { return std::string(info.param.id); });

// An empty append leaves the player empty and stopped.
TEST_F(LocalPlayerOutputTest, AppendingNothingChangesNothing)
{
    output.play({}, PlayMode::append());
    EXPECT_TRUE(rig.player->queue().tracks().isEmpty());
    EXPECT_EQ(rig.player->state(), PlaybackState::stopped);
}

// The observer reads the output's snapshot inside the trackChanged event itself. Seeing "a" there
// proves the ID was recorded before the player received the track.
TEST_F(LocalPlayerOutputTest, IdentitiesAreKnownBeforeTheTracksReachThePlayer)
{
    QList<std::optional<MediaID>> seen;
    rig.player->addEventObserver([&](const AudioCore::PlayerEvent& event) {
        if (event.kind == AudioCore::PlayerEvent::Kind::trackChanged)
            seen.append(output.snapshot(kDate).item);
    });
    auto stream = output.nowPlaying();
    // A fresh stream first yields the present state. That value is taken here so the next take
    // sees the change made by play().
    take(stream);

    output.play({item(rig, "a")}, PlayMode::replace(0));
    rig.settle();

    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), MediaID(MediaKind::track, QStringLiteral("a")));
    EXPECT_EQ(take(stream).item, MediaID(MediaKind::track, QStringLiteral("a")));
}

// Passing false to item() builds an item with no MediaID. It still plays, and the snapshot takes
// its title from the track while leaving item empty.
TEST_F(LocalPlayerOutputTest, AnItemWithoutIdentityPlaysAndShowsNoItem)
{
    output.play({item(rig, "plain", false)}, PlayMode::replace(0));
    rig.settle();

    EXPECT_EQ(rig.player->state(), PlaybackState::playing);
    const NowPlaying now = output.snapshot(kDate);
    EXPECT_EQ(now.title, QStringLiteral("plain"));
    EXPECT_FALSE(now.item);
}

// Removing a track through the player leaves its identity in the map. queueSnapshot lists only
// queued tracks, yet re-enqueueing b finds b's old ID. The next non-empty request, even an append,
// drops entries for tracks no longer queued, while a, still queued, keeps its ID.
TEST_F(LocalPlayerOutputTest, EveryNonEmptyRequestPrunesIdentitiesOfTracksThatLeft)
{
    const LocalQueueItem a = item(rig, "a");
    const LocalQueueItem b = item(rig, "b");
    output.play({a, b}, PlayMode::replace(0));
    rig.player->removeTrack(1);

    // Until the next request the entry stays, though the snapshot never shows it.
    EXPECT_EQ(output.queueSnapshot().items.size(), 1);
    rig.player->enqueue({b.track});
    EXPECT_EQ(mediaIDOf(b.track), b.id);
    rig.player->removeTrack(1);

    output.play({item(rig, "c")}, PlayMode::append());
    rig.player->enqueue({b.track});
    EXPECT_FALSE(mediaIDOf(b.track));
    EXPECT_EQ(mediaIDOf(a.track), a.id);
}

// setRepeat(true) maps to RepeatMode::all and false maps to off. setShuffle(true) reaches the
// player's shuffle flag.
TEST_F(LocalPlayerOutputTest, RepeatCommandsGiveAllOrOff)
{
    output.perform(TransportCommand::setRepeat(true));
    EXPECT_EQ(rig.player->repeatMode(), RepeatMode::all);
    output.perform(TransportCommand::setRepeat(false));
    EXPECT_EQ(rig.player->repeatMode(), RepeatMode::off);
    output.perform(TransportCommand::setShuffle(true));
    EXPECT_TRUE(rig.player->isShuffled());
}

// Both streams have their first value taken. awaitNext then waits on the first stream: after
// runPending, a balance change leaves it empty, while a volume change fills it and also reaches
// the second stream.
TEST_F(LocalPlayerOutputTest, AVolumeChangeReachesEveryStreamAtOnceButBalanceDoesNot)
{
    auto first = output.nowPlaying();
    auto second = output.nowPlaying();
    take(first);
    take(second);

    std::optional<NowPlaying> arrived;
    awaitNext(first, arrived);
    output.perform(TransportCommand::setBalance(-0.5f));
    TestSupport::runPending();
    EXPECT_FALSE(arrived) << "a balance change delivered a value";

    output.perform(TransportCommand::setVolume(0.5f));
    TestSupport::runPending();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->volume, 0.5f);
    EXPECT_EQ(take(second).volume, 0.5f);

    // NaN reaches the player, which ignores it; the command still yields a value.
    output.perform(TransportCommand::setVolume(std::nanf("")));
    EXPECT_EQ(take(second).volume, 0.5f);
    // There is no expectation after the NaN seek; the test only needs perform() to return.
    output.perform(TransportCommand::seek(std::nan("")));
}

// With nothing played, the snapshot names this device's output, is stopped, has no item or
// metadata, has elapsed 0 and volume 1.0, and takes updatedAt from the instant passed in.
TEST_F(LocalPlayerOutputTest, SnapshotFollowsThePlayer)
{
    NowPlaying idle = output.snapshot(kDate);
    EXPECT_EQ(idle.output, MusicBackendKit::OutputDevice::thisMacID());
    EXPECT_EQ(idle.state, NowPlaying::State::stopped);
    EXPECT_FALSE(idle.item);
    EXPECT_FALSE(idle.title);
    EXPECT_FALSE(idle.artist);
    EXPECT_FALSE(idle.album);
    EXPECT_FALSE(idle.duration);
    EXPECT_EQ(idle.elapsed, 0.0);
    EXPECT_EQ(idle.updatedAt, kDate);
    EXPECT_EQ(idle.volume, 1.0f);
    EXPECT_FALSE(idle.artwork);

    LocalQueueItem withAlbum = item(rig, "a");
    withAlbum.track.artist = QStringLiteral("Band");
    withAlbum.track.album = QStringLiteral("Live");
    output.play({withAlbum, item(rig, "b")}, PlayMode::replace(0));
    rig.settle();
    NowPlaying playing = output.snapshot(kDate);
    EXPECT_EQ(playing.state, NowPlaying::State::playing);
    EXPECT_EQ(playing.item, withAlbum.id);
    EXPECT_EQ(playing.title, QStringLiteral("a"));
    EXPECT_EQ(playing.artist, QStringLiteral("Band"));
    EXPECT_EQ(playing.album, QStringLiteral("Live"));
    // The rig's test items report a one-second duration, as this expectation pins.
    EXPECT_EQ(playing.duration, 1.0);

    // After next() the current track is b, which has no album, so the snapshot's album becomes
    // empty instead of keeping a's.
    rig.player->next();
    EXPECT_FALSE(output.snapshot(kDate).album);
    EXPECT_EQ(MusicBackendKit::OutputDevice::thisMac(), LocalPlayerOutput::device());
}

// A stream keeps only its newest value. After several changes, one take gives b's state, and a
// further await stays pending until a new change, the volume here, produces a value.
TEST_F(LocalPlayerOutputTest, ANewSubscriberStartsWithThePresentAndASlowOneSeesTheLatest)
{
    auto stream = output.nowPlaying();
    EXPECT_EQ(take(stream).state, NowPlaying::State::stopped);

    output.play({item(rig, "a"), item(rig, "b")}, PlayMode::replace(0));
    rig.settle();
    rig.player->next();
    rig.settle();

    const NowPlaying latest = take(stream);
    EXPECT_EQ(latest.title, QStringLiteral("b"));
    std::optional<NowPlaying> more;
    awaitNext(stream, more);
    TestSupport::runPending();
    EXPECT_FALSE(more) << "older values were kept";
    output.perform(TransportCommand::setVolume(0.25f));
    TestSupport::runPending();
    EXPECT_TRUE(more);
}

// Dropping a stream does not unsubscribe at once. The count falls from 2 to 1 only after
// processEvents runs the removal, and the kept stream still receives updates.
TEST_F(LocalPlayerOutputTest, AReleasedStreamIsRemovedOnceTheMainThreadRuns)
{
    auto kept = output.nowPlaying();
    {
        auto released = output.nowPlaying();
        EXPECT_EQ(output.subscriberCount(), 2);
    }
    EXPECT_EQ(output.subscriberCount(), 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(output.subscriberCount(), 1);

    output.play({item(rig, "a")}, PlayMode::replace(0));
    rig.settle();
    EXPECT_EQ(take(kept).title, QStringLiteral("a"));
}

// restore() returns false here, issued while a's request has not been settled. b's identity must
// not be recorded, and a's must stay in place.
TEST_F(LocalPlayerOutputTest, ARefusedRestoreLeavesTheIdentitiesAlone)
{
    const LocalQueueItem a = item(rig, "a");
    output.play({a}, PlayMode::replace(0));
    const LocalQueueItem b = item(rig, "b");

    EXPECT_FALSE(output.restore(QueueSnapshot{{b}, 0, RepeatMode::off, false}));

    rig.player->enqueue({b.track});
    EXPECT_FALSE(mediaIDOf(b.track));
    EXPECT_EQ(mediaIDOf(a.track), a.id);
}

// The restore is accepted on an idle player. queueSnapshot gives back exactly what was saved,
// including the item without an ID, current row 1 and repeat one, and playback stays stopped.
TEST_F(LocalPlayerOutputTest, AnAcceptedRestoreKeepsTheIdentities)
{
    const QueueSnapshot saved{{item(rig, "a"), item(rig, "b", false), item(rig, "c")},
                              1,
                              RepeatMode::one,
                              false};

    EXPECT_TRUE(output.restore(saved));

    EXPECT_EQ(output.queueSnapshot(), saved);
    EXPECT_EQ(rig.player->state(), PlaybackState::stopped);
}

} // namespace
