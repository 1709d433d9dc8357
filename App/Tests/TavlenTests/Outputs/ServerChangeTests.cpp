// Music Assistant server changes and the connection watch: the output reset, the reload order,
// the fallback when no server remains, the reconnect while the music folder is active, and the
// drop timer on the manual clock.
#include "Controllers/OutputsController.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include "MusicBackendKit/MusicBackendError.h"
#include "NetworkTestSupport/ChannelRecorder.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using LibraryBrowser::LibraryFallbackController;
using LibraryBrowser::LibrarySourceController;
using LibraryBrowser::OutputSelection;
using MusicAssistantKit::ConnectionState;
using MusicAssistantKit::MusicAssistantServerConfiguration;
using MusicBackendKit::OutputDevice;
using MusicBackendKitTestSupport::FakeMusicBackend;
using NetworkTestSupport::ChannelRecorder;
using TavlenTestSupport::MusicAssistantServerRig;
using TavlenTestSupport::PlayerModelFixture;
using Op = FakeMusicBackend::Operation;

namespace {

// Only the name is set and every other field keeps its default. That is enough for these tests,
// which compare notices by name and pass std::nullopt to mean that no server remains.
MusicAssistantServerConfiguration serverChangeServer(const QString& name)
{
    MusicAssistantServerConfiguration configuration;
    configuration.name = name;
    return configuration;
}

// The calls that matter to a server change, in order, across the fakes.
QStringList serverChangeSteps(PlayerModelFixture& f)
{
    // Keeps the order of the shared call log, so a disconnect that comes before a connect reads as
    // {"disconnect", "connect"}.
    QStringList steps;
    for (const QString& line : f.callLog->lines()) {
        // Takes the second space-separated word of the line. For example, "musicAssistant
        // disconnect" gives "disconnect".
        const QString operation = line.section(QLatin1Char(' '), 1, 1);
        // The prefix check leaves out lines from the other fakes, and the word check leaves out
        // the Music Assistant backend's other calls, such as outputs or transport, so only connect
        // and disconnect remain.
        if (line.startsWith(QStringLiteral("musicAssistant ")) &&
            (operation == QStringLiteral("connect") || operation == QStringLiteral("disconnect")))
            steps << operation;
    }
    return steps;
}

void serverChangeConnect(PlayerModelFixture& f)
{
    // The watch is installed before connecting so that the controller sees the states that the
    // connect produces and can raise its connected flag.
    f.model->outputs().watchMusicAssistantConnection();
    f.musicAssistantServer.connect();
    // Each poll runs the queued work first, because the connected state reaches the controller
    // only through that work. A fatal failure here returns only from this helper, but it still
    // fails the test.
    ASSERT_TRUE(f.waitUntil([&] {
        TestSupport::runPending();
        return f.model->outputs().musicAssistantIsConnected();
    }));
}

// Takes the backend's states until one of `kind` (and `attempt`, when given) has come, then lets
// the model take it too; false when none comes.
bool reaches(ChannelRecorder<ConnectionState>& states, ConnectionState::Kind kind,
             std::optional<qint64> attempt = std::nullopt)
{
    // States of other kinds, or of the right kind with another attempt, are taken and thrown away.
    // A later call therefore starts after the state this one matched. For example,
    // reaches(reconnecting, 1) followed by reaches(reconnecting, 2) skips everything in between.
    while (const std::optional<ConnectionState> state = states.takeNext()) {
        if (state->kind == kind && (!attempt || state->attempt == *attempt)) {
            // Runs the model's handlers for the matched state before the caller checks the model.
            TestSupport::runPending();
            return true;
        }
    }
    return false;
}

// Runs the queued work, then waits for what the selection has scheduled (its drop answers on the
// next turn of the event loop).
void settleSelection(PlayerModelFixture& f)
{
    TestSupport::runPending();
    TestSupport::runTask(f.serverSelection->waitForPending());
}

} // namespace

