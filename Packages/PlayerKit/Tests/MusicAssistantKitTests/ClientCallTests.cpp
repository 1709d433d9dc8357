#include "ClientFixture.h"

#include "MusicAssistantKit/MAEnvelope.h"
#include "MusicAssistantKit/MAJSON.h"
#include "MusicAssistantKit/MARequest.h"
#include "MusicAssistantKit/Models/MAPlayer.h"
#include "MusicAssistantKit/Transport/MAWebSocketTransport.h"

#include "Support/CancellationSource.h"
#include "Support/Completion.h"

#include "TestSupport/HeldWorkers.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"

#include <QLoggingCategory>
#include <QScopeGuard>

using namespace MusicAssistantKit;
using namespace std::chrono_literals;
using NetworkTestSupport::Started;

namespace {

class CallTest : public ClientTest {
protected:
    void SetUp() override
    {
        server.onRequest = [this](const QString& id, const QString& command, const QJsonObject&) {
            requests.append({id, command});
        };
        connectNow();
    }

    // Waits until the server has the request and returns its message id.
    QString waitForRequest(qsizetype count)
    {
        EXPECT_TRUE(NetworkTestSupport::spinUntil([&] { return requests.size() >= count; }));
        return requests.value(count - 1).first;
    }

    std::optional<MusicAssistantError> failureOf(const Started<MAJSON>& call)
    {
        return NetworkTestSupport::failureAs<MusicAssistantError>(call.failure());
    }

    QList<std::pair<QString, QString>> requests;
};

// A reply to `id` whose result is a string of x, `length` UTF-16 units (bytes) in all.
QString replyOfLength(const QString& id, qsizetype length)
{
    const QString head = QStringLiteral(R"({"message_id":"%1","result":")").arg(id);
    const QString tail = QStringLiteral(R"("})");
    return head + QString(length - head.size() - tail.size(), u'x') + tail;
}

std::optional<MAServerEvent> nextEvent(Support::Channel<MAServerEvent>& channel)
{
    return TestSupport::runTask([](Support::Channel<MAServerEvent>& events) -> QCoro::Task<std::optional<MAServerEvent>> {
        co_return co_await events.next();
    }(channel));
}

} // namespace

TEST_F(CallTest, TimeoutsFollowTheArgumentThenTheRequestThenTheClient)
{
    struct Case {
        const char* name;
        MARequest request;
        std::optional<std::chrono::nanoseconds> argument;
        std::chrono::nanoseconds expected;
    };
    const Case cases[] = {
        {"client default", MARequest::playersAll(), std::nullopt, 15s},
        {"request's own", MARequest::playlistTracks(QStringLiteral("1"), QStringLiteral("library")), std::nullopt, 60s},
        {"argument", MARequest::playlistTracks(QStringLiteral("1"), QStringLiteral("library")), 5s, 5s},
    };
    qsizetype count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Started<MAJSON> call(client->call(c.request, c.argument));
        waitForRequest(++count);
        advanceServing(c.expected - 1ms);
        EXPECT_FALSE(call.done());
        clock.advance(1ms);
        ASSERT_TRUE(call.waitDone());
        EXPECT_EQ(failureOf(call), MusicAssistantError::timeout(c.request.command));
        EXPECT_EQ(client->state(), State::connected());
    }
}

TEST_F(CallTest, ABoundOfZeroOrLessTimesTheCallOutOnTheNextTurn)
{
    for (const std::chrono::nanoseconds bound : {std::chrono::nanoseconds(0), std::chrono::nanoseconds(-1s)}) {
        Started<MAJSON> call(client->call(MARequest::playersAll(), bound));
        EXPECT_FALSE(call.done()) << "never inside the call";
        ASSERT_TRUE(call.waitDone());
        EXPECT_EQ(failureOf(call), MusicAssistantError::timeout(MARequest::playersAll().command));
        EXPECT_EQ(client->state(), State::connected());
    }
}

TEST_F(CallTest, PartialRepliesMerge)
{
    struct Reply {
        MAJSON result;
        bool partial;
    };
    struct Case {
        const char* name;
        QList<Reply> replies;
        MAJSON expected;
    };
    const Case cases[] = {
        {"arrays append", {{MAJSON::array({1, 2}), true}, {MAJSON::array({3}), true}, {MAJSON(), false}},
         MAJSON::array({1, 2, 3})},
        {"a later array replaces an object", {{MAJSON::object({{QStringLiteral("a"), 1}}), true}, {MAJSON::array({4}), false}},
         MAJSON::array({4})},
        {"a single null", {{MAJSON(), false}}, MAJSON()},
        {"a single object", {{MAJSON::object({{QStringLiteral("b"), true}}), false}}, MAJSON::object({{QStringLiteral("b"), true}})},
    };
    qsizetype count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Started<MAJSON> call(client->call(MARequest::playersAll()));
        const QString id = waitForRequest(++count);
        for (const Reply& reply : c.replies)
            server.reply(id, reply.result.encodedString(), reply.partial);
        ASSERT_TRUE(call.waitDone());
        EXPECT_EQ(call.value(), c.expected);
    }
    EXPECT_EQ(client->pendingCallCount(), 0);
}

TEST_F(CallTest, ErrorRepliesFailOnlyTheirCall)
{
    const std::pair<qint64, MusicAssistantError> cases[] = {
        {23, MusicAssistantError::tokenRejected()},
        {20, MusicAssistantError::unauthenticated()},
        {12, MusicAssistantError::server(12, QStringLiteral("details"))},
    };
    qsizetype count = 0;
    for (const auto& [code, error] : cases) {
        Started<MAJSON> call(client->call(MARequest::playersAll()));
        server.replyError(waitForRequest(++count), code);
        ASSERT_TRUE(call.waitDone());
        EXPECT_EQ(failureOf(call), error);
        EXPECT_EQ(client->state(), State::connected());
    }
}

