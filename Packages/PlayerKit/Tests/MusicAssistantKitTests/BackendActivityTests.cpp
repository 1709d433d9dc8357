// Playback activity against the scripted server: first values by connection state, debounced
// refetches after player and queue events, the refetch after a reconnect, stopping with the
// connection or the last subscriber, failed snapshots and the player cache.
#include "BackendFixture.h"

#include "MusicAssistantKit/Client/MusicAssistantError.h"

#include "MusicBackendKit/OutputActivity.h"
#include "MusicBackendKit/TransportCommand.h"

#include "TestSupport/LogCapture.h"

#include <memory>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using namespace NetworkTestSupport::MusicAssistantJSON;
using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputActivity;
using MusicBackendKit::OutputDevice;
using NetworkTestSupport::ChannelRecorder;
using NetworkTestSupport::spinFor;
using NetworkTestSupport::spinUntil;

// SetUp scripts players/all with p1 playing and p2 with player()'s defaults, which activityOf
// expects to read as stopped, and an empty queue list, so each test starts from a known snapshot.
class BackendActivityTest : public BackendTest {
protected:
    using Activity = QList<OutputActivity>;

    void SetUp() override
    {
        playersAre(u"playing"_s);
        server.script(u"player_queues/all"_s, Script::result(u"[]"_s));
    }

    // Later snapshots read the new state; a running watch sees it only after an event makes it
    // refetch.
    void playersAre(const QString& state)
    {
        server.script(u"players/all"_s, Script::result(jsonText(QJsonArray{
                                            player(u"p1"_s, {{"playback_state", state}}), player(u"p2"_s)})));
    }

    // Expected list for the scripted players: p1 in state first, p2 stopped, both with the two
    // optional fields empty.
    static Activity activityOf(NowPlaying::State first)
    {
        return {OutputActivity(OutputDevice::ID(u"p1"_s), u"p1"_s, first, std::nullopt, std::nullopt),
                OutputActivity(OutputDevice::ID(u"p2"_s), u"p2"_s, NowPlaying::State::stopped, std::nullopt,
                               std::nullopt)};
    }

    // Each snapshot requests players/all once, so the count of those requests counts snapshots.
    qsizetype snapshots() const { return server.requestsOf(u"players/all"_s).size(); }

    // Advances the fake clock, runs tasks that became due and spins the event loop so replies and
    // publications land.
    void step(std::chrono::nanoseconds duration)
    {
        clock.advance(duration);
        TestSupport::runPending();
        spinFor(2);
    }

    // Pushes the events and waits until the backend has looked at every one of them.
    void pushQuietly(const QString& name, int count)
    {
        // Waiting on the backend's own event counter, not on time, makes the check independent of
        // how fast events are delivered.
        const qint64 seen = backend->activityEventsSeen();
        for (int i = 0; i < count; ++i)
            server.pushEvent(name, u"p1"_s);
        ASSERT_TRUE(spinUntil([&] { return backend->activityEventsSeen() == seen + count; }));
    }

    // Pushes the events, waits until the backend has looked at all of them and checks that they
    // scheduled a refetch.
    void pushEvents(const QString& name, int count)
    {
        pushQuietly(name, count);
        ASSERT_TRUE(backend->isActivityRefetchPending());
    }

    TestSupport::LogCapture log;
};

TEST_F(BackendActivityTest, WithoutAConnectionOneEmptyListThenTheFirstRealOne)
{
    ChannelRecorder<Activity> activity(backend->playbackActivity());
    // Before any connection the stream publishes one empty list at once, and nothing more until
    // connecting.
    EXPECT_EQ(activity.takeNext(), Activity());
    EXPECT_TRUE(activity.noneArrives());
    connectNow();
    EXPECT_EQ(activity.takeNext(), activityOf(NowPlaying::State::playing));
    EXPECT_EQ(backend->lastActivity(), activityOf(NowPlaying::State::playing));
    // A plain connected state is no reconnect: only the initial snapshot was taken.
    EXPECT_TRUE(activity.noneArrives());
    EXPECT_EQ(snapshots(), 1);
    EXPECT_EQ(server.requestsOf(u"player_queues/all"_s).size(), 1);
}

