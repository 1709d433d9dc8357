// The transport command stream: order, one command in flight, the output of the moment of the
// action, routing per feed, failures, and the Now Playing routing of media keys.
#include "TavlenTestSupport/PlayerModelFixture.h"

#include "AudioCore/Player/Player.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "Support/CancelledError.h"
#include "TestSupport/LogCapture.h"

#include <stdexcept>

#include <gtest/gtest.h>

using AudioCore::RemoteCommand;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputDevice;
using MusicBackendKit::TransportCommand;
using MusicBackendKitTestSupport::FakeMusicBackend;
using TavlenTestSupport::PlayerModelFixture;
using Op = FakeMusicBackend::Operation;

TEST(PlayerModelCommandStreamTest, CommandsGoOneAfterAnotherEachAfterTheLastAnswered)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    // Holding the transport keeps the first command in flight, so the test can see that the other
    // two wait behind it.
    f.musicAssistant->hold(Op::transport);

    for (int i = 0; i < 3; ++i)
        f.model->send(TransportCommand::next());
    TestSupport::runPending();
    EXPECT_EQ(f.musicAssistant->callCount(Op::transport), 1);
    EXPECT_EQ(f.musicAssistant->waiting(Op::transport), 1);

    // Holding again right after the release keeps the second command pending, so the count can be
    // read after exactly one more call.
    f.musicAssistant->release(Op::transport);
    f.musicAssistant->hold(Op::transport);
    TestSupport::runPending();
    EXPECT_EQ(f.musicAssistant->callCount(Op::transport), 2);

    f.musicAssistant->release(Op::transport);
    TestSupport::runPending();
    EXPECT_EQ(PlayerModelFixture::transports(*f.musicAssistant),
              (QStringList{"kitchen next", "kitchen next", "kitchen next"}));
}

// Both commands are queued while kitchen is selected. Switching to office before they run does not
// change where they go.
TEST(PlayerModelCommandStreamTest, ACommandKeepsTheOutputSelectedWhenItWasSent)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    f.musicAssistant->hold(Op::transport);
    f.model->send(TransportCommand::play());
    f.model->send(TransportCommand::pause());

    f.select(QStringLiteral("office"));
    f.musicAssistant->release(Op::transport);
    TestSupport::runPending();

    EXPECT_EQ(PlayerModelFixture::transports(*f.musicAssistant), (QStringList{"kitchen play", "kitchen pause"}));
}

TEST(PlayerModelCommandStreamTest, ASendspinStreamOnThisMacRoutesLevelsToTheFolderBackend)
{
    PlayerModelFixture f;
    // With the Music Assistant feed on this Mac, transport goes to the Music Assistant backend for
    // this-mac, while volume and balance go to the folder backend.
    f.feedState->setFeed(LibraryBrowser::ThisMacFeed::musicAssistant);

    f.model->send(TransportCommand::play());
    f.model->send(TransportCommand::next());
    f.model->setVolume(0.5f);
    f.model->setBalance(0.5f);
    TestSupport::runPending();

    EXPECT_EQ(PlayerModelFixture::transports(*f.musicAssistant), (QStringList{"this-mac play", "this-mac next"}));
    EXPECT_EQ(PlayerModelFixture::transports(*f.folder),
              (QStringList{"this-mac setVolume 0.5", "this-mac setBalance 0.5"}));
}

TEST(PlayerModelCommandStreamTest, EveryFailedCommandGivesOneNoticeAndTheConsumerGoesOn)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    // Times::always makes every transport call fail, not only the first.
    f.musicAssistant->fail(Op::transport, MusicBackendError::unreachable(QStringLiteral("Server down.")),
                           FakeMusicBackend::Times::always);
    TestSupport::LogCapture log;

    f.model->send(TransportCommand::play());
    f.model->send(TransportCommand::next());
    f.model->send(TransportCommand::stop());
    TestSupport::runPending();

    // All three commands are still sent, so a failure does not stop the consumer. Each one logs
    // the error, and the notice shows the error's own message.
    EXPECT_EQ(f.musicAssistant->callCount(Op::transport), 3);
    EXPECT_EQ(log.lines().filter(QStringLiteral("backend: Server down.")).size(), 3);
    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Server down."));
}

namespace {

// id names the instance. thisMac picks the folder backend instead of a remote kitchen. balance
// picks setBalance instead of setVolume. missing is the capability set carried by the unsupported
// error. notice is whether a notice is expected.
struct PlayerModelBalanceRefusalCase {
    const char* id;
    bool thisMac;
    bool balance;
    BackendCapabilities missing;
    bool notice;
};

class PlayerModelBalanceRefusalTest : public testing::TestWithParam<PlayerModelBalanceRefusalCase> {};

} // namespace