TEST_F(CallTest, RepliesForUnknownIdsAreDroppedAndTheConnectionStays)
{
    TestSupport::LogCapture log;
    QLoggingCategory::setFilterRules(QStringLiteral("co.quorbel.tavlen.MusicAssistant.debug=true"));
    server.reply(QStringLiteral("999"), MAJSON(1).encodedString());
    server.replyError(QStringLiteral("998"), 5);
    server.send(QStringLiteral("not json"));
    server.send(NetworkTestSupport::FakeMusicAssistantServer::serverInfoFrame());
    Started<MAJSON> call(client->call(MARequest::playersAll()));
    server.reply(waitForRequest(1), MAJSON(QStringLiteral("ok")).encodedString());
    ASSERT_TRUE(call.waitDone());
    EXPECT_EQ(call.value(), MAJSON(QStringLiteral("ok")));
    QLoggingCategory::setFilterRules(QString());
    EXPECT_TRUE(log.contains(QStringLiteral("dropped a reply for unknown id 999")));
    EXPECT_TRUE(log.contains(QStringLiteral("dropped an error for unknown id 998")));
    EXPECT_TRUE(log.contains(QStringLiteral("dropped an unexpected message")));
    EXPECT_EQ(client->state(), State::connected());
}

TEST_F(CallTest, ACancelledCallFailsAtOnceAndItsLateReplyIsDropped)
{
    TestSupport::LogCapture log;
    QLoggingCategory::setFilterRules(QStringLiteral("co.quorbel.tavlen.MusicAssistant.debug=true"));
    Support::CancellationSource cancel;
    Started<MAJSON> call(client->call(MARequest::playersAll(), std::nullopt, cancel.token()));
    const QString id = waitForRequest(1);
    EXPECT_EQ(client->pendingCallCount(), 1);
    cancel.cancel();
    ASSERT_TRUE(call.waitDone());
    EXPECT_TRUE(NetworkTestSupport::isCancellation(call.failure()));
    EXPECT_EQ(client->pendingCallCount(), 0);
    server.reply(id, MAJSON(1).encodedString());
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return log.contains(QStringLiteral("dropped a reply for unknown id ") + id); }));
    QLoggingCategory::setFilterRules(QString());

    // A token cancelled already registers and sends nothing.
    Started<MAJSON> never(client->call(MARequest::playersAll(), std::nullopt, cancel.token()));
    ASSERT_TRUE(never.waitDone());
    EXPECT_TRUE(NetworkTestSupport::isCancellation(never.failure()));
    NetworkTestSupport::spinFor(30);
    EXPECT_EQ(requests.size(), 1);
}

TEST_F(CallTest, TypedCallsReportWhatDidNotDecode)
{
    Started<MAPlayer> call(client->call<MAPlayer>(MARequest::player(QStringLiteral("p1"))));
    server.reply(waitForRequest(1), MAJSON::object({{QStringLiteral("name"), QStringLiteral("Kitchen")}}).encodedString());
    ASSERT_TRUE(call.waitDone());
    EXPECT_EQ(NetworkTestSupport::failureAs<MusicAssistantError>(call.failure()),
              MusicAssistantError::decoding(QStringLiteral("players/get"), QStringLiteral("missing key player_id at ")));
}

TEST_F(CallTest, ALossFailsWaitingCallsAndReconnectsOnSchedule)
{
    auto states = recordStates();
    QList<Started<MAJSON>> calls;
    for (int i = 0; i < 3; ++i)
        calls.append(Started<MAJSON>(client->call(MARequest::playersAll())));
    waitForRequest(3);
    server.closeCurrent(1001);
    for (auto& call : calls) {
        ASSERT_TRUE(call.waitDone());
        EXPECT_EQ(failureOf(call), MusicAssistantError::disconnected());
    }
    EXPECT_EQ(client->state(), State::reconnecting(1));
    Started<MAJSON> refused(client->call(MARequest::playersAll()));
    ASSERT_TRUE(refused.waitDone());
    EXPECT_EQ(failureOf(refused), MusicAssistantError::notConnected());

    // The first attempt starts exactly 1 s later and fails (no first frame); the next waits 2 s.
    server.greeting.reset();
    clock.advance(999ms);
    NetworkTestSupport::spinFor(30);
    EXPECT_EQ(server.connections, 1);
    clock.advance(1ms);
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return server.connections == 2; }));
    clock.advance(15s);
    ASSERT_TRUE(waitForState(State::reconnecting(2)));
    server.greeting = NetworkTestSupport::FakeMusicAssistantServer::serverInfoFrame();
    NetworkTestSupport::spinFor(30);
    clock.advance(1999ms);
    NetworkTestSupport::spinFor(30);
    EXPECT_EQ(server.connections, 2);
    clock.advance(1ms);
    ASSERT_TRUE(waitForState(State::connected()));
    EXPECT_EQ(server.connections, 3);
    NetworkTestSupport::spinFor(20);
    EXPECT_EQ(states->mid(states->size() - 5),
              (QList<State>{State::connected(), State::reconnecting(1), State::reconnecting(2), State::authenticating(),
                            State::connected()}));

    Started<MAJSON> again(client->call(MARequest::playersAll()));
    EXPECT_EQ(waitForRequest(4), QStringLiteral("2"));
    server.reply(QStringLiteral("2"), MAJSON(true).encodedString());
    ASSERT_TRUE(again.waitDone());
}

TEST_F(CallTest, KeepAlivePingsAndAMissingPongIsALoss)
{
    clock.advance(24s);
    NetworkTestSupport::spinFor(20);
    clock.advance(1s); // the first ping goes out now
    NetworkTestSupport::spinFor(50); // the pong arrives
    clock.advance(10s);
    NetworkTestSupport::spinFor(20);
    EXPECT_EQ(client->state(), State::connected());

    // Both deadlines within one step, before the loop reads any pong: a loss.
    clock.advance(25s + 10s);
    EXPECT_EQ(client->state(), State::reconnecting(1));
}

TEST_F(CallTest, AFinalReconnectFailureEndsInFailedAndFinishesEvents)
{
    auto events = client->events();
    server.closeCurrent(1001);
    ASSERT_TRUE(waitForState(State::reconnecting(1)));
    server.greeting = NetworkTestSupport::FakeMusicAssistantServer::serverInfoFrame("abc", 27, 20);
    clock.advance(1s);
    ASSERT_TRUE(waitForState(State::failed(MusicAssistantError::schemaUnsupported(27, 20))));
    std::optional<MAServerEvent> next = nextEvent(events);
    EXPECT_FALSE(next);
    clock.advance(10min);
    NetworkTestSupport::spinFor(30);
    EXPECT_EQ(server.connections, 2);
}

