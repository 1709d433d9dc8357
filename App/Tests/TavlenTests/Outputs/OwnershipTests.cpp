// One-owner playback: adopting an output that plays by itself, stopping the other owners when
// playback starts here, a Sendspin stream the server starts on This Mac, and the quit stop.
#include "Controllers/OutputsController.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include "AudioCore/Player/Player.h"
#include "MusicAssistantKit/MARequest.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "TestSupport/LogCapture.h"

#include <gtest/gtest.h>

using LibraryBrowser::OutputSelection;
using LibraryBrowser::ThisMacFeed;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputActivity;
using MusicBackendKit::OutputDevice;
using MusicBackendKit::PlayMode;
using MusicBackendKit::PlayRequest;
using MusicBackendKitTestSupport::FakeMusicBackend;
using TavlenTestSupport::PlayerModelFixture;
using Op = FakeMusicBackend::Operation;

namespace {

OutputDevice::ID ownershipID(const char* raw)
{
    return OutputDevice::ID(QString::fromUtf8(raw));
}

// Only the id, display name, state and updatedAt vary; the fourth argument is always left empty
// here, and updatedAt is the value that changes between reports of one output.
OutputActivity ownershipEntry(const char* id, const QString& name, NowPlaying::State state, double updatedAt)
{
    return OutputActivity(ownershipID(id), name, state, std::nullopt, updatedAt);
}

// The local player playing a long track.
void ownershipPlayLocally(PlayerModelFixture& f)
{
    // settle lets the rig process the queued work before the state is checked. ASSERT_EQ in a void
    // helper only returns from the helper, so a failure here does not stop the calling test.
    f.player->enqueue({f.rig.wav(QStringLiteral("a"), 441000)});
    f.player->play();
    f.rig.settle();
    ASSERT_EQ(f.player->state(), AudioCore::PlaybackState::playing);
}

// Keeps call-log lines that contain " transport " and whose fourth space-separated field is "3",
// and joins their first and third fields. For example, fields "folder", x, "this-mac", "3" become
// "folder this-mac". Results keep log order, so tests can check the sequence.
QStringList ownershipStops(const PlayerModelFixture& f)
{
    QStringList result;
    for (const QString& line : f.callLog->lines())
        if (line.contains(QStringLiteral(" transport ")) && line.section(QLatin1Char(' '), 3, 3) == QStringLiteral("3"))
            result << line.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') + line.section(QLatin1Char(' '), 2, 2);
    return result;
}

} // namespace

// Activity and adoption --------------------------------------------------------------------------

TEST(OwnershipActivityTest, TheFirstListAdoptsAPlayingSpeakerAndLaterListsOnlyNewlyStartedOnes)
{
    PlayerModelFixture f;
    f.model->outputs().watchPlaybackActivity();
    // Runs the pending work so the watch is in place before the first report arrives.
    TestSupport::runPending();
    const QString longName = QStringLiteral("Kitchen Speaker With A Long Name");
    const OutputActivity kitchen = ownershipEntry("kitchen", longName, NowPlaying::State::playing, 5);
    const OutputActivity office = ownershipEntry("office", QStringLiteral("Office"), NowPlaying::State::playing, 4);

    // This is the first list after connecting, and both entries are playing. The expectations
    // below show that kitchen, with updatedAt 5 against office's 4, becomes the selected output.
    ASSERT_TRUE(f.serverReports({kitchen, office}));
    EXPECT_EQ(f.model->outputs().selectedOutput(), ownershipID("kitchen"));
    ASSERT_TRUE(f.model->notice());
    // The notice shortens the name to 23 characters, so "Output: " (8) plus 23 gives the 31
    // checked next.
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Output: ") + longName.left(23));
    EXPECT_EQ(f.model->notice()->text.size(), 31);
    EXPECT_TRUE(f.musicAssistant->hasNowPlayingConsumer(ownershipID("kitchen")));
    // The first-list handling has been used up, so later lists adopt only outputs that were not
    // playing before.
    EXPECT_FALSE(f.model->outputs().activityAfterConnect());

    // The office was playing in the list before: not adopted.
    OutputActivity officeLater = office;
    // Only updatedAt changes. Office was already playing in the previous list, so the selection
    // stays on kitchen.
    officeLater.updatedAt = 6;
    ASSERT_TRUE(f.serverReports({kitchen, officeLater}));
    EXPECT_EQ(f.model->outputs().selectedOutput(), ownershipID("kitchen"));

    // The garden has just started.
    ASSERT_TRUE(f.serverReports(
        {kitchen, officeLater, ownershipEntry("garden", QStringLiteral("Garden"), NowPlaying::State::playing, 7)}));
    // Garden is absent from the previous list and arrives playing, so it takes over the selection
    // and the notice.
    EXPECT_EQ(f.model->outputs().selectedOutput(), ownershipID("garden"));
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Output: Garden"));
}