TEST_P(PlayerModelBalanceRefusalTest, OnlyARemoteBalanceRefusalIsSilent)
{
    const PlayerModelBalanceRefusalCase& c = GetParam();
    PlayerModelFixture f;
    if (!c.thisMac)
        f.select(QStringLiteral("kitchen"));
    FakeMusicBackend& backend = c.thisMac ? *f.folder : *f.musicAssistant;
    backend.fail(Op::transport, MusicBackendError::unsupported(c.missing));

    if (c.balance)
        f.model->setBalance(0.5f);
    else
        f.model->setVolume(0.5f);
    TestSupport::runPending();

    EXPECT_EQ(backend.callCount(Op::transport), 1);
    if (c.notice) {
        ASSERT_TRUE(f.model->notice());
        EXPECT_EQ(f.model->notice()->text, QStringLiteral("This music source does not support that."));
        EXPECT_EQ(f.model->notice()->detail, std::nullopt);
    } else {
        EXPECT_EQ(f.model->notice(), std::nullopt);
    }
}

// The only silent case is a balance refused by a remote output whose missing set is exactly
// remoteOutputs. Adding the search bit, refusing on this Mac, or refusing a volume change each
// posts the notice.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerModelBalanceRefusalTest,
    testing::Values(
        PlayerModelBalanceRefusalCase{"remoteBalance", false, true, BackendCapabilities::remoteOutputs, false},
        PlayerModelBalanceRefusalCase{"thisMacBalance", true, true, BackendCapabilities::remoteOutputs, true},
        PlayerModelBalanceRefusalCase{"remoteVolume", false, false, BackendCapabilities::remoteOutputs, true},
        PlayerModelBalanceRefusalCase{"remoteBalanceOtherBits", false, true,
                           BackendCapabilities::remoteOutputs | BackendCapabilities::search, true}),
    [](const testing::TestParamInfo<PlayerModelBalanceRefusalCase>& info) { return std::string(info.param.id); });

TEST(PlayerModelCommandStreamTest, TheConsumerEndsWhenTheModelGoes)
{
    // The fixture is held by a pointer so that the model can be reset while the backends stay
    // alive.
    auto f = std::make_unique<PlayerModelFixture>();
    f->select(QStringLiteral("kitchen"));
    f->musicAssistant->hold(Op::transport);
    f->model->send(TransportCommand::play());
    f->model->send(TransportCommand::next());
    TestSupport::runPending();

    // The model is gone before the held command is answered, so the queued next has no consumer
    // left to send it.
    f->model.reset();
    f->musicAssistant->release(Op::transport);
    TestSupport::runPending();

    // The command in flight ends; the one behind it is dropped with the model.
    EXPECT_EQ(f->musicAssistant->callCount(Op::transport), 1);
}

TEST(NowPlayingRoutingTest, MediaKeysGoToTheLocalPlayerWhileThisMacPlaysItsOwnQueue)
{
    PlayerModelFixture f;
    const AudioCore::Track track = f.rig.wav(QStringLiteral("a"), 44100);
    // The local player has a queue of its own, and no remote output is selected.
    f.player->enqueue({track});

    f.commandCenter.send(RemoteCommand::play);
    f.rig.settle();

    EXPECT_NE(f.player->state(), AudioCore::PlaybackState::stopped);
    // The play key starts the local player and never reaches either backend as a transport
    // command.
    EXPECT_EQ(f.folder->callCount(Op::transport), 0);
    EXPECT_EQ(f.musicAssistant->callCount(Op::transport), 0);
    f.player->stop();
    f.rig.settle();
}

TEST(NowPlayingRoutingTest, MediaKeysOfARemoteOutputEnterTheStream)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    // A position change is offered while the output shows an item.
    NowPlaying playing = NowPlaying::idle(OutputDevice::ID(QStringLiteral("kitchen")), f.wallNow());
    playing.state = NowPlaying::State::playing;
    playing.duration = 200;
    f.musicAssistant->pushNowPlaying(OutputDevice::ID(QStringLiteral("kitchen")), playing);
    TestSupport::runPending();

    // The key and the position change become transport commands for kitchen, "next" and "seek 42",
    // while the local player stays stopped.
    f.commandCenter.send(RemoteCommand::nextTrack);
    AudioCore::RemoteCommandEvent position;
    position.positionTime = 42;
    f.commandCenter.send(RemoteCommand::changePlaybackPosition, position);
    f.rig.settle();

    EXPECT_EQ(PlayerModelFixture::transports(*f.musicAssistant), (QStringList{"kitchen next", "kitchen seek 42"}));
    EXPECT_EQ(f.player->state(), AudioCore::PlaybackState::stopped);
}