// Connected without an expected id, the client still reconnects only to the server it first
// authenticated with: another one at the address gets no token and ends the reconnects.
TEST_F(CallTest, AReconnectFindsTheFirstServerOrSendsNoToken)
{
    server.closeCurrent(1001);
    ASSERT_TRUE(waitForState(State::reconnecting(1)));
    const QStringList sentBefore = server.received;
    server.greeting = NetworkTestSupport::FakeMusicAssistantServer::serverInfoFrame("xyz");
    clock.advance(1s);
    ASSERT_TRUE(waitForState(State::failed(MusicAssistantError::serverMismatch())));
    EXPECT_EQ(server.connections, 2);
    EXPECT_EQ(server.received, sentBefore); // nothing at all on the new socket
}

TEST_F(CallTest, DisconnectEndsEverythingAndNoReconnectFollows)
{
    Started<MAJSON> waiting(client->call(MARequest::playersAll()));
    waitForRequest(1);
    Started<void> closing(client->disconnect());
    ASSERT_TRUE(closing.waitDone());
    ASSERT_TRUE(waiting.waitDone());
    EXPECT_EQ(failureOf(waiting), MusicAssistantError::disconnected());
    EXPECT_EQ(client->state(), State::disconnected());
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return server.closeCodes.size() == 1; }));
    EXPECT_EQ(server.closeCodes[0], 1000);

    // During a reconnect delay.
    connectNow();
    server.closeCurrent(1001);
    ASSERT_TRUE(waitForState(State::reconnecting(1)));
    Started<void> again(client->disconnect());
    ASSERT_TRUE(again.waitDone());
    clock.advance(10min);
    NetworkTestSupport::spinFor(30);
    EXPECT_EQ(client->state(), State::disconnected());
    EXPECT_EQ(server.connections, 2);
}

TEST_F(CallTest, ConnectDuringAReconnectDelayStartsAtOnce)
{
    auto states = recordStates();
    server.closeCurrent(1001);
    ASSERT_TRUE(waitForState(State::reconnecting(1)));
    connectNow();
    EXPECT_EQ(server.connections, 2);
    advanceServing(10min);
    NetworkTestSupport::spinFor(30);
    EXPECT_EQ(client->state(), State::connected());
    EXPECT_EQ(server.connections, 2);
    EXPECT_EQ(states->mid(states->size() - 4),
              (QList<State>{State::reconnecting(1), State::connecting(), State::authenticating(), State::connected()}));
}

TEST_F(CallTest, EventsReachEachSubscriberNewestSixtyFour)
{
    auto slow = client->events();
    for (int i = 0; i < 100; ++i)
        server.pushEvent(QStringLiteral("e%1").arg(i));
    Started<MAJSON> marker(client->call(MARequest::playersAll()));
    server.reply(waitForRequest(1), MAJSON().encodedString());
    ASSERT_TRUE(marker.waitDone());
    auto later = client->events();
    for (int i = 36; i < 100; ++i) {
        const std::optional<MAServerEvent> event = nextEvent(slow);
        ASSERT_TRUE(event);
        EXPECT_EQ(event->event, QStringLiteral("e%1").arg(i));
    }

    // A later subscription sees only later events, and both outlive a reconnect.
    server.closeCurrent(1001);
    ASSERT_TRUE(waitForState(State::reconnecting(1)));
    clock.advance(1s);
    ASSERT_TRUE(waitForState(State::connected()));
    server.pushEvent(QStringLiteral("after"));
    EXPECT_EQ(nextEvent(later)->event, QStringLiteral("after"));
    EXPECT_EQ(nextEvent(slow)->event, QStringLiteral("after"));
}

// A reply over the frame cap is refused by the socket before anything reads it: the calls that
// waited fail with a sentence that says so, and the client reconnects. One at the cap is read.
TEST_F(CallTest, AFrameOverTheCapEndsTheConnectionUnread)
{
    Started<MAJSON> atCap(client->call(MARequest::playersAll()));
    server.send(replyOfLength(waitForRequest(1), MAEnvelope::maxFrameBytes));
    ASSERT_TRUE(atCap.waitDone(60000));
    EXPECT_GT(atCap.value().stringData()->size(), MAEnvelope::maxFrameBytes - 64);

    Started<MAJSON> over(client->call(MARequest::playersAll()));
    Started<MAJSON> other(client->call(MARequest::playersAll()));
    server.send(replyOfLength(waitForRequest(2), MAEnvelope::maxFrameBytes + 1));
    ASSERT_TRUE(over.waitDone(60000));
    ASSERT_TRUE(other.waitDone());
    const MusicAssistantError tooLarge = MusicAssistantError::transport(MusicAssistantError::replyTooLargeCode);
    EXPECT_EQ(failureOf(over), tooLarge);
    EXPECT_EQ(failureOf(other), tooLarge);
    EXPECT_EQ(tooLarge.description(), QStringLiteral("The Music Assistant server's answer was too large to read."));
    EXPECT_TRUE(waitForState(State::reconnecting(1)));
}

namespace {

// The production socket factory, counting the frames (closes included) its sockets hand to the
// client.
class FrameCountingFactory final : public MAWebSocketTransportFactory {
public:
    std::unique_ptr<MAWebSocketTransport> makeTransport(const QUrl& baseURL) override
    {
        std::unique_ptr<MAWebSocketTransport> transport = real.makeTransport(baseURL);
        // A closing socket can outlive the factory (its close is queued), so the count it
        // touches is shared.
        QObject::connect(transport.get(), &MAWebSocketTransport::frameReceived, [count = count] { ++*count; });
        return transport;
    }
    int frames() const { return *count; }

