// Now playing and remote queue following: restarts on output and feed changes, values of an
// earlier output dropped, the volume mirror, the remote queue shown, the Now Playing centre with
// its artwork, the centre's snapshot rule and a remote row start.
#include "Controllers/OutputsController.h"
#include "PlayerModel/PlaylistModel.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include "AudioCore/NowPlaying/NowPlayingBridge.h"
#include "MusicBackendKit/MusicBackendError.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using LibraryBrowser::ThisMacFeed;
using MusicBackendKit::ArtworkRef;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputDevice;
using MusicBackendKit::RemoteQueueItem;
using MusicBackendKit::RemoteQueueSnapshot;
using MusicBackendKitTestSupport::FakeMusicBackend;
using TavlenTestSupport::PlayerModelFixture;
using Op = FakeMusicBackend::Operation;

namespace {

// Wraps a raw string in an output ID.
OutputDevice::ID followingID(const char* raw)
{
    return OutputDevice::ID(QString::fromUtf8(raw));
}

// Starts from the idle value for the output at the fixture's wall time, then sets it playing with
// the given title, artist "Artist", duration 200 and optional artwork.
NowPlaying followingValue(const PlayerModelFixture& f, const char* output, const QString& title,
                          std::optional<ArtworkRef> artwork = std::nullopt)
{
    NowPlaying value = NowPlaying::idle(followingID(output), f.wallNow());
    value.state = NowPlaying::State::playing;
    value.title = title;
    value.artist = QStringLiteral("Artist");
    value.duration = 200;
    value.artwork = std::move(artwork);
    return value;
}

RemoteQueueSnapshot followingQueue(const char* output, const QString& itemID)
{
    RemoteQueueItem item;
    item.id = itemID;
    // A one-item snapshot for the output; the remaining arguments are passed as given.
    return RemoteQueueSnapshot(followingID(output), {item}, 0, std::nullopt, true);
}

} // namespace

TEST(FollowingTest, SwitchingToThisMacsOwnQueueShowsItAtOnce)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    f.musicAssistant->pushNowPlaying(followingID("kitchen"), followingValue(f, "kitchen", QStringLiteral("Remote")));
    f.musicAssistant->pushQueue(followingID("kitchen"), followingQueue("kitchen", QStringLiteral("q1")));
    // Running pending work delivers both pushes, which publishes to the info centre and switches
    // the bridge to the external value.
    TestSupport::runPending();
    ASSERT_TRUE(f.infoCenter.info);
    EXPECT_TRUE(f.nowPlayingBridge.lock()->isShowingExternal());
    EXPECT_EQ(f.model->outputs().nowPlaying().title, QStringLiteral("Remote"));
    ASSERT_TRUE(f.model->playlist().remote());

    // No runPending follows, so everything checked below happens synchronously inside select().
    f.select(QStringLiteral("this-mac"));

    // Compared with the idle value at the same wall time: the remote title is replaced, not kept.
    EXPECT_EQ(f.model->outputs().nowPlaying(), NowPlaying::idle(OutputDevice::thisMacID(), f.wallNow()));
    EXPECT_FALSE(f.model->playlist().remote());
    EXPECT_FALSE(f.nowPlayingBridge.lock()->isShowingExternal());

    // What the old output's streams deliver afterwards never arrives.
    f.musicAssistant->pushNowPlaying(followingID("kitchen"), followingValue(f, "kitchen", QStringLiteral("Late")));
    f.musicAssistant->pushQueue(followingID("kitchen"), followingQueue("kitchen", QStringLiteral("late")));
    // Late pushes to kitchen change nothing on the This Mac view.
    TestSupport::runPending();
    EXPECT_EQ(f.model->outputs().nowPlaying().output, OutputDevice::thisMacID());
    EXPECT_FALSE(f.model->playlist().remote());
    // The old output has no consumers left, which shows its streams were cancelled, not just
    // filtered.
    EXPECT_FALSE(f.musicAssistant->hasNowPlayingConsumer(followingID("kitchen")));
    EXPECT_FALSE(f.musicAssistant->hasQueueConsumer(followingID("kitchen")));
}

TEST(FollowingTest, AValueDeliveredInTheTurnOfARestartIsDropped)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    TestSupport::runPending();
    // The pushed value is only queued; selecting office in the same turn restarts following before
    // it is delivered.
    f.musicAssistant->pushNowPlaying(followingID("kitchen"), followingValue(f, "kitchen", QStringLiteral("Stale")));
    f.select(QStringLiteral("office"));
    TestSupport::runPending();
    EXPECT_EQ(f.model->outputs().nowPlaying().output, followingID("office"));
    // No title: the kitchen value was dropped rather than shown under office.
    EXPECT_FALSE(f.model->outputs().nowPlaying().title);
}

