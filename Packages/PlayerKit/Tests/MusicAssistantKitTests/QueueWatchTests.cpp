// The queue watch alone, on a connected client of a server whose queue replies the test writes:
// paging up to the cap, progressive and unchanged snapshots, the newest fetch winning, what
// triggers a fetch (events, reconnection, the poll) and failures. Time moves only on the manual
// clock.
#include "ClientFixture.h"

#include "MusicAssistantKit/Backend/MAQueueWatch.h"

#include "MusicBackendKit/MusicBackendError.h"

#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"

#include <QJsonArray>
#include <algorithm>
#include <QJsonDocument>

using namespace MusicAssistantKit;
using namespace MusicBackendKit;
using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using NetworkTestSupport::spinFor;
using NetworkTestSupport::spinUntil;

// Fixture for the queue-watch tests: a connected client whose scripted server answers from the
// fixture's fields (queueRecord, available, itemPrefix, ignoreOffset, holdItems). Tests build the
// watch with start(), move the manual clock with step(), and check the recorded requests and the
// snapshots the watch publishes into yielded.
class QueueWatchTest : public ClientTest {
protected:
    // One recorded request: the command and its limit, offset and queue_id args. Args that are
    // absent read as 0 or as an empty string.
    struct QueueWatchRequest {
        QString command;
        qint64 limit = 0;
        qint64 offset = 0;
        QString queueID;
    };

    // The handler is installed before connecting, so every request the client sends is recorded
    // and answered. The test then blocks until the connection completes.
    void SetUp() override
    {
        server.onRequest = [this](const QString& id, const QString& command, const QJsonObject& frame) {
            answer(id, command, frame.value(u"args").toObject());
        };
        auto connecting = shared->connect(token);
        TestSupport::runTask(std::move(connecting));
    }

    // The watch's run is cancelled and awaited before the fixture drops its client reference, so
    // the client outlives the loop that uses it.
    void TearDown() override
    {
        finish();
        shared.reset();
        ClientTest::TearDown();
    }

    // Records every request, then answers it. player_queues/get gets queueRecord,
    // player_queues/items gets a page, and any other command gets error 999. While holdItems is
    // set, an items request gets no reply and its id goes to heldItems, so a test can answer it
    // later. A page holds rows offset to min(available, offset + limit) − 1: with 1200 available,
    // offset 1000 and limit 500, that is rows 1000–1199. With ignoreOffset every page starts at
    // row 0.
    void answer(const QString& id, const QString& command, const QJsonObject& args)
    {
        requests.append({command, args.value(u"limit").toInteger(), args.value(u"offset").toInteger(),
                         args.value(u"queue_id").toString()});
        if (command == u"player_queues/get") {
            server.reply(id, queueRecord);
            return;
        }
        if (command != u"player_queues/items") {
            server.replyError(id, 999, u"unexpected"_s);
            return;
        }
        if (holdItems) {
            heldItems.append(id);
            return;
        }
        const qint64 offset = ignoreOffset ? 0 : args.value(u"offset").toInteger();
        const qint64 end = std::min(available, offset + args.value(u"limit").toInteger());
        QJsonArray page;
        for (qint64 k = offset; k < end; ++k)
            page.append(QJsonObject{{"queue_item_id", u"i%1"_s.arg(k)}, {"name", itemPrefix + QString::number(k)},
                                    {"index", k}});
        server.reply(id, QString::fromUtf8(QJsonDocument(page).toJson(QJsonDocument::Compact)));
    }

    // The resolver handed to the watch. It counts each call, rethrows resolveFailure when one is
    // set, and otherwise returns q1.
    QCoro::Task<QString> resolveNow()
    {
        ++resolveCalls;
        if (resolveFailure)
            std::rethrow_exception(resolveFailure);
        co_return u"q1"_s;
    }