    URLSessionWebSocketTransportFactory real;
    std::shared_ptr<int> count = std::make_shared<int>(0);
};

// A call that appends its name to `order` once it ends, marked when it failed.
QCoro::Task<void> recordEnd(QCoro::Task<MAJSON> call, QString name, std::shared_ptr<QStringList> order)
{
    try {
        co_await std::move(call);
    } catch (...) {
        order->append(name + QStringLiteral(" failed"));
        co_return;
    }
    order->append(name);
}

class FrameReadingTest : public CallTest {
protected:
    void SetUp() override
    {
        CallTest::SetUp();
        client = makeCountingClient();
        connectNow();
    }

    std::unique_ptr<MusicAssistantClient> makeCountingClient()
    {
        return std::make_unique<MusicAssistantClient>(server.baseURL(), counting, http, clock, 25s, 10s, 15s,
                                                      exactPolicy());
    }

    bool waitForFrames(int count)
    {
        return NetworkTestSupport::spinUntil([&] { return counting.frames() >= count; });
    }

    FrameCountingFactory counting;
};

} // namespace

// A frame shorter than the threshold is read in the socket's signal, with every worker held; one
// at the threshold waits for a worker, counted as what waits, and is read once one is free.
TEST_F(FrameReadingTest, AFrameBelowTheThresholdIsReadAtOnceAndOneAtItOnAWorker)
{
    TestSupport::HeldWorkers held;
    Started<MAJSON> small(client->call(MARequest::playersAll()));
    int frames = counting.frames();
    server.send(replyOfLength(waitForRequest(requests.size() + 1), MusicAssistantClient::inlineReadLength - 1));
    ASSERT_TRUE(waitForFrames(++frames));
    EXPECT_EQ(client->pendingCallCount(), 0) << "read in the signal";
    EXPECT_EQ(client->waitingFrameCount(), 0);
    ASSERT_TRUE(small.waitDone());
    EXPECT_TRUE(small.value().stringData());

    Started<MAJSON> large(client->call(MARequest::playersAll()));
    server.send(replyOfLength(waitForRequest(requests.size() + 1), MusicAssistantClient::inlineReadLength));
    ASSERT_TRUE(waitForFrames(++frames));
    EXPECT_EQ(client->waitingFrameCount(), 1);
    EXPECT_EQ(client->waitingBytes(), 2 * MusicAssistantClient::inlineReadLength);
    NetworkTestSupport::spinFor(20);
    EXPECT_FALSE(large.done());
    EXPECT_EQ(client->pendingCallCount(), 1);

    held.release();
    ASSERT_TRUE(large.waitDone());
    EXPECT_TRUE(large.value().stringData());
    EXPECT_EQ(client->waitingFrameCount(), 0);
    EXPECT_EQ(client->waitingBytes(), 0);
}

// Small replies behind a large one on the worker wait for it, and the peer's close waits behind
// them all: every call gets its reply, in arrival order, before the loss is noticed.
TEST_F(FrameReadingTest, SmallFramesAndACloseWaitBehindALargeFrame)
{
    const qsizetype large = MusicAssistantClient::inlineReadLength;
    const std::pair<const char*, qsizetype> replies[] = {{"large 1", large}, {"small 1", 40}, {"small 2", 40},
                                                         {"large 2", large}, {"small 3", 40}};
    TestSupport::HeldWorkers held;
    auto order = std::make_shared<QStringList>();
    const qsizetype before = requests.size();
    for (const auto& [name, length] : replies)
        recordEnd(client->call(MARequest::playersAll()), QString::fromLatin1(name), order);
    waitForRequest(before + std::size(replies));
    const int frames = counting.frames();
    for (qsizetype i = 0; i < qsizetype(std::size(replies)); ++i)
        server.send(replyOfLength(requests[before + i].first, replies[i].second));
    server.closeCurrent(1001);
    ASSERT_TRUE(waitForFrames(frames + int(std::size(replies)) + 1));
    EXPECT_EQ(client->waitingFrameCount(), qsizetype(std::size(replies)) + 1);
    EXPECT_EQ(client->pendingCallCount(), qsizetype(std::size(replies)));
    EXPECT_EQ(client->state(), State::connected());

    held.release();
    ASSERT_TRUE(waitForState(State::reconnecting(1)));
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return order->size() == qsizetype(std::size(replies)); }));
    QStringList arrivalOrder;
    for (const auto& [name, length] : replies)
        arrivalOrder.append(QString::fromLatin1(name));
    EXPECT_EQ(*order, arrivalOrder);
    EXPECT_EQ(client->waitingFrameCount(), 0);
}

// A server that sends faster than the client reads (here: nothing is read, the workers are held)
// is cut off once what waits would pass a bound, by bytes or by frames: the waiting call fails
// with the error that says so, what waited is dropped unread, and the client reconnects.
TEST_F(FrameReadingTest, AServerSendingFasterThanTheClientReadsIsCutOff)
{
    const qsizetype largeLength = 4 * 1024 * 1024;
    struct Case {
        const char* name;
        QString first;
        QString flood;
        qsizetype count;
    };
    const QString event = QStringLiteral(R"({"event":"player_updated","object_id":"p1","data":null})");
    const Case cases[] = {
        {"bytes", replyOfLength(QStringLiteral("999"), largeLength), replyOfLength(QStringLiteral("999"), largeLength),
         MusicAssistantClient::maxWaitingBytes / (2 * largeLength) + 1},
        {"frames", replyOfLength(QStringLiteral("999"), MusicAssistantClient::inlineReadLength), event,
         MusicAssistantClient::maxWaitingFrames + 1},
    };
    const MusicAssistantError backlog = MusicAssistantError::transport(MusicAssistantError::readBacklogCode);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::HeldWorkers held;
        Started<MAJSON> waiting(client->call(MARequest::playersAll()));
        waitForRequest(requests.size() + 1);
        server.send(c.first);
        for (qsizetype i = 0; i < c.count; ++i)
            server.send(c.flood);
        qsizetype peakFrames = 0;
        qsizetype peakBytes = 0;
        ASSERT_TRUE(NetworkTestSupport::spinUntil(
            [&] {
                peakFrames = std::max(peakFrames, client->waitingFrameCount());
                peakBytes = std::max(peakBytes, client->waitingBytes());
                return waiting.done();
            },
            60000));
        EXPECT_EQ(failureOf(waiting), backlog);
        EXPECT_EQ(client->state(), State::reconnecting(1));
        EXPECT_LE(peakFrames, MusicAssistantClient::maxWaitingFrames);
        EXPECT_LE(peakBytes, MusicAssistantClient::maxWaitingBytes);
        EXPECT_EQ(client->waitingFrameCount(), 1) << "only the frame on the worker is left";

        held.release();
        ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return client->waitingFrameCount() == 0; }));
        clock.advance(1s);
        ASSERT_TRUE(waitForState(State::connected()));
    }
    EXPECT_EQ(backlog.description(), QStringLiteral("The Music Assistant server sent more than Tavlen can read."));
}