TEST(OwnershipActivityTest, NothingIsAdoptedWhileTheSelectedOutputPlaysOrLoads)
{
    // Both states count as the selected output being busy, so each pass builds a fresh fixture and
    // expects no adoption.
    for (const NowPlaying::State state : {NowPlaying::State::playing, NowPlaying::State::loading}) {
        PlayerModelFixture f;
        f.model->outputs().watchPlaybackActivity();
        f.select(QStringLiteral("kitchen"));
        NowPlaying value = NowPlaying::idle(ownershipID("kitchen"), f.wallNow());
        value.state = state;
        // Marks the selected kitchen output as playing or loading before the report comes in.
        f.model->outputs().setNowPlaying(value);
        // As a first list, this playing office entry would otherwise be adopted, as in the
        // previous test.
        ASSERT_TRUE(f.serverReports({ownershipEntry("office", QStringLiteral("Office"), NowPlaying::State::playing, 5)}));
        EXPECT_EQ(f.model->outputs().selectedOutput(), ownershipID("kitchen"));
    }
}

TEST(OwnershipActivityTest, AnEmptyListRearmsTheConnectedHandling)
{
    PlayerModelFixture f;
    f.model->outputs().watchPlaybackActivity();
    f.select(QStringLiteral("kitchen"));
    // A stopped entry is not adopted, yet this first list still consumes the after-connect
    // handling.
    ASSERT_TRUE(f.serverReports({ownershipEntry("office", QStringLiteral("Office"), NowPlaying::State::stopped, 5)}));
    EXPECT_FALSE(f.model->outputs().activityAfterConnect());
    // An empty list clears the stored activity and re-arms the first-list handling, as if
    // connecting again.
    ASSERT_TRUE(f.serverReports({}));
    EXPECT_TRUE(f.model->outputs().activityAfterConnect());
    EXPECT_TRUE(f.model->outputs().activity().isEmpty());

    // Connected again, the selected output stopped: a paused speaker is adopted too.
    ASSERT_TRUE(f.serverReports({ownershipEntry("office", QStringLiteral("Office"), NowPlaying::State::paused, 9)}));
    EXPECT_EQ(f.model->outputs().selectedOutput(), ownershipID("office"));
}

TEST(OwnershipActivityTest, AnUnknownIdShowsItsIdText)
{
    PlayerModelFixture f;
    // No activity list has named this id, so the notice falls back to the raw id text.
    f.model->outputs().adopt(ownershipID("player-7f"));
    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Output: player-7f"));
}

TEST(OwnershipActivityTest, AdoptingWhileTheLocalPlayerPlaysStopsThisMacsOwnQueue)
{
    PlayerModelFixture f;
    ownershipPlayLocally(f);
    // Clearing the log means only the stops caused by adopt are counted.
    f.callLog->clear();
    TestSupport::LogCapture log;

    f.model->outputs().adopt(ownershipID("kitchen"));
    TestSupport::runPending();

    // The local queue belongs to the folder backend on this-mac, and it is the only stop sent.
    EXPECT_EQ(ownershipStops(f), (QStringList{"folder this-mac"}));
    EXPECT_TRUE(log.contains(QStringLiteral("adopting the playing Music Assistant output")));
}