TEST(FollowingTest, ASecondSpeakerShowsAnEmptyQueueUntilItsFirstSnapshot)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    f.musicAssistant->pushQueue(followingID("kitchen"), followingQueue("kitchen", QStringLiteral("k1")));
    TestSupport::runPending();

    // Switching at once replaces kitchen's rows with office's empty snapshot; it does not wait for
    // office's first push.
    f.select(QStringLiteral("office"));
    ASSERT_TRUE(f.model->playlist().remote());
    EXPECT_EQ(*f.model->playlist().remote(), RemoteQueueSnapshot::empty(followingID("office")));

    f.musicAssistant->pushQueue(followingID("office"), followingQueue("office", QStringLiteral("o1")));
    TestSupport::runPending();
    EXPECT_EQ(*f.model->playlist().remote(), followingQueue("office", QStringLiteral("o1")));
}

TEST(FollowingTest, WithoutQueueEditingARemoteOutputShowsAnEmptyList)
{
    // Capabilities give remote outputs but not queue editing.
    PlayerModelFixture f({}, BackendCapabilities::remoteOutputs);
    f.select(QStringLiteral("kitchen"));
    TestSupport::runPending();
    ASSERT_TRUE(f.model->playlist().remote());
    EXPECT_EQ(*f.model->playlist().remote(), RemoteQueueSnapshot::empty(followingID("kitchen")));
    // Without queue editing, no queue stream is subscribed at all; the empty snapshot comes from
    // the model.
    EXPECT_FALSE(f.musicAssistant->hasQueueConsumer(followingID("kitchen")));
}

TEST(FollowingTest, IncomingVolumesWaitWhileTheUserDragsTheVolumeSlider)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    TestSupport::runPending();
    NowPlaying value = followingValue(f, "kitchen", QStringLiteral("A"));

    // While the volume slider has focus, the pushed 0.25 is not applied and the model keeps 1.0.
    f.model->setSliderFocus(Tavlen::PlayerModel::SliderFocus::volume());
    value.volume = 0.25f;
    f.musicAssistant->pushNowPlaying(followingID("kitchen"), value);
    TestSupport::runPending();
    EXPECT_FLOAT_EQ(f.model->volume(), 1.0f);

    // With focus cleared, the next push of 0.5 is applied.
    f.model->setSliderFocus(std::nullopt);
    value.volume = 0.5f;
    f.musicAssistant->pushNowPlaying(followingID("kitchen"), value);
    TestSupport::runPending();
    EXPECT_FLOAT_EQ(f.model->volume(), 0.5f);

    // A NaN volume is ignored, leaving 0.5.
    value.volume = std::numeric_limits<float>::quiet_NaN();
    f.musicAssistant->pushNowPlaying(followingID("kitchen"), value);
    TestSupport::runPending();
    EXPECT_FLOAT_EQ(f.model->volume(), 0.5f);
}

TEST(FollowingTest, AFeedChangeFollowsThisMacOnTheOtherBackend)
{
    PlayerModelFixture f;
    // No runPending is needed: the feed change re-follows This Mac on the Music Assistant backend
    // and switches the bridge to external at once.
    f.model->outputs().applyFeed(LibraryBrowser::ThisMacFeedEvent::streamStarted());
    EXPECT_TRUE(f.musicAssistant->hasNowPlayingConsumer(OutputDevice::thisMacID()));
    EXPECT_TRUE(f.nowPlayingBridge.lock()->isShowingExternal());
    // After the stream stops, This Mac is followed on the folder backend again and the Music
    // Assistant consumer goes away.
    f.model->outputs().applyFeed(LibraryBrowser::ThisMacFeedEvent::streamStopped());
    TestSupport::runPending();
    EXPECT_FALSE(f.nowPlayingBridge.lock()->isShowingExternal());
    EXPECT_FALSE(f.musicAssistant->hasNowPlayingConsumer(OutputDevice::thisMacID()));
    EXPECT_TRUE(f.folder->hasNowPlayingConsumer(OutputDevice::thisMacID()));
}

// Artwork ---------------------------------------------------------------------------------------