// A frame that cannot be read (the reader throws, as a failed allocation for a large frame
// would), or whose handling throws once read, where it arrives or on a worker, ends the connection
// as a read backlog does: the waiting call fails with the error that says so, and the client
// reconnects and reads again (a reader left marked busy would queue every later frame unread).
TEST_F(FrameReadingTest, AFrameThatCannotBeReadOrHandledEndsTheConnectionAndTheClientReadsAgainAfterTheReconnect)
{
    const QString marker = QStringLiteral("unreadable");
    const auto hasMarker = [marker](const MAEnvelope& message) {
        const auto* result = std::get_if<MAEnvelope::Result>(&message.value);
        return result && result->result.stringData() && result->result.stringData()->endsWith(marker);
    };
    struct Case {
        const char* name;
        bool readerThrows; // else the message probe, once the frame is read
        qsizetype length;
    };
    const Case cases[] = {
        {"read here", true, 100},
        {"read on a worker", true, MusicAssistantClient::inlineReadLength},
        {"handled after reading here", false, 100},
        {"handled after reading on a worker", false, MusicAssistantClient::inlineReadLength},
    };
    const MusicAssistantError unreadable = MusicAssistantError::transport(MusicAssistantError::readFailedCode);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client = makeCountingClient();
        if (c.readerThrows) {
            client->setFrameReader([marker](const QString& frame) {
                if (frame.contains(marker))
                    throw std::bad_alloc();
                return MAEnvelope::parse(frame);
            });
        } else {
            client->setMessageProbe([hasMarker](const MAEnvelope& message) {
                if (hasMarker(message))
                    throw std::bad_alloc();
            });
        }
        connectNow();
        Started<MAJSON> waiting(client->call(MARequest::playersAll()));
        QString frame = replyOfLength(waitForRequest(requests.size() + 1), c.length);
        frame.replace(frame.size() - 2 - marker.size(), marker.size(), marker);
        server.send(frame);
        ASSERT_TRUE(waiting.waitDone());
        EXPECT_EQ(failureOf(waiting), unreadable);
        EXPECT_TRUE(waitForState(State::reconnecting(1)));
        EXPECT_EQ(client->waitingFrameCount(), 0);

        clock.advance(1s);
        ASSERT_TRUE(waitForState(State::connected()));
        for (const qsizetype length : {qsizetype(100), MusicAssistantClient::inlineReadLength}) {
            Started<MAJSON> next(client->call(MARequest::playersAll()));
            server.send(replyOfLength(waitForRequest(requests.size() + 1), length));
            ASSERT_TRUE(next.waitDone());
            EXPECT_TRUE(next.value().stringData());
        }
    }
    EXPECT_EQ(unreadable.description(), QStringLiteral("Tavlen could not read what the Music Assistant server sent."));
}

// A frame that came in while the handshake was finishing (behind the auth reply, before the
// connection went live) is handled as every later frame: when its handling throws, the new
// connection ends as for an unreadable frame and reconnects, while the connect that brought it
// up has succeeded and no failed state follows connected.
TEST_F(FrameReadingTest, AFrameFromTheHandshakeWhoseHandlingThrowsEndsTheConnectionNotTheConnect)
{
    client = makeCountingClient();
    client->setMessageProbe([](const MAEnvelope& message) {
        const auto* event = std::get_if<MAServerEvent>(&message.value);
        if (event && event->event == QStringLiteral("unhandled"))
            throw std::bad_alloc();
    });
    auto states = recordStates();
    const std::optional<QString> authReply = std::exchange(server.authReply, std::nullopt);
    TestSupport::LogCapture log;
    TestSupport::HeldWorkers held;
    const qsizetype received = server.received.size();
    NetworkTestSupport::Started<MAServerInfo> connecting = startConnect();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return server.received.size() == received + 1; }));

    // The auth reply is long enough to be read on a (held) worker, so the event behind it waits
    // in line and reaches the handshake's inbox, not the live connection.
    const int frames = counting.frames();
    server.send(QStringLiteral(R"({"message_id":"1","result":{"authenticated":true,"padding":"%1"}})")
                    .arg(QString(MusicAssistantClient::inlineReadLength, u'x')));
    server.pushEvent(QStringLiteral("unhandled"));
    ASSERT_TRUE(waitForFrames(frames + 2));
    EXPECT_EQ(client->waitingFrameCount(), 2);
    EXPECT_EQ(client->state(), State::authenticating());

    held.release();
    ASSERT_TRUE(connecting.waitDone());
    ASSERT_FALSE(connecting.failure());
    EXPECT_EQ(connecting.value().serverID, QStringLiteral("abc"));
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return states->size() == 5; }));
    EXPECT_EQ(*states, (QList<State>{State::disconnected(), State::connecting(), State::authenticating(),
                                     State::connected(), State::reconnecting(1)}));
    EXPECT_TRUE(log.contains(QStringLiteral("a frame could not be read")));
    const MusicAssistantError unreadable = MusicAssistantError::transport(MusicAssistantError::readFailedCode);
    EXPECT_TRUE(log.contains(QStringLiteral("connection lost: ") + unreadable.debugText()));

    // The reconnect's handshake is answered as usual.
    server.authReply = authReply;
    clock.advance(1s);
    EXPECT_TRUE(waitForState(State::connected()));
}

