// The backend's now-playing streams against the scripted server: idle snapshots without a
// client, one watch per stream while connected, stopping and restarting with the connection,
// This Mac's streams following its Sendspin client id, and the player cache.
#include "BackendFixture.h"

#include "MusicBackendKit/NowPlaying.h"

#include "TestSupport/LogCapture.h"

#include <functional>
#include <memory>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using namespace NetworkTestSupport::MusicAssistantJSON;
using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputDevice;
using NetworkTestSupport::ChannelRecorder;
using NetworkTestSupport::spinFor;
using NetworkTestSupport::spinUntil;

// Exercises the backend's now-playing streams against a scripted server whose clock the fixture
// advances by hand. SetUp scripts the time, a players/get answer for p1 as playing at volume 40,
// and null queue answers, so each stream's first live snapshot is known in advance. step moves the
// clock, runs the work that became due and spins the event loop so replies read off the test
// thread get delivered. playerFetches counts players/get requests for one id, which tells a test
// how many watches have polled. The log capture lets tests read the watcher count the backend
// reports when watches start.
class BackendNowPlayingTest : public BackendTest {
protected:
    void SetUp() override
    {
        server.script(u"time"_s, Script::result(u"1700000000"_s));
        // Volume 40 arrives as 0.4 in a snapshot, as the first test checks.
        playerIs(u"p1"_s, 40);
        server.script(u"player_queues/get_active_queue"_s, Script::result(u"null"_s));
        server.script(u"player_queues/get"_s, Script::result(u"null"_s));
    }

    // Scripting the same id again makes later fetches answer with the new volume, which is how a
    // test makes a change a running watch can see.
    void playerIs(const QString& id, int volume)
    {
        server.script(u"players/get"_s, u"player_id"_s, id,
                      Script::result(jsonText(player(id, {{"playback_state", "playing"}, {"volume_level", volume}}))));
    }

    void step(std::chrono::nanoseconds duration)
    {
        // Advancing the clock alone does not wake a watch; its sleep ends only after the pending
        // work has run and the loop has spun.
        clock.advance(duration);
        TestSupport::runPending();
        spinFor(2);
    }

    // Steps the clock a second at a time until `condition` holds, at most `seconds` steps. A
    // watch starts its next sleep only once its last reply has been read, which happens off the
    // test's thread, so the first step can come before that sleep has begun.
    bool stepUntil(const std::function<bool()>& condition, int seconds = 5)
    {
        for (int second = 0; second < seconds; ++second) {
            step(std::chrono::seconds(1));
            // Waits for the condition after each step before stepping again, so a sleep that began
            // late costs one extra step rather than a failure.
            if (spinUntil(condition, 500))
                return true;
        }
        return false;
    }

    qsizetype playerFetches(const QString& id) const
    {
        qsizetype result = 0;
        for (const auto& request : server.requestsOf(u"players/get"_s))
            if (request.args == MusicAssistantKit::MAJSON::object({{u"player_id"_s, id}}))
                ++result;
        return result;
    }

    static OutputDevice::ID p1() { return OutputDevice::ID(u"p1"_s); }

    // Tests look in here for the "watch started (N active)" line to see how many watches a connect
    // began.
    TestSupport::LogCapture log;
};

TEST_F(BackendNowPlayingTest, IdleWhileDisconnectedThenTheWatchOnConnect)
{
    // A stream opened before connect gets one idle snapshot dated fixedDate and nothing more until
    // connect.
    ChannelRecorder<NowPlaying> stream(backend->nowPlaying(p1()));
    EXPECT_EQ(stream.takeNext(), NowPlaying::idle(p1(), fixedDate));
    EXPECT_TRUE(stream.noneArrives());
    // Connecting starts the watch for the open stream; its first fetch reports p1 playing at 0.4
    // and also puts p1 into players().
    connectNow();
    EXPECT_TRUE(log.contains(u"now playing watch started (1 active)"_s));
    const auto live = stream.takeNext();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->state, NowPlaying::State::playing);
    EXPECT_EQ(live->volume, 0.4f);
    EXPECT_EQ(live->updatedAt, fixedDate);
    EXPECT_TRUE(backend->players().contains(u"p1"_s));
}

TEST_F(BackendNowPlayingTest, EachStreamHasItsOwnWatchAndEndingOneStopsOnlyIt)
{
    connectNow();
    auto first = std::make_unique<ChannelRecorder<NowPlaying>>(backend->nowPlaying(p1()));
    ChannelRecorder<NowPlaying> second(backend->nowPlaying(p1()));
    ASSERT_TRUE(first->takeNext());
    ASSERT_TRUE(second.takeNext());
    // Two streams mean two watches, so the first fetches total 2 and one clock second adds one per
    // watch, giving 4.
    EXPECT_EQ(playerFetches(u"p1"_s), 2);
    step(1s);
    ASSERT_TRUE(spinUntil([&] { return playerFetches(u"p1"_s) == 4; }));

    // Dropping the first recorder ends its stream and lowers the watcher count to 1; from then
    // each second adds one fetch (5), and nothing polls while the clock stands still.
    first.reset();
    ASSERT_TRUE(spinUntil([&] { return backend->nowPlayingWatcherCount() == 1; }));
    ASSERT_TRUE(stepUntil([&] { return playerFetches(u"p1"_s) == 5; }));
    spinFor(30);
    EXPECT_EQ(playerFetches(u"p1"_s), 5);
    // Raising p1's volume to 90 shows up at the next poll (fetch 6) as a 0.9 snapshot on the
    // stream that is left.
    playerIs(u"p1"_s, 90);
    ASSERT_TRUE(stepUntil([&] { return playerFetches(u"p1"_s) == 6; }));
    const auto changed = second.takeNext();
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->volume, 0.9f);
}