// The old server is std::nullopt, so this is a first choice. runPending gives any queued notice
// the chance to post before the check.
TEST(ServerChangeTest, TheFirstChoicePostsNoNotice)
{
    PlayerModelFixture f;
    f.model->outputs().musicAssistantServerChanged(std::nullopt, serverChangeServer(QStringLiteral("Living Room Server")));
    TestSupport::runPending();
    EXPECT_FALSE(f.model->notice());
}

// The 23-character name "Downstairs Music Server" appears as "Downstairs Mus", its first 14
// characters, after the "Music Assistant: " prefix.
TEST(ServerChangeTest, AChangeNamesTheNewServerCutToFitTheNotice)
{
    PlayerModelFixture f;
    f.model->outputs().musicAssistantServerChanged(serverChangeServer(QStringLiteral("Living Room Server")),
                                         serverChangeServer(QStringLiteral("Downstairs Music Server")));
    TestSupport::runPending();
    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Music Assistant: Downstairs Mus"));
}

// The checks come before runPending, so the switch to this Mac and its notice happen at once
// inside the call. The runPending at the end drains the work that is still queued before the
// fixture goes away.
TEST(ServerChangeTest, ARemoteSpeakerGivesWayToThisMacWithANotice)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    f.model->outputs().activeMusicAssistantServerChanged();
    EXPECT_EQ(f.model->outputs().selectedOutput(), OutputDevice::thisMacID());
    EXPECT_EQ(f.model->outputs().outputSelection(), OutputSelection::thisMac());
    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Output switched to This Computer"));
    TestSupport::runPending();
}

// The leading output is already this Mac, so dropping the "office" member changes the output
// without posting any notice.
TEST(ServerChangeTest, ThisMacWithAMemberBecomesThisMacAloneWithoutANotice)
{
    PlayerModelFixture f;
    f.model->outputs().setOutputSelection(OutputSelection(OutputDevice::thisMacID(), {OutputDevice::ID(QStringLiteral("office"))}));
    f.model->outputs().activeMusicAssistantServerChanged();
    EXPECT_EQ(f.model->outputs().outputSelection(), OutputSelection::thisMac());
    EXPECT_FALSE(f.model->notice());
    TestSupport::runPending();
}

// Holding disconnect and outputs keeps each one pending until it is released, so the test can look
// at the state between the steps.
TEST(ServerChangeTest, WithMusicAssistantActiveTheBackendDisconnectsThenTheLibraryAndPickerReload)
{
    PlayerModelFixture f;
    QSignalSpy fallbackEvents(f.fallback.get(), &LibraryFallbackController::policyChanged);
    QSignalSpy reloads(f.librarySources.get(), &LibrarySourceController::libraryChanged);
    f.musicAssistant->hold(Op::disconnect);
    f.musicAssistant->hold(Op::outputs);
    f.model->outputs().musicAssistantServerChanged(serverChangeServer(QStringLiteral("A")), serverChangeServer(QStringLiteral("B")));
    TestSupport::runPending();
    // While the disconnect is held, no connect is logged, the library has not reloaded and the
    // outputs have not been asked for.
    EXPECT_EQ(serverChangeSteps(f), (QStringList{"disconnect"}));
    EXPECT_EQ(reloads.count(), 0);
    EXPECT_EQ(f.musicAssistant->callCount(Op::outputs), 0);

    // The library reloads before the picker lists the outputs again.
    f.musicAssistant->release(Op::disconnect);
    TestSupport::runPending();
    // Once the disconnect is answered, the library has already reloaded while the outputs request
    // is still held. This shows that the reload comes first.
    ASSERT_EQ(f.musicAssistant->waiting(Op::outputs), 1);
    EXPECT_EQ(reloads.count(), 1);
    // The Music Assistant source stays the selected one through the reload.
    EXPECT_EQ(f.librarySources->selectedID(), QStringLiteral("musicAssistant"));
    f.musicAssistant->release(Op::outputs);
    TestSupport::runPending();
    EXPECT_EQ(reloads.count(), 1);
    EXPECT_EQ(f.musicAssistant->callCount(Op::outputs), 1);
    EXPECT_EQ(fallbackEvents.count(), 0) << "no retry";
}