// A wake that never comes (a lost signal, or a sleep signalled after the last wake) does not
// leave a doubted link doubted for good, yet no answer to a ping sent before the machine actually
// slept proves it: not one sent before the doubt, nor a keep-alive's sent between the sleep signal
// and the freeze, whether answered before the freeze or read out of a buffer after the wake (the
// address may lead elsewhere by then). A keep-alive ping proves once the machine has slept and
// woken, or has stayed awake a minute since the doubt (the sleep was called off).
TEST_F(CallTest, WithoutAWakeOnlyAKeepAliveSentAfterTheSleepProvesADoubtedLink)
{
    enum class Sleep { answeredBeforeTheFreeze, answeredAfterTheWake, calledOff };
    struct Case {
        const char* name;
        Sleep sleep;
        int provingPing; // counted from the one sent before the doubt
    };
    const Case cases[] = {
        {"the gap's ping answered before the freeze", Sleep::answeredBeforeTheFreeze, 3},
        {"the gap's ping answered out of a buffer after the wake", Sleep::answeredAfterTheWake, 3},
        // Keep-alives 25 s and 50 s after the doubt are within the minute, 75 s past it.
        {"the sleep called off", Sleep::calledOff, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client = makeClient(server.baseURL());
        connectNow();
        auto states = recordStates();
        factory.holdPongs(true);
        const int pingsBefore = factory.pings();
        const int pongsBefore = factory.pongs();
        const auto keepAliveAnswered = [&](int ping) {
            clock.advance(25s);
            EXPECT_EQ(factory.pings(), pingsBefore + ping);
            return NetworkTestSupport::spinUntil([&] { return factory.pongs() == pongsBefore + ping; });
        };

        // A ping sent before the doubt, answered after it.
        ASSERT_TRUE(keepAliveAnswered(1));
        client->linkMayBeStale();
        factory.deliverHeldPongs();
        EXPECT_FALSE(client->isLinkProven());

        // The keep-alive's next ping goes out before the machine freezes.
        ASSERT_TRUE(keepAliveAnswered(2));
        if (c.sleep == Sleep::answeredAfterTheWake)
            clock.suspend(8h);
        factory.deliverHeldPongs();
        if (c.sleep == Sleep::answeredBeforeTheFreeze)
            clock.suspend(8h);
        EXPECT_FALSE(client->isLinkProven());

        for (int ping = 3; ping <= c.provingPing; ++ping) {
            ASSERT_TRUE(keepAliveAnswered(ping));
            EXPECT_FALSE(client->isLinkProven());
            factory.deliverHeldPongs();
            EXPECT_EQ(client->isLinkProven(), ping == c.provingPing) << "ping " << ping;
        }
        EXPECT_EQ(*states, QList<State>{State::connected()});
    }
}

namespace {

// A SleepPending whose answers the test gives: `answer` at once or, while `hold` is on, only once
// the test resolves the question kept in `held`.
struct ScriptedSleepPending {
    std::optional<bool> answer;
    bool hold = false;
    int asked = 0;
    std::optional<Support::Completion<std::optional<bool>>> held;
};

QCoro::Task<std::optional<bool>> scriptedSleepPendingAnswer(std::shared_ptr<ScriptedSleepPending> script)
{
    ++script->asked;
    if (!script->hold) {
        const std::optional<bool> answer = script->answer;
        co_return answer;
    }
    Support::Completion<std::optional<bool>> question;
    script->held = question;
    auto waiting = question.wait();
    co_return co_await std::move(waiting);
}

MusicAssistantClient::SleepPending scriptedSleepPending(std::shared_ptr<ScriptedSleepPending> script)
{
    return [script] { return scriptedSleepPendingAnswer(script); };
}

} // namespace

// A doubted link asks, after each keep-alive answer, whether the sleep is still to come. While
// the answer is yes, no keep-alive proves the link, however long the machine stays awake (the
// freeze may come late); the first keep-alive answered before a no proves it, unless the machine
// was suspended between the doubt and the no (the keep-alive may have been answered before the
// freeze: the next one, sent after the suspend, proves it). An asker that cannot tell leaves it to
// a minute awake, as no asker does.
TEST_F(CallTest, ADoubtedLinkAsksAfterEachKeepAliveWhetherTheSleepIsStillToCome)
{
    TestSupport::LogCapture log;
    const auto answers = [&] { return log.lines().filter(QStringLiteral("sleep pending: ")).size(); };
    auto states = recordStates();
    auto script = std::make_shared<ScriptedSleepPending>();
    // The next keep-alive goes out and is answered, and the question that follows is asked.
    const auto keepAlive = [&] {
        const int pongs = factory.pongs();
        const int asked = script->asked;
        clock.advance(25s);
        return NetworkTestSupport::spinUntil([&] { return factory.pongs() == pongs + 1 && script->asked == asked + 1; });
    };

    {
        SCOPED_TRACE("pending for two minutes, then called off");
        script->answer = true;
        client->linkMayBeStale(scriptedSleepPending(script));
        for (int ping = 1; ping <= 5; ++ping) {
            ASSERT_TRUE(keepAlive()) << ping;
            ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return answers() == ping; })) << ping;
            EXPECT_FALSE(client->isLinkProven()) << ping;
        }
        script->answer = false;
        ASSERT_TRUE(keepAlive());
        EXPECT_TRUE(NetworkTestSupport::spinUntil([&] { return client->isLinkProven(); }));
    }
    {
        SCOPED_TRACE("over after a suspend the question came before");
        client->linkMayBeStale(scriptedSleepPending(script));
        script->hold = true;
        ASSERT_TRUE(keepAlive());
        clock.suspend(8h);
        const qsizetype answered = answers();
        script->held->resolve(false);
        ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return answers() == answered + 1; }));
        EXPECT_FALSE(client->isLinkProven());
        script->hold = false;
        const int pongs = factory.pongs();
        clock.advance(25s);
        ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return factory.pongs() == pongs + 1; }));
        EXPECT_TRUE(NetworkTestSupport::spinUntil([&] { return client->isLinkProven(); }));
    }
    {
        SCOPED_TRACE("the asker cannot tell");
        script->answer = std::nullopt;
        client->linkMayBeStale(scriptedSleepPending(script));
        const qsizetype answered = answers();
        for (int ping = 1; ping <= 2; ++ping) {
            ASSERT_TRUE(keepAlive()) << ping;
            ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return answers() == answered + ping; })) << ping;
            EXPECT_FALSE(client->isLinkProven()) << ping;
        }
        // A minute awake has passed: the next keep-alive proves the link without a question.
        const int pongs = factory.pongs();
        const int asked = script->asked;
        clock.advance(25s);
        ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return factory.pongs() == pongs + 1; }));
        EXPECT_TRUE(NetworkTestSupport::spinUntil([&] { return client->isLinkProven(); }));
        EXPECT_EQ(script->asked, asked);
    }
    EXPECT_EQ(*states, QList<State>{State::connected()});
}