TEST_F(BackendActivityTest, ASubscriberOfARunningWatchGetsTheLastListAtOnceEvenEmpty)
{
    connectNow();
    // Holding the reply keeps the first subscriber's snapshot in flight, so the second joins a
    // running watch whose last list is still the empty one.
    server.script(u"players/all"_s, Script::held(u"[]"_s));
    ChannelRecorder<Activity> first(backend->playbackActivity());
    ASSERT_TRUE(spinUntil([&] { return server.heldCount(u"players/all"_s) == 1; }));
    EXPECT_TRUE(first.noneArrives());
    ChannelRecorder<Activity> second(backend->playbackActivity());
    EXPECT_EQ(second.takeNext(), Activity());
    server.releaseHeld();
    EXPECT_EQ(first.takeNext(), Activity());
    EXPECT_EQ(second.takeNext(), Activity());
}

TEST_F(BackendActivityTest, ABurstOfEventsGivesOneSnapshotAfterTheDebounce)
{
    connectNow();
    ChannelRecorder<Activity> activity(backend->playbackActivity());
    ASSERT_TRUE(activity.takeNext());
    // These two event names are seen but schedule no refetch.
    pushQuietly(u"queue_time_updated"_s, 1);
    pushQuietly(u"player_config_updated"_s, 1);
    EXPECT_FALSE(backend->isActivityRefetchPending());

    // Holding both requests lets the test count them while in flight.
    server.script(u"players/all"_s, Script::held(u"[]"_s));
    server.script(u"player_queues/all"_s, Script::held(u"[]"_s));
    pushEvents(u"player_updated"_s, 10);
    // 100ms after the burst no refetch has run, by 150ms one has, so the debounce ends between the
    // two; ten events give one snapshot.
    step(100ms);
    EXPECT_EQ(snapshots(), 1);
    step(50ms);
    // Both lists are asked for at once.
    ASSERT_TRUE(spinUntil([&] { return server.heldCount() == 2; }));
    server.releaseHeld();
    // The held replies are empty lists, so the refetch publishes an empty list.
    EXPECT_EQ(activity.takeNext(), Activity());
    // A further second brings no more snapshots.
    step(1s);
    EXPECT_TRUE(activity.noneArrives());
    EXPECT_EQ(snapshots(), 2);
}

TEST_F(BackendActivityTest, AnUnchangedListIsPublishedAgain)
{
    connectNow();
    ChannelRecorder<Activity> activity(backend->playbackActivity());
    EXPECT_EQ(activity.takeNext(), activityOf(NowPlaying::State::playing));
    pushEvents(u"queue_updated"_s, 1);
    step(150ms);
    // The refetch publishes the same list again even though nothing changed.
    EXPECT_EQ(activity.takeNext(), activityOf(NowPlaying::State::playing));
    playersAre(u"paused"_s);
    // Re-scripting alone publishes nothing; this event's refetch is what reads paused.
    pushEvents(u"player_added"_s, 1);
    step(150ms);
    EXPECT_EQ(activity.takeNext(), activityOf(NowPlaying::State::paused));
}

TEST_F(BackendActivityTest, AReconnectTakesOneSnapshotAtOnce)
{
    connectNow();
    ChannelRecorder<Activity> activity(backend->playbackActivity());
    ASSERT_TRUE(activity.takeNext());
    ChannelRecorder<State> states(backend->connectionStates());
    ASSERT_EQ(states.takeNext(), State::connected());
    // Dropping the connection moves the state to reconnecting(1).
    server.abort();
    EXPECT_EQ(states.takeNext(), State::reconnecting(1));
    // Advancing 1300ms lets the scheduled reconnect run.
    advanceServing(1300ms);
    ASSERT_TRUE(spinUntil([&] { return states.values().constLast() == State::connected(); }));
    EXPECT_TRUE(activity.takeNext());
    EXPECT_TRUE(activity.noneArrives());
    // The first connection's snapshot plus one taken at once after the reconnect, with no debounce
    // wait.
    EXPECT_EQ(snapshots(), 2);
}

TEST_F(BackendActivityTest, DisconnectEmptiesEveryListAndKeepsTheStreamsOpen)
{
    connectNow();
    ChannelRecorder<Activity> first(backend->playbackActivity());
    EXPECT_EQ(first.takeNext(), activityOf(NowPlaying::State::playing));
    // A later subscriber of the running watch starts from its last list.
    ChannelRecorder<Activity> second(backend->playbackActivity());
    EXPECT_EQ(second.takeNext(), activityOf(NowPlaying::State::playing));
    // disconnect publishes an empty list to every subscriber and stops the watch, but leaves the
    // streams open.
    TestSupport::runTask(backend->disconnect({}));
    EXPECT_EQ(first.takeNext(), Activity());
    EXPECT_EQ(second.takeNext(), Activity());
    EXPECT_FALSE(first.ended());
    EXPECT_TRUE(backend->lastActivity().isEmpty());
    EXPECT_FALSE(backend->isWatchingActivity());

    // Connecting again restarts the watch for the existing subscribers without a new subscription.
    connectNow();
    EXPECT_EQ(first.takeNext(), activityOf(NowPlaying::State::playing));
    EXPECT_EQ(second.takeNext(), activityOf(NowPlaying::State::playing));
}