TEST(OwnershipActivityTest, AdoptingWhileNothingSoundsSendsNoStop)
{
    PlayerModelFixture f;
    f.model->outputs().adopt(ownershipID("kitchen"));
    TestSupport::runPending();
    // With nothing playing locally, adopting sends no transport call at all.
    EXPECT_TRUE(ownershipStops(f).isEmpty());
}

TEST(OwnershipActivityTest, TheWatchEndsWithTheModel)
{
    // The backend outlives the model: once the model is gone nobody listens, so connecting fetches
    // no activity.
    {
        PlayerModelFixture f;
        f.model->outputs().watchPlaybackActivity();
        TestSupport::runPending();
        // Destroys the model while the fixture, and its backend, live on. runPending lets the
        // teardown finish before connecting.
        f.model.reset();
        TestSupport::runPending();
        f.musicAssistantServer.connect();
        // A request sent after the connection follows any fetch the connection started.
        try {
            // Only the arrival of the info request matters, so any error from performing it is
            // ignored.
            TestSupport::runTask(f.musicAssistantServer.backend->perform(MusicAssistantKit::MARequest::info()));
        } catch (...) {
        }
        // Requests reach the server in order, so once info is seen, any players/all fetch started
        // by the connection would already be recorded.
        ASSERT_TRUE(f.waitUntil([&] { return !f.musicAssistantServer.server.requestsOf(QStringLiteral("info")).isEmpty(); }));
        EXPECT_TRUE(f.musicAssistantServer.server.requestsOf(QStringLiteral("players/all")).isEmpty());
    }
    // While the model watches, the same connection fetches the players.
    PlayerModelFixture f;
    f.model->outputs().watchPlaybackActivity();
    f.musicAssistantServer.connect();
    EXPECT_TRUE(f.waitUntil(
        [&] { return !f.musicAssistantServer.server.requestsOf(QStringLiteral("players/all")).isEmpty(); }));
}

// stopOthers ------------------------------------------------------------------------------------

TEST(OwnershipStopOthersTest, StopsGoOneAfterAnotherAndFailuresAreIgnored)
{
    PlayerModelFixture f;
    f.model->outputs().watchPlaybackActivity();
    f.select(QStringLiteral("kitchen"));
    // Kitchen is reported playing while selected. After switching to office, kitchen counts as
    // another owner.
    ASSERT_TRUE(f.serverReports({ownershipEntry("kitchen", QStringLiteral("Kitchen"), NowPlaying::State::playing, 1)}));
    f.select(QStringLiteral("office"));
    f.feedState->setFeed(ThisMacFeed::musicAssistant);
    // Streaming into This Mac adds this-mac as a second owner to stop.
    ASSERT_TRUE(f.streamIntoThisMac());
    // Holding this-mac's transport keeps the first stop pending. The single failure queued next
    // makes that stop fail once it is released.
    f.musicAssistant->hold(Op::transport, QStringLiteral("this-mac"));
    f.musicAssistant->fail(Op::transport, MusicBackendError::unreachable(QStringLiteral("x")),
                           FakeMusicBackend::Times::once, QStringLiteral("this-mac"));
    f.callLog->clear();

    const auto stops = f.model->outputs().stopOthers(ownershipID("office"));
    ASSERT_TRUE(stops);
    TestSupport::runPending();
    // While this-mac's stop is held, kitchen's has not been sent, so the stops go one at a time.
    EXPECT_EQ(ownershipStops(f), (QStringList{"musicAssistant this-mac"}));
    EXPECT_FALSE(stops->isSettled());

    // Releasing delivers the queued failure. The task carries on to kitchen anyway and settles.
    f.musicAssistant->release(Op::transport, QStringLiteral("this-mac"));
    TestSupport::runPending();
    EXPECT_EQ(ownershipStops(f), (QStringList{"musicAssistant this-mac", "musicAssistant kitchen"}));
    EXPECT_TRUE(stops->isSettled());
    // The failed stop shows no notice.
    EXPECT_FALSE(f.model->notice());
}