TEST(ServerChangeTest, NoServerWhileMusicAssistantIsActiveDisconnectsAndTellsTheFallback)
{
    PlayerModelFixture f;
    f.probesWait = true;
    QSignalSpy fallbackEvents(f.fallback.get(), &LibraryFallbackController::policyChanged);
    // The new server is std::nullopt, so the model has no server to move to and no name to put in
    // a notice.
    f.model->outputs().musicAssistantServerChanged(serverChangeServer(QStringLiteral("A")), std::nullopt);
    TestSupport::runPending();
    EXPECT_EQ(serverChangeSteps(f), (QStringList{"disconnect"}));
    // The fallback takes the failure of the active source and probes it.
    EXPECT_EQ(fallbackEvents.count(), 1);
    EXPECT_EQ(f.fallbackProbes, QStringList{"musicAssistant"});
    EXPECT_FALSE(f.model->notice());
}

// With the folder active and no new server, the backend is not touched at all and the fallback is
// not told.
TEST(ServerChangeTest, NoServerWhileTheFolderIsActiveDoesNothing)
{
    PlayerModelFixture f;
    f.librarySources->select(QStringLiteral("folder"), false);
    QSignalSpy fallbackEvents(f.fallback.get(), &LibraryFallbackController::policyChanged);
    f.model->outputs().musicAssistantServerChanged(serverChangeServer(QStringLiteral("A")), std::nullopt);
    TestSupport::runPending();
    EXPECT_TRUE(serverChangeSteps(f).isEmpty());
    EXPECT_EQ(fallbackEvents.count(), 0);
}

// The model connects while Music Assistant is active and then switches to the folder, so the
// backend is still connected when the server changes.
TEST(ServerChangeTest, FolderActiveAndConnectedAlsoMovesTheBackendToTheNewServer)
{
    PlayerModelFixture f;
    serverChangeConnect(f);
    f.librarySources->select(QStringLiteral("folder"), false);
    f.select(QStringLiteral("kitchen"));
    QSignalSpy fallbackEvents(f.fallback.get(), &LibraryFallbackController::policyChanged);
    QSignalSpy reloads(f.librarySources.get(), &LibrarySourceController::libraryChanged);

    f.model->outputs().musicAssistantServerChanged(serverChangeServer(QStringLiteral("A")), serverChangeServer(QStringLiteral("B")));
    // Checked before runPending: the kitchen output gives way to this Mac inside the call itself.
    EXPECT_EQ(f.model->outputs().selectedOutput(), OutputDevice::thisMacID());
    TestSupport::runPending();

    EXPECT_EQ(fallbackEvents.count(), 1) << "the retry";
    // The backend is moved to B even though the folder is active. It fetches the outputs once
    // after the connect, and it does not reload the library, because the active library is the
    // folder.
    EXPECT_EQ(serverChangeSteps(f), (QStringList{"disconnect", "connect"}));
    EXPECT_EQ(f.musicAssistant->callCount(Op::outputs), 1);
    EXPECT_EQ(reloads.count(), 0);
    ASSERT_TRUE(f.model->notice());
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Music Assistant: B"));
}

TEST(ServerChangeTest, AFailedReconnectEndsSilently)
{
    PlayerModelFixture f;
    serverChangeConnect(f);
    f.librarySources->select(QStringLiteral("folder"), false);
    // Set after serverChangeConnect, so the earlier connect succeeds and the connect made by the
    // server change fails.
    f.musicAssistant->fail(Op::connect, MusicBackendKit::MusicBackendError::unreachable(QStringLiteral("away")));
    f.model->outputs().musicAssistantServerChanged(std::nullopt, serverChangeServer(QStringLiteral("B")));
    TestSupport::runPending();
    EXPECT_EQ(serverChangeSteps(f), (QStringList{"disconnect", "connect"}));
    // After the failed connect the outputs are never fetched and no notice is posted.
    EXPECT_EQ(f.musicAssistant->callCount(Op::outputs), 0);
    EXPECT_FALSE(f.model->notice());
}