TEST_F(BackendNowPlayingTest, DisconnectLeavesEveryStreamIdleAndOpenAndConnectRevivesThem)
{
    connectNow();
    std::vector<std::unique_ptr<ChannelRecorder<NowPlaying>>> streams;
    for (int i = 0; i < 3; ++i) {
        streams.push_back(std::make_unique<ChannelRecorder<NowPlaying>>(backend->nowPlaying(p1())));
        ASSERT_TRUE(streams.back()->takeNext());
    }
    // Disconnect pushes an idle snapshot to each of the three streams but does not end them.
    TestSupport::runTask(backend->disconnect({}));
    for (auto& stream : streams) {
        EXPECT_EQ(stream->takeNext(), NowPlaying::idle(p1(), fixedDate));
        EXPECT_FALSE(stream->ended());
    }
    // With no connection no watch polls, so a clock step adds no fetches.
    const qsizetype before = playerFetches(u"p1"_s);
    step(1s);
    spinFor(30);
    EXPECT_EQ(playerFetches(u"p1"_s), before);

    // Reconnecting restarts one watch per open stream, as the log's count of 3 shows, each
    // fetching once.
    connectNow();
    EXPECT_TRUE(log.contains(u"now playing watch started (3 active)"_s));
    for (auto& stream : streams) {
        const auto live = stream->takeNext();
        ASSERT_TRUE(live);
        EXPECT_EQ(live->state, NowPlaying::State::playing);
    }
    EXPECT_EQ(playerFetches(u"p1"_s), before + 3);
}

TEST_F(BackendNowPlayingTest, ThisMacFollowsItsSendspinClientID)
{
    // Two players carry Sendspin protocols for different client ids, with volumes 10 and 20, so
    // the snapshot volume shows which one This Mac maps to.
    server.script(u"players/all"_s,
                  Script::result(jsonText(QJsonArray{
                      player(u"sp1"_s, {{"output_protocols", QJsonArray{sendspinProtocol(u"mac-client"_s)}}}),
                      player(u"sp2"_s, {{"output_protocols", QJsonArray{sendspinProtocol(u"mac-client-2"_s)}}})})));
    playerIs(u"sp1"_s, 10);
    playerIs(u"sp2"_s, 20);
    connectNow();
    ChannelRecorder<NowPlaying> mac(backend->nowPlaying(OutputDevice::thisMacID()));
    ChannelRecorder<NowPlaying> other(backend->nowPlaying(p1()));
    // Without a client id This Mac's stream stays idle and gets no live snapshot, while p1's
    // stream goes live.
    EXPECT_EQ(mac.takeNext(), NowPlaying::idle(OutputDevice::thisMacID(), fixedDate));
    ASSERT_TRUE(other.takeNext());
    EXPECT_TRUE(mac.noneArrives());

    // Setting the id maps This Mac to sp1: the snapshot keeps This Mac's output id but carries
    // sp1's volume 0.1, from a single fetch of sp1.
    backend->setLocalSendspinClientID(u"mac-client"_s);
    auto live = mac.takeNext();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->output, OutputDevice::thisMacID());
    EXPECT_EQ(live->volume, 0.1f);
    EXPECT_EQ(playerFetches(u"sp1"_s), 1);

    // Setting the same id again changes nothing: no snapshot arrives and players are not listed a
    // second time.
    backend->setLocalSendspinClientID(u"mac-client"_s);
    EXPECT_TRUE(mac.noneArrives());
    EXPECT_EQ(server.requestsOf(u"players/all"_s).size(), 1);

    // Switching to mac-client-2 moves only This Mac's stream to sp2 (0.2); p1's watch is left
    // alone with its one fetch.
    backend->setLocalSendspinClientID(u"mac-client-2"_s);
    live = mac.takeNext();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->output, OutputDevice::thisMacID());
    EXPECT_EQ(live->volume, 0.2f);
    EXPECT_TRUE(other.noneArrives());
    EXPECT_EQ(playerFetches(u"p1"_s), 1);
}

TEST_F(BackendNowPlayingTest, APlayerArrivingAfterTheClientWasDroppedIsNotCached)
{
    connectNow();
    // The held reply keeps p1's fetch open so the disconnect can happen while it is under way.
    server.script(u"players/get"_s, u"player_id"_s, u"p1"_s, Script::held(jsonText(player(u"p1"_s))));
    ChannelRecorder<NowPlaying> stream(backend->nowPlaying(p1()));
    ASSERT_TRUE(spinUntil([&] { return server.heldCount(u"players/get"_s) == 1; }));
    TestSupport::runTask(backend->disconnect({}));
    // Releasing the reply after disconnect must neither cache p1 nor produce a live snapshot; the
    // stream shows only the idle snapshot that disconnect sent.
    server.releaseHeld();
    spinFor(30);
    TestSupport::runPending();
    EXPECT_TRUE(backend->players().isEmpty());
    EXPECT_EQ(stream.takeNext(), NowPlaying::idle(p1(), fixedDate));
    EXPECT_TRUE(stream.noneArrives());
}