    // Builds a new watch for output p1 on the manual clock and starts its run under a fresh
    // cancellation source. Each snapshot the watch publishes is appended to yielded. Tests that
    // start again call finish() first, so the earlier run is stopped before its watch is replaced.
    void start(MAQueuePolicy policy = MAQueuePolicy::standard())
    {
        watch = std::make_unique<MAQueueWatch>(
            shared, OutputDevice::ID(u"p1"_s), clock, policy,
            [this](Support::CancellationToken) { return resolveNow(); },
            [this](const RemoteQueueSnapshot& snapshot) { yielded.append(snapshot); });
        stop = Support::CancellationSource();
        running.emplace(watch->run(stop.token()));
    }

    // Does nothing when no run is under way, which lets TearDown call it after a test already has.
    // Otherwise it cancels the run, expects it to end, drains pending work and clears running.
    void finish()
    {
        if (!running)
            return;
        stop.cancel();
        EXPECT_TRUE(running->waitDone());
        TestSupport::runPending();
        running.reset();
    }

    // Moves the manual clock forward, runs the work that has become due, then spins the event loop
    // briefly so replies to any requests just sent can arrive.
    void step(std::chrono::nanoseconds duration)
    {
        clock.advance(duration);
        TestSupport::runPending();
        spinFor(2);
    }

    // Lets what is under way run a little (for things that should not happen).
    void settle() { spinFor(30); }

    // Sends a server event and waits until the watch has taken it: the client has read it and
    // the queued resumptions have run. (Loopback delivery of a small frame can take 40 ms.)
    void deliver(const std::function<void()>& send)
    {
        // Counts the client's "event" log lines. An event counts as taken once that count has
        // grown by exactly one, and then the resumptions it queued are run.
        auto received = [this] { return log.lines().filter(u"tavlen.MusicAssistant: event "_s).size(); };
        const qsizetype before = received();
        send();
        ASSERT_TRUE(spinUntil([&] { return received() == before + 1; }));
        TestSupport::runPending();
    }
    void pushEvent(const QString& name, const QString& objectID)
    {
        deliver([&] { server.pushEvent(name, objectID); });
    }
    void sendEvent(const QString& text)
    {
        deliver([&] { server.send(text); });
    }

    // How many player_queues/get requests have been sent, that is, how many fetches the watch has
    // started.
    qsizetype fetches() const
    {
        return std::count_if(requests.begin(), requests.end(),
                             [](const QueueWatchRequest& r) { return r.command == u"player_queues/get"; });
    }

    // The (limit, offset) of each items request, in the order they were sent.
    QList<std::pair<qint64, qint64>> pages() const
    {
        QList<std::pair<qint64, qint64>> result;
        for (const auto& r : requests)
            if (r.command == u"player_queues/items")
                result.append({r.limit, r.offset});
        return result;
    }

    QStringList failureLines() const { return log.lines().filter(u"queue refetch failed: "_s); }

    // count becomes the record's items field; itemsOnServer is how many rows the items replies can
    // hold. Setting the two apart gives a server that reports more rows than it serves.
    // currentIndex is spliced in as raw JSON text.
    void setQueue(qint64 count, qint64 itemsOnServer, const QString& currentIndex = u"1"_s)
    {
        queueRecord = uR"({"queue_id":"q1","items":%1,"current_index":%2})"_s.arg(count).arg(currentIndex);
        available = itemsOnServer;
    }

    TestSupport::LogCapture log;
    // Shared, because the watch holds the client as well. TearDown resets it only after finish().
    std::shared_ptr<MusicAssistantClient> shared{makeClient(server.baseURL()).release()};
    QString queueRecord = uR"({"queue_id":"q1","items":3,"current_index":1})"_s;
    qint64 available = 3;
    QString itemPrefix = u"N"_s;
    bool ignoreOffset = false;
    bool holdItems = false;
    QStringList heldItems;
    QList<QueueWatchRequest> requests;
    int resolveCalls = 0;
    std::exception_ptr resolveFailure;
    std::unique_ptr<MAQueueWatch> watch;
    Support::CancellationSource stop;
    // Set while a run is under way; finish() empties it.
    std::optional<NetworkTestSupport::Started<void>> running;
    QList<RemoteQueueSnapshot> yielded;
};