// Unlike the connected case above, the backend is never called here, and the kitchen output stays
// selected instead of giving way to this Mac.
TEST(ServerChangeTest, FolderActiveAndNotConnectedOnlyRetries)
{
    PlayerModelFixture f;
    f.librarySources->select(QStringLiteral("folder"), false);
    f.select(QStringLiteral("kitchen"));
    QSignalSpy fallbackEvents(f.fallback.get(), &LibraryFallbackController::policyChanged);
    f.model->outputs().musicAssistantServerChanged(serverChangeServer(QStringLiteral("A")), serverChangeServer(QStringLiteral("B")));
    TestSupport::runPending();
    EXPECT_EQ(fallbackEvents.count(), 1) << "the retry";
    EXPECT_TRUE(serverChangeSteps(f).isEmpty());
    EXPECT_EQ(f.model->outputs().selectedOutput(), OutputDevice::ID(QStringLiteral("kitchen")));
}

// The connection watch -------------------------------------------------------------------------

TEST(ConnectionWatchTest, AReconnectingSpellThatEndsWithinTenSecondsIsKept)
{
    PlayerModelFixture f;
    serverChangeConnect(f);
    ChannelRecorder<ConnectionState> states(f.musicAssistantServer.backend->connectionStates());
    // Aborting the server side drops the connection, which makes the backend start reconnecting.
    f.musicAssistantServer.server.abort();
    ASSERT_TRUE(reaches(states, ConnectionState::Kind::reconnecting));
    // The first reconnect (after about a second) finds the server again.
    f.clock().advance(std::chrono::seconds(9));
    ASSERT_TRUE(reaches(states, ConnectionState::Kind::authenticating));
    ASSERT_TRUE(reaches(states, ConnectionState::Kind::connected));
    // About 14 seconds have now passed since the drop, yet the selection is never asked to choose
    // again, because the connection came back within the spell.
    f.clock().advance(std::chrono::seconds(5));
    settleSelection(f);
    EXPECT_EQ(f.serverSelection->resolutionCount(), 0);
}

TEST(ConnectionWatchTest, OneReconnectingSpellOfTenSecondsDropsTheServerOnce)
{
    PlayerModelFixture f;
    serverChangeConnect(f);
    ChannelRecorder<ConnectionState> states(f.musicAssistantServer.backend->connectionStates());
    // Every reconnect attempt fails and the client keeps trying.
    f.musicAssistantServer.server.greeting = MusicAssistantServerRig::notServerInformation;
    f.musicAssistantServer.server.abort();
    // Attempt 1 marks the start of the spell. On the manual clock no time passes except through
    // advance().
    ASSERT_TRUE(reaches(states, ConnectionState::Kind::reconnecting, 1));
    f.clock().advance(std::chrono::seconds(4));
    ASSERT_TRUE(reaches(states, ConnectionState::Kind::reconnecting, 2));
    // That is 4000 + 5999 = 9999 ms since attempt 1, one millisecond short of the drop.
    f.clock().advance(std::chrono::milliseconds(5999));
    settleSelection(f);
    EXPECT_EQ(f.serverSelection->resolutionCount(), 0);
    // The total reaches 10000 ms, so the selection resolves once.
    f.clock().advance(std::chrono::milliseconds(1));
    settleSelection(f);
    EXPECT_EQ(f.serverSelection->resolutionCount(), 1);
    // Twenty more seconds of failing attempts do not drop the server again: one spell gives one
    // drop.
    f.clock().advance(std::chrono::seconds(20));
    settleSelection(f);
    EXPECT_EQ(f.serverSelection->resolutionCount(), 1);
}

TEST(ConnectionWatchTest, FailedDropsAtOnceAndStopsTheTimer)
{
    PlayerModelFixture f;
    serverChangeConnect(f);
    ChannelRecorder<ConnectionState> states(f.musicAssistantServer.backend->connectionStates());
    // The reconnect finds another server at the address: a final failure.
    f.musicAssistantServer.server.greeting = NetworkTestSupport::FakeMusicAssistantServer::serverInfoFrame(
        QStringLiteral("xyz"));
    f.musicAssistantServer.server.abort();
    ASSERT_TRUE(reaches(states, ConnectionState::Kind::reconnecting));
    // 1300 ms is enough for the first reconnect attempt, which then gets the greeting of the other
    // server.
    f.clock().advance(std::chrono::milliseconds(1300));
    ASSERT_TRUE(reaches(states, ConnectionState::Kind::failed));
    settleSelection(f);
    // The drop comes after only 1.3 seconds, without waiting for the ten-second spell, and the
    // connected flag is cleared.
    EXPECT_EQ(f.serverSelection->resolutionCount(), 1);
    EXPECT_FALSE(f.model->outputs().musicAssistantIsConnected());
    // Ten more seconds would pass the spell limit, but the count stays at 1 because the failure
    // stopped the timer.
    f.clock().advance(std::chrono::seconds(10));
    settleSelection(f);
    EXPECT_EQ(f.serverSelection->resolutionCount(), 1);
}