TEST(FollowingArtworkTest, OneFetchPerReferenceAndALateFetchIsDropped)
{
    PlayerModelFixture f;
    const ArtworkRef first(QStringLiteral("art:1"));
    const ArtworkRef second(QStringLiteral("art:2"));
    // The fake library can answer both references, so the test depends only on hold and release.
    f.musicAssistant->library.artwork.insert(first, QByteArray("first"));
    f.musicAssistant->library.artwork.insert(second, QByteArray("second"));
    f.select(QStringLiteral("kitchen"));
    // Holds artwork fetches open, so a fetch is still in flight when the next value arrives.
    f.musicAssistant->hold(Op::artwork);

    f.musicAssistant->pushNowPlaying(followingID("kitchen"), followingValue(f, "kitchen", QStringLiteral("A"), first));
    // A second value with the same reference does not start another fetch.
    f.musicAssistant->pushNowPlaying(followingID("kitchen"), followingValue(f, "kitchen", QStringLiteral("B"), first));
    TestSupport::runPending();
    EXPECT_EQ(f.musicAssistant->callCount(Op::artwork), 1);
    // The fetch is made with the reference and the string "512".
    EXPECT_EQ(f.musicAssistant->callsOf(Op::artwork).first().arguments,
              (QStringList{QStringLiteral("art:1"), QStringLiteral("512")}));
    // The text is published at once, without an image.
    ASSERT_TRUE(f.infoCenter.info);
    EXPECT_EQ(f.infoCenter.info->title, QStringLiteral("B"));

    // A new reference starts a second fetch and cancels the first.
    f.musicAssistant->pushNowPlaying(followingID("kitchen"), followingValue(f, "kitchen", QStringLiteral("C"), second));
    TestSupport::runPending();
    EXPECT_EQ(f.musicAssistant->callCount(Op::artwork), 2);
    // The fetch for the first reference was cancelled when the reference changed.
    EXPECT_EQ(f.musicAssistant->cancellations(Op::artwork), 1);

    // Once released, the info centre shows the latest title, C.
    f.musicAssistant->release(Op::artwork);
    TestSupport::runPending();
    ASSERT_TRUE(f.infoCenter.info);
    EXPECT_EQ(f.infoCenter.info->title, QStringLiteral("C"));
}

TEST(FollowingArtworkTest, AFetchThatEndsAfterTheReferenceChangedIsNotApplied)
{
    PlayerModelFixture f;
    const ArtworkRef first(QStringLiteral("art:1"));
    f.select(QStringLiteral("kitchen"));
    // A source that finishes its fetch before it looks at the token.
    f.musicAssistant->hold(Op::artwork, {}, false);
    // The fetch for "art:1" starts and is held; value B then arrives without artwork.
    f.musicAssistant->pushNowPlaying(followingID("kitchen"), followingValue(f, "kitchen", QStringLiteral("A"), first));
    TestSupport::runPending();
    f.musicAssistant->pushNowPlaying(followingID("kitchen"), followingValue(f, "kitchen", QStringLiteral("B")));
    TestSupport::runPending();
    // The publication count after B; releasing the stale fetch must not add to it.
    const int publications = f.infoCenter.publications;

    f.musicAssistant->release(Op::artwork);
    TestSupport::runPending();
    EXPECT_EQ(f.infoCenter.publications, publications);
}

// systemSnapshot -------------------------------------------------------------------------------

struct SystemSnapshotCase {
    // Case name, also used as the generated test name.
    const char* id;
    NowPlaying::State state;
    std::optional<QString> title;
    std::optional<QString> artist;
    std::optional<double> duration;
    // Elapsed seconds as of the update time.
    double elapsed;
    // How far after the update time the snapshot is taken.
    double secondsSinceUpdate;
    // nullopt means the centre should show nothing for this value.
    std::optional<AudioCore::NowPlayingSnapshot> expected;
};

class SystemSnapshotTest : public ::testing::TestWithParam<SystemSnapshotCase> {};

TEST_P(SystemSnapshotTest, ShowsARemoteValueAsTheCentreExpects)
{
    const SystemSnapshotCase& c = GetParam();
    // The update time is fixed at 1000 s on the Date clock, so each case depends only on the
    // offset it adds.
    const NowPlaying::Date updated{std::chrono::seconds(1000)};
    const NowPlaying value(followingID("kitchen"), c.state, std::nullopt, c.title, c.artist, std::nullopt, c.duration,
                           c.elapsed, updated, std::nullopt, std::nullopt);
    // The offset is converted to the Date duration by duration_cast, which truncates; every case
    // uses whole seconds, so no time is lost.
    const auto at = updated + std::chrono::duration_cast<NowPlaying::Date::duration>(
                                  std::chrono::duration<double>(c.secondsSinceUpdate));
    EXPECT_EQ(Tavlen::OutputsController::systemSnapshot(value, at), c.expected);
}