// 1200 items in pages of 500 are requested as (500, 0), (500, 500), (200, 1000). One snapshot is
// published per page, holding 500, then 1000, then 1200 rows, and only the last is complete.
TEST_F(QueueWatchTest, PagesUpToTheCapWithAProgressiveSnapshotPerPage)
{
    setQueue(1200, 1200);
    start();
    ASSERT_TRUE(spinUntil([&] { return yielded.size() == 3; }));
    EXPECT_EQ(pages(), (QList<std::pair<qint64, qint64>>{{500, 0}, {500, 500}, {200, 1000}}));
    EXPECT_EQ(requests[0].queueID, u"q1"_s);
    QList<qsizetype> sizes;
    QList<bool> complete;
    for (const auto& snapshot : yielded) {
        sizes.append(snapshot.items.size());
        complete.append(snapshot.isComplete);
        EXPECT_EQ(snapshot.total, 1200);
        EXPECT_EQ(snapshot.currentIndex, 1);
        EXPECT_EQ(snapshot.output, OutputDevice::ID(u"p1"_s));
    }
    EXPECT_EQ(sizes, (QList<qsizetype>{500, 1000, 1200}));
    EXPECT_EQ(complete, (QList<bool>{false, false, true}));
    EXPECT_EQ(yielded[2].items[1199].title, u"N1199"_s);
    EXPECT_EQ(yielded[2].items[1199].index, 1199);
    finish();

    struct QueueCapCase {
        const char* id;
        qint64 count;
        bool ignoreOffset;
    };
    // The cap is 2000 rows. 2600 items take four pages of 500 and stop at 2000, while total keeps
    // the server's count. With the offset ignored, the server repeats rows 0–499 on every page,
    // yet paging still stops after four pages with 2000 rows.
    for (const QueueCapCase& c : {QueueCapCase{"2600 items", 2600, false}, QueueCapCase{"offset ignored", 5000, true}}) {
        SCOPED_TRACE(c.id);
        requests.clear();
        yielded.clear();
        setQueue(c.count, c.count);
        ignoreOffset = c.ignoreOffset;
        start();
        ASSERT_TRUE(spinUntil([&] { return !yielded.isEmpty() && yielded.constLast().isComplete; }));
        EXPECT_EQ(pages().size(), 4);
        EXPECT_EQ(yielded.constLast().items.size(), 2000);
        EXPECT_EQ(yielded.constLast().total, c.count);
        finish();
    }
}