// A pong answers the one ping on its way, and proves a doubted link only if the machine has not
// been suspended since that ping went out. A keep-alive's pong that waited in a buffer across a
// sleep and a wake, and is read only once a second sleep is announced, proves nothing, though the
// sleep is then said to be no longer pending, whether or not the wake was signalled in between;
// nor does the wake's own ping answered across a later suspend. A ping sent since the suspend
// proves the link.
TEST_F(CallTest, APongProvesNothingWhenTheMachineWasSuspendedSinceItsPing)
{
    TestSupport::LogCapture log;
    const auto noes = [&] { return log.lines().filter(QStringLiteral("sleep pending: no")).size(); };
    struct Case {
        const char* name;
        bool wakeSignalled;
    };
    const Case cases[] = {{"without the wake signal", false}, {"with the wake signal", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client = makeClient(server.baseURL());
        connectNow();
        auto script = std::make_shared<ScriptedSleepPending>();
        script->answer = false;
        factory.holdPongs(true);
        const int pings = factory.pings();
        const int pongs = factory.pongs();

        // A keep-alive ping goes out; its pong waits in a buffer.
        clock.advance(25s);
        ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return factory.pongs() == pongs + 1; }));

        // A sleep is announced, the machine sleeps and wakes, and a second sleep is announced.
        client->linkMayBeStale(scriptedSleepPending(script));
        clock.suspend(8h);
        std::optional<Started<bool>> wake;
        if (c.wakeSignalled)
            wake.emplace(client->proveLink());
        client->linkMayBeStale(scriptedSleepPending(script));
        EXPECT_EQ(factory.pings(), pings + 1);

        // The old pong is read, and the sleep is said to be no longer pending.
        const qsizetype noesBefore = noes();
        factory.deliverHeldPongs();
        ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return noes() == noesBefore + 1; }));
        EXPECT_FALSE(client->isLinkProven());

        // The next keep-alive's ping goes out since the suspend: answered before a no, it proves.
        clock.advance(25s);
        ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return factory.pongs() == pongs + 2; }));
        EXPECT_FALSE(client->isLinkProven());
        factory.deliverHeldPongs();
        EXPECT_TRUE(NetworkTestSupport::spinUntil([&] { return client->isLinkProven(); }));
        if (wake) {
            ASSERT_TRUE(wake->waitDone());
            EXPECT_FALSE(wake->value());
        }
    }
    {
        SCOPED_TRACE("the wake's ping answered after another suspend");
        client = makeClient(server.baseURL());
        connectNow();
        factory.holdPongs(true);
        const int pings = factory.pings();
        const int pongs = factory.pongs();
        client->linkMayBeStale();
        clock.suspend(8h);
        Started<bool> wake(client->proveLink());
        EXPECT_EQ(factory.pings(), pings + 1);
        ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return factory.pongs() == pongs + 1; }));

        // The machine sleeps again before the pong is read: the proof pings once more.
        clock.suspend(8h);
        factory.deliverHeldPongs();
        ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return factory.pongs() == pongs + 2 || wake.done(); }));
        EXPECT_FALSE(wake.done());
        EXPECT_FALSE(client->isLinkProven());
        EXPECT_EQ(factory.pings(), pings + 2);

        factory.deliverHeldPongs();
        ASSERT_TRUE(wake.waitDone());
        EXPECT_TRUE(wake.value());
        EXPECT_TRUE(client->isLinkProven());
    }
}

// A yes (the sleep is still to come) stays in force until a no or a suspend: questions that can
// no longer be answered afterwards (logind busy or gone) do not bring back the minute awake after
// which the sleep counts as called off.
TEST_F(CallTest, ASleepSaidToBeComingStaysSoUntilANoOrASuspend)
{
    TestSupport::LogCapture log;
    const auto answers = [&] { return log.lines().filter(QStringLiteral("sleep pending: ")).size(); };
    enum class Then { no, suspend };
    struct Case {
        const char* name;
        Then then;
    };
    const Case cases[] = {{"then no", Then::no}, {"then a suspend", Then::suspend}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client = makeClient(server.baseURL());
        connectNow();
        auto script = std::make_shared<ScriptedSleepPending>();
        // The next keep-alive goes out and is answered, and the question that follows is
        // answered, unless the pong proved the link.
        const auto keepAlive = [&] {
            const int pongs = factory.pongs();
            const qsizetype answered = answers();
            clock.advance(25s);
            return NetworkTestSupport::spinUntil([&] {
                return factory.pongs() == pongs + 1 && (answers() == answered + 1 || client->isLinkProven());
            });
        };

        script->answer = true;
        client->linkMayBeStale(scriptedSleepPending(script));
        ASSERT_TRUE(keepAlive());
        EXPECT_FALSE(client->isLinkProven());
        // 50 s to 125 s awake, nobody can tell any more.
        script->answer = std::nullopt;
        for (int ping = 2; ping <= 5; ++ping) {
            ASSERT_TRUE(keepAlive()) << ping;
            EXPECT_FALSE(client->isLinkProven()) << ping;
        }

        const int asked = script->asked;
        if (c.then == Then::no) {
            script->answer = false;
            ASSERT_TRUE(keepAlive());
            EXPECT_EQ(script->asked, asked + 1);
        } else {
            clock.suspend(8h);
            ASSERT_TRUE(keepAlive());
            EXPECT_EQ(script->asked, asked);
        }
        EXPECT_TRUE(NetworkTestSupport::spinUntil([&] { return client->isLinkProven(); }));
    }
}