namespace {

// Builds the expected snapshot with the given fields.
AudioCore::NowPlayingSnapshot followingSnapshotOf(QString title, QString artist, double duration, double elapsed,
                                         AudioCore::PlaybackState state)
{
    AudioCore::NowPlayingSnapshot snapshot;
    snapshot.title = std::move(title);
    snapshot.artist = std::move(artist);
    snapshot.duration = duration;
    snapshot.elapsed = elapsed;
    snapshot.state = state;
    return snapshot;
}

const QString followingSnapshotTitle = QStringLiteral("Song");
const QString followingSnapshotArtist = QStringLiteral("Band");

} // namespace

// Worked cases: playing with elapsed 100, 5 s later and duration 102 gives 100 + 5 = 105, capped
// to 102. Without a duration it gives 105 and duration 0. Loading is shown as paused with elapsed
// 3 not advanced. Paused elapsed 4 stays 4. Stopped gives no snapshot. NaN and negative values
// become 0. Missing title and artist become "Unknown title" and "Unknown Artist".
INSTANTIATE_TEST_SUITE_P(
    Cases, SystemSnapshotTest,
    ::testing::Values(
        SystemSnapshotCase{"stopped", NowPlaying::State::stopped, followingSnapshotTitle, followingSnapshotArtist, 100.0, 3, 0,
                           std::nullopt},
        SystemSnapshotCase{"loadingIsPaused", NowPlaying::State::loading, followingSnapshotTitle, followingSnapshotArtist, 100.0, 3, 5,
                           followingSnapshotOf(followingSnapshotTitle, followingSnapshotArtist, 100, 3, AudioCore::PlaybackState::paused)},
        SystemSnapshotCase{"playingCappedByDuration", NowPlaying::State::playing, followingSnapshotTitle, followingSnapshotArtist, 102.0,
                           100, 5, followingSnapshotOf(followingSnapshotTitle, followingSnapshotArtist, 102, 102, AudioCore::PlaybackState::playing)},
        SystemSnapshotCase{"playingWithoutDuration", NowPlaying::State::playing, followingSnapshotTitle, followingSnapshotArtist,
                           std::nullopt, 100, 5,
                           followingSnapshotOf(followingSnapshotTitle, followingSnapshotArtist, 0, 105, AudioCore::PlaybackState::playing)},
        SystemSnapshotCase{"unknownTitleAndArtist", NowPlaying::State::paused, std::nullopt, std::nullopt, 10.0, 4, 5,
                           followingSnapshotOf(QStringLiteral("Unknown title"), QStringLiteral("Unknown Artist"), 10, 4,
                                      AudioCore::PlaybackState::paused)},
        SystemSnapshotCase{"notANumber", NowPlaying::State::playing, followingSnapshotTitle, followingSnapshotArtist,
                           std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(), 5,
                           followingSnapshotOf(followingSnapshotTitle, followingSnapshotArtist, 0, 0, AudioCore::PlaybackState::playing)},
        SystemSnapshotCase{"negative", NowPlaying::State::paused, followingSnapshotTitle, followingSnapshotArtist, -4.0, -7, 5,
                           followingSnapshotOf(followingSnapshotTitle, followingSnapshotArtist, 0, 0, AudioCore::PlaybackState::paused)}),
    [](const ::testing::TestParamInfo<SystemSnapshotCase>& info) { return std::string(info.param.id); });

// A remote row ---------------------------------------------------------------------------------

TEST(FollowingRemoteRowTest, StartsTheSelectedOutputsQueueAtTheRowOrReportsTheRefusal)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    // Row 3 sends one edit call, addressed to the selected output, kitchen.
    f.model->outputs().playRemoteQueueRow(3);
    TestSupport::runPending();
    ASSERT_EQ(f.musicAssistant->callCount(Op::edit), 1);
    EXPECT_EQ(f.musicAssistant->callsOf(Op::edit).first().arguments.first(), QStringLiteral("kitchen"));

    // The next edit fails with a backend error; its message becomes the model's notice as is.
    f.musicAssistant->fail(Op::edit, MusicBackendError::backend(QStringLiteral("No such row.")));
    f.model->outputs().playRemoteQueueRow(99);
    TestSupport::runPending();
    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("No such row."));
}