TEST(ConnectionWatchTest, TheConnectedFlagFollowsTheStatesAndAnEmptyActivityRearms)
{
    const QList<MusicBackendKit::OutputActivity> office{
        MusicBackendKit::OutputActivity(OutputDevice::ID(QStringLiteral("office")), QStringLiteral("Office"),
                                        MusicBackendKit::NowPlaying::State::stopped, std::nullopt, 1.0)};
    PlayerModelFixture f;
    // Both watches are installed before runPending, so the first empty activity list and the first
    // connection state both reach the controller.
    f.model->outputs().watchPlaybackActivity();
    f.model->outputs().watchMusicAssistantConnection();
    TestSupport::runPending();
    EXPECT_FALSE(f.model->outputs().musicAssistantIsConnected());
    // Without a server the backend lists no activity, which arms the connected handling.
    EXPECT_TRUE(f.model->outputs().activityAfterConnect());

    // Once the office is reported, the flag rises and the handling is disarmed because the
    // activity list is not empty.
    ASSERT_TRUE(f.serverReports(office));
    EXPECT_TRUE(f.model->outputs().musicAssistantIsConnected());
    EXPECT_FALSE(f.model->outputs().activityAfterConnect());

    // The connection drops and comes back while the office is still listed (its refetch is
    // held): the flag stays through authenticating, and the `connected` leaves the handling
    // disarmed because the activity is not empty.
    ChannelRecorder<ConnectionState> states(f.musicAssistantServer.backend->connectionStates());
    // The reply of players/all is held, so the refetch after the reconnect cannot replace the
    // office with an empty list before the checks.
    f.musicAssistantServer.server.script(QStringLiteral("players/all"),
                                         NetworkTestSupport::FakeMusicAssistantServer::Script::held(
                                             QStringLiteral("[]")));
    f.musicAssistantServer.server.abort();
    ASSERT_TRUE(reaches(states, ConnectionState::Kind::reconnecting));
    f.clock().advance(std::chrono::milliseconds(1300));
    ASSERT_TRUE(reaches(states, ConnectionState::Kind::authenticating));
    EXPECT_TRUE(f.model->outputs().musicAssistantIsConnected());
    ASSERT_TRUE(reaches(states, ConnectionState::Kind::connected));
    EXPECT_TRUE(f.model->outputs().musicAssistantIsConnected());
    EXPECT_EQ(f.model->outputs().activity(), office);
    EXPECT_FALSE(f.model->outputs().activityAfterConnect());
    // Lets the held empty reply go before the next step.
    f.musicAssistantServer.server.releaseHeld();

    // A disconnect clears the flag and empties the activity.
    f.musicAssistantServer.disconnect();
    ASSERT_TRUE(f.waitUntil([&] {
        TestSupport::runPending();
        return !f.model->outputs().musicAssistantIsConnected() && f.model->outputs().activity().isEmpty();
    }));
    EXPECT_TRUE(f.model->outputs().activityAfterConnect());

    // Connected again with no activity listed: the handling stays armed.
    f.musicAssistantServer.showActivity({});
    ASSERT_TRUE(f.waitUntil([&] {
        TestSupport::runPending();
        return f.model->outputs().musicAssistantIsConnected();
    }));
    EXPECT_TRUE(f.model->outputs().activityAfterConnect());

    // The backend outlives the model: its later states reach nothing.
    f.model.reset();
    f.musicAssistantServer.disconnect();
    TestSupport::runPending();
}