TEST_F(BackendActivityTest, TheLastSubscriberLeavingStopsTheWatchAndKeepsTheList)
{
    connectNow();
    auto activity = std::make_unique<ChannelRecorder<Activity>>(backend->playbackActivity());
    ASSERT_TRUE(activity->takeNext());
    // Destroying the recorder unsubscribes; the count reaches zero asynchronously, hence the spin.
    activity.reset();
    ASSERT_TRUE(spinUntil([&] { return backend->activitySubscriberCount() == 0; }));
    EXPECT_FALSE(backend->isWatchingActivity());
    // An event after the watch stopped must schedule nothing.
    server.pushEvent(u"player_updated"_s, u"p1"_s);
    spinFor(30);
    step(1s);
    EXPECT_FALSE(backend->isActivityRefetchPending());
    EXPECT_EQ(snapshots(), 1);
    // The last list is kept after the last subscriber leaves, unlike disconnect, which empties it.
    EXPECT_EQ(backend->lastActivity(), activityOf(NowPlaying::State::playing));

    // A new subscriber restarts the watch and waits for its first snapshot.
    ChannelRecorder<Activity> next(backend->playbackActivity());
    EXPECT_EQ(next.takeNext(), activityOf(NowPlaying::State::playing));
    // The restart takes a new snapshot rather than only replaying the kept list.
    EXPECT_EQ(snapshots(), 2);
}

TEST_F(BackendActivityTest, AFailedSnapshotPublishesNothingAndSaysWhy)
{
    // Only the queues request fails, yet the whole snapshot fails, so the good players list is not
    // published either.
    server.script(u"player_queues/all"_s, Script::error(5, u"queues broke"_s));
    connectNow();
    ChannelRecorder<Activity> activity(backend->playbackActivity());
    // The expected line uses the error's own description, so the test does not depend on that
    // wording.
    const QString line = u"activity snapshot failed: "_s
        + MusicAssistantKit::MusicAssistantError::server(5, u"queues broke"_s).description();
    ASSERT_TRUE(spinUntil([&] { return log.contains(line); }));
    EXPECT_TRUE(activity.noneArrives());
    EXPECT_TRUE(backend->lastActivity().isEmpty());
}

TEST_F(BackendActivityTest, ASnapshotFillsThePlayerCache)
{
    server.script(u"players/cmd/pause"_s, Script::result(u"null"_s));
    connectNow();
    ChannelRecorder<Activity> activity(backend->playbackActivity());
    ASSERT_TRUE(activity.takeNext());
    // The snapshot put p2 into the players cache, so the pause below is sent without a players/get
    // request.
    EXPECT_TRUE(backend->players().contains(u"p2"_s));
    TestSupport::runTask(backend->transport(MusicBackendKit::TransportCommand::pause(), OutputDevice::ID(u"p2"_s), {}));
    EXPECT_TRUE(server.requestsOf(u"players/get"_s).isEmpty());
    EXPECT_EQ(server.requestsOf(u"players/cmd/pause"_s).size(), 1);
}

TEST_F(BackendActivityTest, ThisMacIsReportedAsThisMac)
{
    // sp1 is a hidden player whose sendspin output carries the client ID mac-client, and p2 is
    // synced to it.
    server.script(u"players/all"_s,
                  Script::result(jsonText(QJsonArray{
                      player(u"sp1"_s, {{"output_protocols", QJsonArray{sendspinProtocol(u"mac-client"_s)}},
                                        {"hide_in_ui", true}}),
                      player(u"p2"_s, {{"synced_to", "sp1"}})})));
    backend->setLocalSendspinClientID(u"mac-client"_s);
    connectNow();
    ChannelRecorder<Activity> activity(backend->playbackActivity());
    const auto list = activity.takeNext();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2);
    // With the local client ID set to match, sp1 must be reported as thisMacID both as an output
    // and as p2's leader.
    EXPECT_EQ(list->at(0).output, OutputDevice::thisMacID());
    EXPECT_EQ(list->at(1).leader, OutputDevice::thisMacID());
}