// A link opened while a sleep is announced and not over (a reconnect inside the sleep's delay)
// starts doubted, though its handshake checked the server: the freeze may still come. A ping sent
// after the wake proves it, or a keep-alive answered before a no with no suspend since its ping.
// A link opened once the machine has slept and woken, or after the wake's proof was asked for,
// starts proven.
TEST_F(CallTest, ALinkOpenedWhileASleepIsStillToComeStartsDoubted)
{
    TestSupport::LogCapture log;
    const auto answers = [&] { return log.lines().filter(QStringLiteral("sleep pending: ")).size(); };
    enum class Then { wakePing, keepAliveAfterTheSuspend, keepAliveThenNo, openedAfterTheSuspend, openedAfterTheWake };
    struct Case {
        const char* name;
        Then then;
    };
    const Case cases[] = {
        {"the wake's ping", Then::wakePing},
        {"a keep-alive after the suspend", Then::keepAliveAfterTheSuspend},
        {"a keep-alive, then no", Then::keepAliveThenNo},
        {"opened after the suspend", Then::openedAfterTheSuspend},
        {"opened after the wake", Then::openedAfterTheWake},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client = makeClient(server.baseURL());
        connectNow();
        auto script = std::make_shared<ScriptedSleepPending>();
        script->answer = true;

        // The link is lost, and the sleep is announced while the client waits to reconnect.
        server.closeCurrent(1001);
        ASSERT_TRUE(waitForState(State::reconnecting(1)));
        client->linkMayBeStale(scriptedSleepPending(script));
        if (c.then == Then::openedAfterTheSuspend || c.then == Then::openedAfterTheWake)
            clock.suspend(8h);
        if (c.then == Then::openedAfterTheWake) {
            Started<bool> wake(client->proveLink());
            ASSERT_TRUE(wake.waitDone());
            EXPECT_FALSE(wake.value());
        }
        clock.advance(1s);
        ASSERT_TRUE(waitForState(State::connected()));
        if (c.then == Then::openedAfterTheSuspend || c.then == Then::openedAfterTheWake) {
            EXPECT_TRUE(client->isLinkProven());
            continue;
        }
        ASSERT_FALSE(client->isLinkProven());

        // Its keep-alive, answered while the sleep is still to come, proves nothing.
        const int pongs = factory.pongs();
        const qsizetype answered = answers();
        clock.advance(25s);
        ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return factory.pongs() == pongs + 1 && answers() == answered + 1; }));
        EXPECT_FALSE(client->isLinkProven());

        switch (c.then) {
        case Then::wakePing: {
            clock.suspend(8h);
            Started<bool> wake(client->proveLink());
            ASSERT_TRUE(wake.waitDone());
            EXPECT_TRUE(wake.value());
            break;
        }
        case Then::keepAliveAfterTheSuspend:
            clock.suspend(8h);
            clock.advance(25s);
            break;
        case Then::keepAliveThenNo:
            script->answer = false;
            clock.advance(25s);
            break;
        case Then::openedAfterTheSuspend:
        case Then::openedAfterTheWake: break;
        }
        EXPECT_TRUE(NetworkTestSupport::spinUntil([&] { return client->isLinkProven(); }));
    }
}

// After a wake's proof is asked for, only the pong to a ping sent after it proves the link: not
// the pong to a ping that was already on its way, a keep-alive's sent after the doubt included
// (it may have waited in a buffer since before the machine slept). The state reads connected all
// along.
TEST_F(CallTest, AfterADoubtOnlyTheAnswerToAPingSentForTheProofProvesTheLink)
{
    auto states = recordStates();
    EXPECT_TRUE(client->isLinkProven());
    factory.holdPongs(true);
    client->linkMayBeStale();
    EXPECT_FALSE(client->isLinkProven());

    // A keep-alive ping goes out while the link is doubted; its pong is held.
    clock.advance(25s);
    ASSERT_EQ(factory.pings(), 1);
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return factory.pongs() == 1; }));

    // The proof waits for that ping's pong before it sends its own ping.
    Started<bool> proving(client->proveLink());
    EXPECT_EQ(factory.pings(), 1);
    factory.deliverHeldPongs();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return factory.pongs() == 2; }));
    EXPECT_EQ(factory.pings(), 2);
    EXPECT_FALSE(proving.done());
    EXPECT_FALSE(client->isLinkProven());

    factory.deliverHeldPongs();
    ASSERT_TRUE(proving.waitDone());
    EXPECT_TRUE(proving.value());
    EXPECT_TRUE(client->isLinkProven());
    EXPECT_EQ(*states, QList<State>{State::connected()});

    // A proof asked for with no ping on its way pings at once, without waiting for the clock.
    factory.holdPongs(false);
    Started<bool> again(client->proveLink());
    EXPECT_EQ(factory.pings(), 3);
    EXPECT_FALSE(client->isLinkProven());
    ASSERT_TRUE(again.waitDone());
    EXPECT_TRUE(again.value());
}

// A proving ping that nobody answers ends the link after the pong timeout, as any ping does;
// the reconnect that follows checks the server again and so proves the new link.
TEST_F(CallTest, AProvingPingWithoutAnAnswerIsALossAndTheReconnectProvesTheLink)
{
    factory.holdPongs(true);
    client->linkMayBeStale();
    Started<bool> proving(client->proveLink());
    EXPECT_EQ(factory.pings(), 1);
    clock.advance(9s);
    NetworkTestSupport::spinFor(20);
    EXPECT_EQ(client->state(), State::connected());
    EXPECT_FALSE(client->isLinkProven());

    clock.advance(1s);
    EXPECT_EQ(client->state(), State::reconnecting(1));
    ASSERT_TRUE(proving.waitDone());
    EXPECT_FALSE(proving.value());

    clock.advance(1s);
    ASSERT_TRUE(waitForState(State::connected()));
    EXPECT_TRUE(client->isLinkProven());

    // With no link at all there is nothing to prove.
    server.closeCurrent(1001);
    ASSERT_TRUE(waitForState(State::reconnecting(1)));
    Started<bool> unlinked(client->proveLink());
    ASSERT_TRUE(unlinked.waitDone());
    EXPECT_FALSE(unlinked.value());
    EXPECT_FALSE(client->isLinkProven());
}
