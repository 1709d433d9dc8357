// The now-playing watch alone, on a connected client of the scripted server: its polling
// schedule, the debounced refetch, events applied to the held records, reconnection, the skew,
// failures and its end. Time moves only on the manual clock; the wall clock is fixed.
#include "ClientFixture.h"

#include "MusicAssistantKit/Backend/MANowPlayingWatch.h"

#include "MusicBackendKit/NowPlaying.h"

#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"

#include <QJsonDocument>

using namespace MusicAssistantKit;
using namespace MusicBackendKit;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using NetworkTestSupport::spinFor;
using NetworkTestSupport::spinUntil;

namespace {

// The fixed wall-clock now. The SetUp's time reply equals it, so the skew is 0 unless a test
// scripts another reply.
const std::chrono::system_clock::time_point nowPlayingWatchWallNow{std::chrono::seconds(1'700'000'000)};

// A playing player p1 at the given volume in percent. extra is a fragment starting with a comma,
// inserted before the closing brace.
QString nowPlayingWatchPlayer(int volume, const QString& extra = {})
{
    return uR"({"player_id":"p1","name":"Kitchen","available":true,"playback_state":"playing","volume_level":%1%2})"_s
        .arg(volume)
        .arg(extra);
}

} // namespace

class NowPlayingWatchTest : public ClientTest {
protected:
    // Replies are scripted before connecting, and the connect runs to completion. Each test
    // therefore starts on a connected client, and the watch's first fetch finds a playing player
    // and a queue at elapsed 30.
    void SetUp() override
    {
        server.script(u"time"_s, Script::result(u"1700000000"_s));
        server.script(u"players/get"_s, Script::result(nowPlayingWatchPlayer(40)));
        server.script(u"player_queues/get_active_queue"_s,
                      Script::result(uR"({"queue_id":"q1","state":"playing","elapsed_time":30,"elapsed_time_last_updated":1700000000})"_s));
        auto connecting = shared->connect(token);
        TestSupport::runTask(std::move(connecting));
    }

    void TearDown() override
    {
        // The watch is ended before the client is released, because the watch holds the same
        // client.
        finish();
        shared.reset();
        ClientTest::TearDown();
    }

    void start(MANowPlayingPolicy policy = MANowPlayingPolicy::standard())
    {
        // The wall clock reads wallNow, so a test moves it by assigning to it. Snapshots are
        // appended to yielded and player records to cached.
        watch = std::make_unique<MANowPlayingWatch>(
            shared, OutputDevice::ID(u"p1"_s), clock, policy, [this] { return wallNow; },
            [this](const NowPlaying& snapshot) { yielded.append(snapshot); },
            [this](const MAPlayer& player) { cached.append(player); });
        // running keeps the started task so that finish can wait for it.
        running.emplace(watch->run(stop.token()));
    }

    // Starts and waits for the first snapshot.
    void startRunning(MANowPlayingPolicy policy = MANowPlayingPolicy::standard())
    {
        start(policy);
        ASSERT_TRUE(spinUntil([&] { return yielded.size() == 1; }));
    }

    void finish()
    {
        // When a test has already ended the watch itself, the later call from TearDown does
        // nothing.
        if (!running)
            return;
        stop.cancel();
        EXPECT_TRUE(running->waitDone());
        // Runs work queued while the task finished, before the handle is dropped.
        TestSupport::runPending();
        running.reset();
    }

    // One step of the manual clock, with socket I/O and queued resumptions let run.
    void step(std::chrono::nanoseconds duration)
    {
        clock.advance(duration);
        TestSupport::runPending();
        spinFor(2);
    }

    qsizetype count(const QString& command) const { return server.requestsOf(command).size(); }

    QStringList backendLines() const
    {
        // Keeps only backend log lines and strips their category prefix, so tests compare just the
        // message text.
        QStringList result;
        for (const QString& line : log.lines())
            if (line.startsWith(u"co.quorbel.tavlen.MusicAssistantBackend:"_s))
                result.append(line.section(u": "_s, 1));
        return result;
    }

    using Script = NetworkTestSupport::FakeMusicAssistantServer::Script;

    TestSupport::LogCapture log;
    // The watch takes the client as shared, so the fixture's client is moved into a shared_ptr.
    std::shared_ptr<MusicAssistantClient> shared{makeClient(server.baseURL()).release()};
    std::chrono::system_clock::time_point wallNow = nowPlayingWatchWallNow;
    std::unique_ptr<MANowPlayingWatch> watch;
    Support::CancellationSource stop;
    std::optional<NetworkTestSupport::Started<void>> running;
    QList<NowPlaying> yielded;
    QList<MAPlayer> cached;
};

TEST_F(NowPlayingWatchTest, WithoutEventsItPollsEverySecondAfterTheLastFetchAndYieldsOnlyChanges)
{
    startRunning();
    EXPECT_EQ(yielded[0].state, NowPlaying::State::playing);
    EXPECT_EQ(yielded[0].volume, 0.4f);
    EXPECT_EQ(cached.size(), 1);
    // Each poll comes one second after the last fetch. At 999 ms the count is still the previous
    // one, and 1 ms more sends players/get followed by the queue request. An unchanged answer
    // still updates the cache but yields nothing.
    for (int poll = 1; poll <= 3; ++poll) {
        step(999ms);
        EXPECT_EQ(count(u"players/get"_s), poll) << poll;
        step(1ms);
        ASSERT_TRUE(spinUntil([&] { return count(u"player_queues/get_active_queue"_s) == poll + 1; })) << poll;
        ASSERT_TRUE(spinUntil([&] { return watch->polls() == poll && cached.size() == poll + 1; })) << poll;
    }
    EXPECT_EQ(count(u"players/get"_s), 4);
    EXPECT_EQ(yielded.size(), 1);

    // A volume of 70 % is the first change, and it is yielded as 0.7.
    server.script(u"players/get"_s, Script::result(nowPlayingWatchPlayer(70)));
    step(1s);
    ASSERT_TRUE(spinUntil([&] { return yielded.size() == 2; }));
    EXPECT_EQ(yielded[1].volume, 0.7f);
    EXPECT_TRUE(backendLines().contains(u"poll 4"_s));
}

TEST_F(NowPlayingWatchTest, AppliedEventsRelaxThePollAndSkipItWhileTheyKeepComing)
{
    startRunning();
    int volume = 41;
    // Each push raises the volume, so every event changes the record and is applied.
    auto pushApplied = [&] {
        const qint64 before = watch->appliedEvents();
        server.pushEvent(u"player_updated"_s, u"p1"_s, nowPlayingWatchPlayer(volume++));
        ASSERT_TRUE(spinUntil([&] { return watch->appliedEvents() == before + 1; }));
    };
    pushApplied(); // t = 0
    // The eager sleep that was running still ends in a poll.
    step(1s);
    ASSERT_TRUE(spinUntil([&] {
        return count(u"players/get"_s) == 2 && watch->refetches() == 2 && watch->isWaitingToPoll();
    }));
    // Events at 3, 6, …, 18 s: the relaxed polls at 11 and 21 s are skipped.
    for (int second = 2; second <= 30; ++second) {
        step(1s);
        if (second % 3 == 0 && second <= 18)
            pushApplied();
    }
    spinFor(20);
    // Only two fetches have happened: the first one and the poll at 1 s. No relaxed poll ran.
    EXPECT_EQ(count(u"players/get"_s), 2);
    EXPECT_EQ(watch->polls(), 1);
    // 21 to 31 s is the first whole sleep without an event.
    step(1s);
    ASSERT_TRUE(spinUntil([&] { return count(u"players/get"_s) == 3; }));
    EXPECT_EQ(watch->polls(), 2);
}

TEST_F(NowPlayingWatchTest, ABurstOfEventsNeedingARefetchGivesOneAfterTheDebounce)
{
    // Polls an hour apart keep polling out of the way, so only the 150 ms debounce matters.
    startRunning(MANowPlayingPolicy{1h, 1h, 150ms});
    server.pushEvent(u"queue_items_updated"_s, u"p1"_s);
    ASSERT_TRUE(spinUntil([&] { return backendLines().count(u"event queue_items_updated: refetch"_s) == 1; }));
    step(50ms);
    server.pushEvent(u"queue_items_updated"_s, u"p1"_s);
    ASSERT_TRUE(spinUntil([&] { return backendLines().count(u"event queue_items_updated: refetch"_s) == 2; }));
    // The refetch is due 150 ms after the first event, not after the second. At 149 ms nothing has
    // been fetched; at 150 ms one fetch follows.
    step(99ms);
    spinFor(20);
    EXPECT_EQ(count(u"players/get"_s), 1);
    step(1ms);
    ASSERT_TRUE(spinUntil([&] { return count(u"players/get"_s) == 2; }));
    // No second refetch follows, and neither event counts as applied.
    step(1s);
    spinFor(20);
    EXPECT_EQ(count(u"players/get"_s), 2);
    EXPECT_EQ(watch->refetches(), 2);
    EXPECT_EQ(watch->appliedEvents(), 0);
}

TEST_F(NowPlayingWatchTest, PositionReportsYieldOnlyWhenTheyJump)
{
    startRunning(MANowPlayingPolicy{1h, 1h, 150ms});
    ASSERT_EQ(yielded[0].elapsed, 30);
    wallNow += 2s; // extrapolated: 32
    // 32.3 is within half a second of the projected 32, so it is applied without a yield.
    server.pushEvent(u"queue_time_updated"_s, u"q1"_s, u"32.3"_s);
    ASSERT_TRUE(spinUntil([&] { return watch->appliedEvents() == 1; }));
    EXPECT_TRUE(backendLines().contains(u"event queue_time_updated applied (1)"_s));
    EXPECT_EQ(yielded.size(), 1);
    // 37 is a jump, so it is yielded and stamped at the current wall time. The queue's server
    // stamp becomes that time plus the zero skew, in seconds.
    server.pushEvent(u"queue_time_updated"_s, u"q1"_s, u"{\"elapsed_time\":37}"_s);
    ASSERT_TRUE(spinUntil([&] { return yielded.size() == 2; }));
    EXPECT_EQ(yielded[1].elapsed, 37);
    EXPECT_EQ(yielded[1].updatedAt, wallNow);
    EXPECT_EQ(watch->queue()->elapsedTimeLastUpdated, 1'700'000'002.0);
}

TEST_F(NowPlayingWatchTest, WithoutAQueueThePositionGoesToThePlayerAndCurrentMediaStillWins)
{
    // Neither queue call returns a record, so the player supplies the position, and its
    // current_media position of 12 wins.
    server.script(u"player_queues/get_active_queue"_s, Script::result(u"null"_s));
    server.script(u"player_queues/get"_s, Script::result(u"null"_s));
    server.script(u"players/get"_s,
                  Script::result(nowPlayingWatchPlayer(
                      40, uR"(,"current_media":{"title":"T","elapsed_time":12,"elapsed_time_last_updated":1700000000})"_s)));
    startRunning(MANowPlayingPolicy{1h, 1h, 150ms});
    EXPECT_FALSE(watch->queue());
    EXPECT_EQ(yielded[0].elapsed, 12);
    // "p1" is the queue id when no queue is held.
    server.pushEvent(u"queue_time_updated"_s, u"p1"_s, u"50"_s);
    ASSERT_TRUE(spinUntil([&] { return watch->appliedEvents() == 1; }));
    // The time report updates the player's elapsed and stamps it at the unchanged wall time.
    // Current media still supplies the position, so nothing new is yielded.
    EXPECT_EQ(watch->player()->elapsedTime, 50);
    EXPECT_EQ(watch->player()->elapsedTimeLastUpdated, 1'700'000'000.0);
    EXPECT_EQ(yielded.size(), 1);
    // The fallback queue request was made once, by the player's id.
    EXPECT_EQ(server.requestsOf(u"player_queues/get"_s).size(), 1);
    EXPECT_EQ(server.requestsOf(u"player_queues/get"_s)[0].args, MAJSON::parse(u"{\"queue_id\":\"p1\"}"_s));
}

TEST_F(NowPlayingWatchTest, OnlyAConnectedAfterReconnectingRefetchesAtOnce)
{
    startRunning(MANowPlayingPolicy{1h, 1h, 150ms});
    // A greeting without server info makes the reconnect attempts fail, so the state climbs from
    // attempt 1 to attempt 2.
    server.greeting = u"{\"event\":\"hello\"}"_s;
    server.abort();
    ASSERT_TRUE(spinUntil([&] { return shared->state() == State::reconnecting(1); }));
    step(1s);
    ASSERT_TRUE(spinUntil([&] { return shared->state() == State::reconnecting(2); }));
    // With the proper greeting the next attempt connects, and the watch refetches once right away.
    server.greeting = NetworkTestSupport::FakeMusicAssistantServer::serverInfoFrame();
    step(2s);
    ASSERT_TRUE(spinUntil([&] { return shared->state() == State::connected(); }));
    ASSERT_TRUE(spinUntil([&] { return count(u"players/get"_s) == 2; }));
    spinFor(30);
    EXPECT_EQ(count(u"players/get"_s), 2);

    // An explicit disconnect and connect do not pass from reconnecting to connected, so no refetch
    // follows.
    TestSupport::runTask(shared->disconnect());
    TestSupport::runTask(shared->connect(token));
    spinFor(30);
    TestSupport::runPending();
    EXPECT_EQ(count(u"players/get"_s), 2);
}

TEST_F(NowPlayingWatchTest, ANullPlayerGivesOneStoppedSnapshotAndANullActiveQueueFallsBack)
{
    server.script(u"players/get"_s, Script::result(u"null"_s));
    startRunning();
    // A null player yields one idle snapshot at the wall time, caches nothing and never asks for
    // the active queue. Later polls yield nothing new.
    EXPECT_EQ(yielded[0], NowPlaying::idle(OutputDevice::ID(u"p1"_s), wallNow));
    EXPECT_TRUE(cached.isEmpty());
    step(1s);
    ASSERT_TRUE(spinUntil([&] { return count(u"players/get"_s) == 2; }));
    spinFor(20);
    EXPECT_EQ(yielded.size(), 1);
    EXPECT_EQ(count(u"player_queues/get_active_queue"_s), 0);
}

TEST_F(NowPlayingWatchTest, ANullActiveQueueIsAskedForByThePlayersID)
{
    server.script(u"player_queues/get_active_queue"_s, Script::result(u"null"_s));
    // The fallback queue request goes by the player's id, p1.
    server.script(u"player_queues/get"_s, Script::result(u"{\"queue_id\":\"p1\",\"state\":\"paused\"}"_s));
    startRunning();
    ASSERT_TRUE(watch->queue());
    EXPECT_EQ(watch->queue()->queueID, u"p1"_s);
}

TEST_F(NowPlayingWatchTest, TheSkewTurnsServerStampsIntoLocalDates)
{
    // A server time 10 s ahead gives a skew of 10, so a server stamp of 1,700,000,070 becomes
    // local now plus 60 s.
    server.script(u"time"_s, Script::result(u"1700000010"_s));
    server.script(u"player_queues/get_active_queue"_s,
                  Script::result(uR"({"queue_id":"q1","state":"playing","elapsed_time":5,"elapsed_time_last_updated":1700000070})"_s));
    startRunning();
    EXPECT_EQ(watch->skewSeconds(), 10);
    EXPECT_EQ(yielded[0].updatedAt, nowPlayingWatchWallNow + 60s);

    // A "time" reply that is no number leaves the skew at 0.
    finish();
    yielded.clear();
    // The old source is already cancelled, so the restarted watch needs a fresh one.
    stop = Support::CancellationSource();
    server.script(u"time"_s, Script::result(u"\"soon\""_s));
    startRunning();
    EXPECT_EQ(watch->skewSeconds(), 0);
}

TEST_F(NowPlayingWatchTest, AFailedFetchIsLoggedAndKeepsTheRecords)
{
    startRunning();
    // A server error on players/get is logged with its description. The held player, at volume 40,
    // is kept and nothing is yielded.
    server.script(u"players/get"_s, Script::error(5, u"boom"_s));
    step(1s);
    const QString line = u"refetch failed: "_s + MusicAssistantError::server(5, u"boom"_s).description();
    ASSERT_TRUE(spinUntil([&] { return backendLines().contains(line); }));
    ASSERT_TRUE(watch->player());
    EXPECT_EQ(watch->player()->volumeLevel, 40);
    EXPECT_EQ(yielded.size(), 1);

    server.script(u"players/get"_s, Script::result(nowPlayingWatchPlayer(40)));
    // A queue whose id is not a string fails to decode. This is a second logged failure, and the
    // held queue q1 is kept.
    server.script(u"player_queues/get_active_queue"_s, Script::result(u"{\"queue_id\":7}"_s));
    step(1s);
    ASSERT_TRUE(spinUntil([&] { return backendLines().filter(u"refetch failed: "_s).size() == 2; }));
    EXPECT_EQ(watch->queue()->queueID, u"q1"_s);
    EXPECT_EQ(yielded.size(), 1);
}

TEST_F(NowPlayingWatchTest, CancellingDropsThePendingRefetchAndTheSummaryComesLast)
{
    startRunning(MANowPlayingPolicy{1h, 1h, 150ms});
    server.pushEvent(u"player_updated"_s, u"p1"_s, nowPlayingWatchPlayer(55));
    ASSERT_TRUE(spinUntil([&] { return watch->appliedEvents() == 1; }));
    // player_added asks for a refetch that waits for the debounce. Finishing first drops it, so
    // players/get stays at the one initial fetch.
    server.pushEvent(u"player_added"_s, u"p1"_s);
    ASSERT_TRUE(spinUntil([&] { return backendLines().contains(u"event player_added: refetch"_s); }));
    finish();
    step(1s);
    spinFor(20);
    EXPECT_EQ(count(u"players/get"_s), 1);
    // The summary line is logged last: one applied event, one refetch and no polls.
    EXPECT_EQ(backendLines().constLast(), u"watch ended: 1 events, 1 refetches, 0 polls"_s);
    EXPECT_EQ(yielded.size(), 2);
}