// Each case gives the queue record, the rows the server can serve, and the exact snapshots
// expected.
TEST_F(QueueWatchTest, EmptyPagesEmptyQueuesAndUnreadableRecords)
{
    struct QueueEndCase {
        const char* id;
        QString record;
        qint64 onServer;
        QList<RemoteQueueSnapshot> expected;
    };
    const OutputDevice::ID p1(u"p1"_s);
    // Expected rows go through the watch's own row conversion, from the same JSON the server
    // sends.
    auto rows = [](qint64 count) {
        QList<RemoteQueueItem> result;
        for (qint64 k = 0; k < count; ++k)
            result.append(MAQueueWatch::row(MAJSON::parse(uR"({"queue_item_id":"i%1","name":"N%1","index":%1})"_s.arg(k))
                                                .decode<MAQueueItem>(),
                                            k));
        return result;
    };
    // "Fewer items": the server reports 4 rows but serves 2, giving an incomplete snapshot and
    // then a complete one with the same 2 rows. A count of 0 gives one complete, empty snapshot
    // that keeps current index 3. A null or undecodable record yields the empty snapshot. A
    // negative count yields none.
    const QList<QueueEndCase> cases{
        {"server has fewer items", uR"({"queue_id":"q1","items":4,"current_index":0})"_s, 2,
         {RemoteQueueSnapshot(p1, rows(2), 0, 4, false), RemoteQueueSnapshot(p1, rows(2), 0, 4, true)}},
        {"count 0", uR"({"queue_id":"q1","items":0,"current_index":3})"_s, 0,
         {RemoteQueueSnapshot(p1, {}, 3, 0, true)}},
        {"no count", uR"({"queue_id":"q1"})"_s, 0, {RemoteQueueSnapshot(p1, {}, std::nullopt, 0, true)}},
        {"null", u"null"_s, 0, {RemoteQueueSnapshot::empty(p1)}},
        {"undecodable", uR"({"queue_id":5,"items":3})"_s, 3, {RemoteQueueSnapshot::empty(p1)}},
        {"negative count", uR"({"queue_id":"q1","items":-4})"_s, 3, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        yielded.clear();
        queueRecord = c.record;
        available = c.onServer;
        start();
        // Waits for the first fetch and the expected number of snapshots, then settles so that any
        // extra snapshot would show.
        ASSERT_TRUE(spinUntil([&] { return fetches() >= 1 && yielded.size() >= c.expected.size(); }));
        settle();
        EXPECT_EQ(yielded, c.expected);
        finish();
        requests.clear();
    }
    // None of these cases logs a refetch failure.
    EXPECT_TRUE(failureLines().isEmpty());
}

// After the first snapshot, an event plus 150 ms triggers a second fetch (a second items page).
// Its rows are identical, so nothing is published. Changing the prefix makes the next fetch
// differ, and it publishes.
TEST_F(QueueWatchTest, AnUnchangedQueuePublishesNothing)
{
    start();
    ASSERT_TRUE(spinUntil([&] { return yielded.size() == 1; }));
    pushEvent(u"queue_items_updated"_s, u"q1"_s);
    step(150ms);
    ASSERT_TRUE(spinUntil([&] { return pages().size() == 2; }));
    settle();
    EXPECT_EQ(yielded.size(), 1);
    itemPrefix = u"M"_s;
    pushEvent(u"queue_updated"_s, u"q1"_s);
    settle();
    step(150ms);
    ASSERT_TRUE(spinUntil([&] { return yielded.size() == 2; }));
    EXPECT_EQ(yielded[1].items[0].title, u"M0"_s);
}

// The first event's items reply is held back. A second event starts a newer fetch, whose "New"
// rows are published. The held reply then arrives with other rows and publishes nothing. The
// watch's generation stands at 3, after the initial fetch and the two event fetches.
TEST_F(QueueWatchTest, OnlyTheNewestFetchPublishes)
{
    start();
    ASSERT_TRUE(spinUntil([&] { return yielded.size() == 1; }));
    holdItems = true;
    itemPrefix = u"Old"_s;
    pushEvent(u"queue_items_updated"_s, u"q1"_s);
    settle();
    step(150ms);
    ASSERT_TRUE(spinUntil([&] { return heldItems.size() == 1; }));
    const QString held = heldItems[0];
    holdItems = false;
    itemPrefix = u"New"_s;
    pushEvent(u"queue_items_updated"_s, u"q1"_s);
    settle();
    step(150ms);
    ASSERT_TRUE(spinUntil([&] { return yielded.size() == 2; }));
    EXPECT_EQ(yielded[1].items[0].title, u"New0"_s);
    // The first of the two answers now, with other items: dropped.
    QJsonArray page{QJsonObject{{"queue_item_id", "x"}, {"name", "Old"}}};
    server.reply(held, QString::fromUtf8(QJsonDocument(page).toJson(QJsonDocument::Compact)));
    settle();
    EXPECT_EQ(yielded.size(), 2);
    EXPECT_EQ(watch->generation(), 3);
}

// Three events start no fetch, even after a second has passed: one for queue q2, one whose
// queue_id is a number, and one of another kind.
TEST_F(QueueWatchTest, MatchingEventsAreDebouncedFromTheFirst)
{
    start();
    ASSERT_TRUE(spinUntil([&] { return yielded.size() == 1; }));
    // No fetch: another queue, no subject, a subject that is no string.
    pushEvent(u"queue_items_updated"_s, u"q2"_s);
    sendEvent(uR"({"event":"queue_updated","data":{"queue_id":7}})"_s);
    pushEvent(u"player_updated"_s, u"q1"_s);
    settle();
    step(1s);
    settle();
    EXPECT_EQ(fetches(), 1);

    // Five matching events, at 0, 10, 40, 70 and 100 ms, leave the clock 130 ms after the first.
    for (int event = 0; event < 5; ++event) {
        if (event % 2 == 0)
            pushEvent(u"queue_items_updated"_s, u"q1"_s);
        else
            sendEvent(uR"({"event":"queue_updated","data":{"queue_id":"q1"}})"_s);
        settle();
        step(event == 0 ? 10ms : 30ms);
    }
    // 10 + 4 × 30 ms: 130 ms after the first.
    EXPECT_EQ(fetches(), 1);
    // 149 ms after the first event there is still no fetch; at 150 ms there is one. The wait
    // counts from the first event, and later events do not restart it.
    step(19ms);
    settle();
    EXPECT_EQ(fetches(), 1);
    step(1ms);
    ASSERT_TRUE(spinUntil([&] { return fetches() == 2; }));
    step(1s);
    settle();
    EXPECT_EQ(fetches(), 2);
}

// Resolution fails with a cancellation. An event arriving before any queue ID is known starts no
// new resolution and publishes nothing, and exactly one refetch failure is logged.
TEST_F(QueueWatchTest, EventsBeforeAQueueIDIsKnownAreSkipped)
{
    resolveFailure = std::make_exception_ptr(Support::CancelledError());
    start();
    ASSERT_TRUE(spinUntil([&] { return resolveCalls == 1; }));
    settle();
    pushEvent(u"queue_items_updated"_s, u"q1"_s);
    settle();
    step(1s);
    settle();
    EXPECT_EQ(resolveCalls, 1);
    EXPECT_TRUE(yielded.isEmpty());
    EXPECT_EQ(failureLines(), QStringList{u"co.quorbel.tavlen.MusicAssistantBackend: queue refetch failed: CancelledError"_s});
}

// Dropping the connection moves the client to reconnecting(1). After 1 s it is connected again,
// and the watch fetches exactly once more. An explicit disconnect followed by connect starts no
// fetch.
TEST_F(QueueWatchTest, OnlyAReconnectionFetchesAgain)
{
    start();
    ASSERT_TRUE(spinUntil([&] { return yielded.size() == 1; }));
    server.abort();
    ASSERT_TRUE(spinUntil([&] { return shared->state() == State::reconnecting(1); }));
    step(1s);
    ASSERT_TRUE(spinUntil([&] { return shared->state() == State::connected(); }));
    ASSERT_TRUE(spinUntil([&] { return fetches() == 2; }));
    settle();
    EXPECT_EQ(fetches(), 2);

    TestSupport::runTask(shared->disconnect());
    TestSupport::runTask(shared->connect(token));
    settle();
    TestSupport::runPending();
    EXPECT_EQ(fetches(), 2);
}

// Nothing is fetched during the first 29 seconds after the initial fetch; the poll fetches at 30
// s.
TEST_F(QueueWatchTest, TheFirstPollComesThirtySecondsAfterTheLoopsStart)
{
    start();
    ASSERT_TRUE(spinUntil([&] { return yielded.size() == 1; }));
    for (int second = 1; second < 30; ++second)
        step(1s);
    settle();
    EXPECT_EQ(fetches(), 1);
    step(1s);
    ASSERT_TRUE(spinUntil([&] { return fetches() == 2; }));
}

// Resolution fails with unknownOutput. The initial fetch and the 30-second poll each resolve once
// and each log one failure. Neither sends a queue request, and nothing is published.
TEST_F(QueueWatchTest, AQueueIDThatNeverResolvesPublishesNothingAndLogsEachFetch)
{
    resolveFailure = std::make_exception_ptr(MusicBackendError::unknownOutput(OutputDevice::ID(u"p1"_s)));
    start();
    ASSERT_TRUE(spinUntil([&] { return resolveCalls == 1; }));
    for (int second = 1; second <= 30; ++second)
        step(1s);
    ASSERT_TRUE(spinUntil([&] { return resolveCalls == 2; }));
    settle();
    EXPECT_TRUE(yielded.isEmpty());
    EXPECT_EQ(failureLines(),
              QStringList(2, u"co.quorbel.tavlen.MusicAssistantBackend: queue refetch failed: MusicBackendError"_s));
    EXPECT_EQ(fetches(), 0);
}