TEST(OwnershipStopOthersTest, NothingToStopGivesNoTask)
{
    PlayerModelFixture f;
    // With no other owner playing, stopOthers returns an empty result instead of a task.
    EXPECT_FALSE(f.model->outputs().stopOthers(OutputDevice::thisMacID()));
}

// streamStarted ---------------------------------------------------------------------------------

TEST(OwnershipStreamStartedTest, AfterARequestedMoveOnlyTheFeedChanges)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    NowPlaying value = NowPlaying::idle(ownershipID("kitchen"), f.wallNow());
    value.state = NowPlaying::State::playing;
    f.model->outputs().setNowPlaying(value);
    // Moving from the playing kitchen to This Mac is a requested move, which sets the own-stream
    // flag that streamStarted later consumes.
    f.model->outputs().selectOutput(OutputDevice::thisMacID());
    TestSupport::runPending();
    // Clearing the notice left by the move means the check below sees only what streamStarted
    // does.
    f.model->setNotice(std::nullopt);
    f.callLog->clear();

    f.model->outputs().streamStarted();
    TestSupport::runPending();

    EXPECT_EQ(f.feedState->feed(), ThisMacFeed::musicAssistant);
    // streamStarted clears the own-stream flag, switches the feed and sends no stops.
    EXPECT_FALSE(f.model->outputs().ownStreamRequested());
    EXPECT_FALSE(f.model->notice());
    EXPECT_TRUE(ownershipStops(f).isEmpty());
}

TEST(OwnershipStreamStartedTest, AnUnrequestedStreamAdoptsThisMacAndStopsTheOthers)
{
    PlayerModelFixture f;
    f.model->outputs().watchPlaybackActivity();
    f.select(QStringLiteral("kitchen"));
    ASSERT_TRUE(f.serverReports({ownershipEntry("kitchen", QStringLiteral("Kitchen"), NowPlaying::State::playing, 1)}));
    f.callLog->clear();

    // No own stream was requested, so the server-started stream is adopted and kitchen is stopped.
    f.model->outputs().streamStarted();
    TestSupport::runPending();

    EXPECT_EQ(f.model->outputs().selectedOutput(), OutputDevice::thisMacID());
    EXPECT_EQ(f.feedState->feed(), ThisMacFeed::musicAssistant);
    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Output: This Computer"));
    EXPECT_EQ(ownershipStops(f), (QStringList{"musicAssistant kitchen"}));
}

TEST(OwnershipStreamStartedTest, AFailedOwnStreamRequestDoesNotHideALaterServerStartedStream)
{
    // The own-stream flag is cleared when its request fails, so a stream the server starts on
    // This Mac later, after the user moved to another speaker, is adopted.
    PlayerModelFixture f;
    f.model->outputs().watchPlaybackActivity();
    // The play request fails once. The expectation below shows the own-stream flag is cleared
    // rather than left set.
    f.musicAssistant->fail(Op::play, MusicBackendError::unreachable(QStringLiteral("The server is away.")));
    f.model->outputs().playFromLibrary(
        PlayRequest{{MediaID(MediaKind::track, QStringLiteral("1"))}, PlayMode::replace(0)});
    TestSupport::runPending();
    EXPECT_FALSE(f.model->outputs().ownStreamRequested());

    // The user moves to speakerB, which is then reported playing, so it is the owner streamStarted
    // must stop.
    f.model->outputs().selectOutput(ownershipID("speakerB"));
    ASSERT_TRUE(f.serverReports({ownershipEntry("speakerB", QStringLiteral("B"), NowPlaying::State::playing, 1)}));
    f.callLog->clear();

    f.model->outputs().streamStarted();
    TestSupport::runPending();

    EXPECT_EQ(f.model->outputs().selectedOutput(), OutputDevice::thisMacID());
    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Output: This Computer"));
    EXPECT_EQ(ownershipStops(f), (QStringList{"musicAssistant speakerB"}));
}

// Quit ------------------------------------------------------------------------------------------

namespace {

// Pumps pending work on each poll until the controller reports the connection; a failed wait
// returns only from this helper.
void ownershipConnect(PlayerModelFixture& f)
{
    f.model->outputs().watchMusicAssistantConnection();
    f.musicAssistantServer.connect();
    ASSERT_TRUE(f.waitUntil([&] {
        TestSupport::runPending();
        return f.model->outputs().musicAssistantIsConnected();
    }));
}

} // namespace

TEST(OwnershipQuitTest, NoStopTaskWhenOffNotConnectedOrThisMacPlaysItsOwnQueue)
{
    {
        // The quit stop is turned off by the setting, so no task is made even while connected with
        // a selected speaker.
        PlayerModelFixture f({{QStringLiteral("musicAssistant.stopOnQuit"), false}});
        ownershipConnect(f);
        f.select(QStringLiteral("kitchen"));
        EXPECT_FALSE(f.model->outputs().stopPlaybackForQuit());
    }
    {
        // Without connecting, there is no server to stop, so no task is made.
        PlayerModelFixture f;
        f.select(QStringLiteral("kitchen"));
        EXPECT_FALSE(f.model->outputs().stopPlaybackForQuit());
    }
    {
        PlayerModelFixture f;
        ownershipConnect(f);
        // This Mac plays its own local queue, so quitting needs no server stop.
        ownershipPlayLocally(f);
        EXPECT_FALSE(f.model->outputs().stopPlaybackForQuit());
    }
}

TEST(OwnershipQuitTest, AGroupFedToThisMacIsStoppedAllAtOnce)
{
    // The setting is given as the string "yes", and the quit task is still created below.
    PlayerModelFixture f({{QStringLiteral("musicAssistant.stopOnQuit"), QStringLiteral("yes")}});
    ownershipConnect(f);
    f.select(QStringLiteral("kitchen"));
    f.model->outputs().setOutputSelection(OutputSelection(ownershipID("kitchen"), {ownershipID("office")}));
    f.feedState->setFeed(ThisMacFeed::musicAssistant);
    // Holding every transport keeps all the stops pending, so the count below shows how many were
    // sent at once.
    f.musicAssistant->hold(Op::transport);
    f.callLog->clear();

    const auto quit = f.model->outputs().stopPlaybackForQuit();
    ASSERT_TRUE(quit);
    TestSupport::runPending();
    // All three stops (both group members and this-mac) are in flight together, unlike stopOthers,
    // which sends them one after another.
    EXPECT_EQ(f.musicAssistant->waiting(Op::transport), 3);
    EXPECT_EQ(ownershipStops(f),
              (QStringList{"musicAssistant kitchen", "musicAssistant office", "musicAssistant this-mac"}));

    f.musicAssistant->release(Op::transport);
    TestSupport::runPending();
    EXPECT_TRUE(quit->isSettled());
}

TEST(OwnershipQuitTest, ASilentServerIsGivenUpAfterOneAndAHalfSeconds)
{
    PlayerModelFixture f;
    ownershipConnect(f);
    f.select(QStringLiteral("kitchen"));
    f.musicAssistant->hold(Op::transport);
    TestSupport::LogCapture log;

    const auto quit = f.model->outputs().stopPlaybackForQuit();
    ASSERT_TRUE(quit);
    TestSupport::runPending();
    // At 1499 ms the held stop is still unanswered and the task is not settled.
    f.clock().advance(std::chrono::milliseconds(1499));
    TestSupport::runPending();
    EXPECT_FALSE(quit->isSettled());

    // One more millisecond reaches 1500 ms, and the task settles through the timeout, which the
    // log records.
    f.clock().advance(std::chrono::milliseconds(1));
    TestSupport::runPending();
    EXPECT_TRUE(quit->isSettled());
    EXPECT_TRUE(log.contains(QStringLiteral("quit stop timed out")));
    // The held transport is released only after the quit task has already settled without it.
    f.musicAssistant->release(Op::transport);
}
