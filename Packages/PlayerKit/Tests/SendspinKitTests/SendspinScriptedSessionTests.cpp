// The session on the scripted transport, for the rows a real socket cannot produce: a close
// frame without a code, a receive failure while running, a failed token send, a socket that
// opens only when the test says so.
#include "MusicAssistantKit/MAJSON.h"
#include "NetworkTestSupport/EventLoop.h"
#include "Printing.h"
#include "SendspinKit/Messages/SendspinServerHello.h"
#include "SendspinKit/Messages/SendspinServerTime.h"
#include "SendspinKit/Messages/SendspinOutgoing.h"
#include "SendspinKit/Session/SendspinSession.h"
#include "SendspinKitTestSupport/FakeSendspinTransport.h"
#include "SendspinKitTestSupport/ManualSendspinClock.h"
#include "Support/ManualClock.h"
#include "TestSupport/RunTask.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace SendspinKit;
using namespace SendspinKitTestSupport;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

QCoro::Task<std::optional<SendspinEvent>> nextOf(Support::Channel<SendspinEvent>& channel)
{
    auto taking = channel.next();
    std::optional<SendspinEvent> event = co_await std::move(taking);
    co_return event;
}

struct ScriptedSendspinRig {
    Support::ManualClock clock{Support::ManualClock::TimePoint{} + 1000s};
    std::shared_ptr<FakeSendspinTransportFactory> transports = std::make_shared<FakeSendspinTransportFactory>();
    std::unique_ptr<SendspinSession> session;
    std::optional<Support::Channel<SendspinEvent>> events;
    bool answerHello = true;

    explicit ScriptedSendspinRig(
        std::function<std::optional<SendspinConnectionConfiguration::Endpoint>()> currentEndpoint = nullptr)
    {
        SendspinConnectionConfiguration configuration;
        configuration.baseURL = QUrl(u"http://127.0.0.1:8095"_s);
        configuration.token = u"T"_s;
        configuration.clientID = u"tavlen-test"_s;
        configuration.currentEndpoint = std::move(currentEndpoint);
        session = std::make_unique<SendspinSession>(configuration, transports,
                                                    std::make_shared<ManualSendspinClock>(clock), clock,
                                                    SendspinReconnectPolicy{{1s, 2s, 5s, 10s}, 30s, 0});
        events.emplace(session->events());
    }

    // Answers auth, hello (unless told not to) and every time request, 2 ms later.
    void answerEverything(FakeSendspinScript& script)
    {
        FakeSendspinScript* target = &script;
        script.onSend = [this, target](const QString& text) -> std::optional<SendspinError> {
            const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
            const QString type = object.value(u"type"_s).toString();
            if (type == u"auth")
                target->deliverText(uR"({"type":"auth_ok","extra":1})"_s);
            else if (type == u"client/hello" && answerHello) {
                SendspinServerHello hello{u"s"_s, u"Scripted"_s, 1, {u"player@v1"_s}, std::nullopt};
                target->deliverText(SendspinOutgoing::encode(u"server/hello"_s, hello.toJSON()));
            } else if (type == u"client/time") {
                const auto t1 = qint64(object.value(u"payload"_s).toObject().value(u"client_transmitted"_s).toDouble());
                clock.advance(2ms);
                const SendspinServerTime reply{t1, t1 + 1000 + 5'000'000, t1 + 1000 + 5'000'000};
                target->deliverText(SendspinOutgoing::encode(u"server/time"_s, reply.toJSON()));
            }
            return std::nullopt;
        };
    }

    SendspinEvent nextEvent()
    {
        std::optional<SendspinEvent> event = TestSupport::runTask(nextOf(*events));
        if (!event)
            throw std::runtime_error("the events ended");
        return *event;
    }

    // The next event that is not audio.
    SendspinEvent nextNonAudio()
    {
        for (;;) {
            SendspinEvent event = nextEvent();
            if (!event.as<SendspinEvent::Audio>())
                return event;
        }
    }
};

} // namespace

TEST(SendspinScriptedSession, ACloseWithoutCodeDuringHelloIsClosedQuestionMark)
{
    ScriptedSendspinRig rig;
    rig.answerHello = false;
    rig.transports->prepare = [&](FakeSendspinScript& script) { rig.answerEverything(script); };
    TestSupport::runTask(rig.session->start());
    TestSupport::runPending();
    ASSERT_EQ(rig.transports->scripts.size(), 1);
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return rig.transports->scripts[0]->sent.size() == 2; }));
    rig.transports->scripts[0]->deliver(SendspinFrame::makeClosed(std::nullopt, std::nullopt));
    EXPECT_EQ(rig.nextEvent(), SendspinEvent(SendspinEvent::Disconnected{SendspinError::transport(u"closed ?"_s)}));
    // The session ended it itself: the receive was cancelled, close() was never called.
    EXPECT_TRUE(rig.transports->scripts[0]->closes.isEmpty());
}

TEST(SendspinScriptedSession, AReceiveFailureWhileRunningNestsItsCaseText)
{
    ScriptedSendspinRig rig;
    rig.transports->prepare = [&](FakeSendspinScript& script) { rig.answerEverything(script); };
    TestSupport::runTask(rig.session->start());
    EXPECT_TRUE(rig.nextEvent().as<SendspinEvent::Connected>());
    EXPECT_TRUE(rig.nextEvent().as<SendspinEvent::Synchronized>());
    rig.transports->scripts[0]->failReceive(SendspinError::transport(u"disconnected"_s));
    const SendspinEvent ended = rig.nextEvent();
    ASSERT_TRUE(ended.as<SendspinEvent::Disconnected>());
    EXPECT_EQ(ended.as<SendspinEvent::Disconnected>()->error, SendspinError::transport(u"transport(\"disconnected\")"_s));
    EXPECT_EQ(ended.as<SendspinEvent::Disconnected>()->error->description(),
              u"The Sendspin connection failed (transport(\"disconnected\"))."_s);
    // Established: the next attempt comes after the first step.
    TestSupport::runPending();
    rig.clock.advance(999ms);
    EXPECT_EQ(rig.transports->scripts.size(), 1);
    rig.clock.advance(1ms);
    EXPECT_EQ(rig.transports->scripts.size(), 2);
}

TEST(SendspinScriptedSession, AFailedTokenSendEndsWithTheTransportsOwnError)
{
    ScriptedSendspinRig rig;
    rig.transports->prepare = [](FakeSendspinScript& script) {
        script.onSend = [](const QString&) -> std::optional<SendspinError> {
            return SendspinError::transport(u"URLError -1004"_s);
        };
    };
    TestSupport::runTask(rig.session->start());
    EXPECT_EQ(rig.nextEvent(), SendspinEvent(SendspinEvent::Disconnected{SendspinError::transport(u"URLError -1004"_s)}));
    EXPECT_TRUE(rig.transports->scripts[0]->connected);
}

TEST(SendspinScriptedSession, ATextMessageOverTheCapEndsTheConnectionUnread)
{
    // stream/clear with a payload member padded to `units` UTF-16 units in all.
    const auto streamClear = [](qsizetype units) {
        const QString head = uR"({"type":"stream/clear","payload":{"pad":")"_s;
        const QString tail = u"\"}}"_s;
        return head + QString(units - head.size() - tail.size(), u'x') + tail;
    };
    ScriptedSendspinRig rig;
    rig.transports->prepare = [&](FakeSendspinScript& script) { rig.answerEverything(script); };
    TestSupport::runTask(rig.session->start());
    EXPECT_TRUE(rig.nextEvent().as<SendspinEvent::Connected>());
    EXPECT_TRUE(rig.nextEvent().as<SendspinEvent::Synchronized>());

    rig.transports->scripts[0]->deliverText(streamClear(SendspinSession::maxTextUnits));
    EXPECT_TRUE(rig.nextNonAudio().as<SendspinEvent::StreamCleared>());
    rig.transports->scripts[0]->deliverText(streamClear(SendspinSession::maxTextUnits + 1));
    const SendspinEvent ended = rig.nextNonAudio();
    ASSERT_TRUE(ended.as<SendspinEvent::Disconnected>());
    EXPECT_EQ(ended.as<SendspinEvent::Disconnected>()->error, SendspinError::transport(u"message too large"_s));
    EXPECT_EQ(ended.as<SendspinEvent::Disconnected>()->error->description(),
              u"The Sendspin connection failed (message too large)."_s);
    // The session dropped the connection's transport (a real one closes its socket then).
    TestSupport::runPending();
    EXPECT_TRUE(rig.transports->scripts[0]->released);
}

TEST(SendspinScriptedSession, StopCancelsTheReceiveAndClosesTheTransport)
{
    ScriptedSendspinRig rig;
    rig.transports->prepare = [&](FakeSendspinScript& script) { rig.answerEverything(script); };
    TestSupport::runTask(rig.session->start());
    EXPECT_TRUE(rig.nextEvent().as<SendspinEvent::Connected>());
    TestSupport::runTask(rig.session->stop(SendspinGoodbyeReason::anotherServer));
    const auto& script = *rig.transports->scripts[0];
    EXPECT_TRUE(script.sent.contains(uR"({"payload":{"reason":"another_server"},"type":"client/goodbye"})"_s));
    EXPECT_EQ(script.closes, QList<int>{1000});
    for (SendspinEvent event = rig.nextNonAudio(); !event.as<SendspinEvent::Disconnected>(); event = rig.nextNonAudio()) {
    }
    TestSupport::runPending();
    EXPECT_TRUE(script.released);
    EXPECT_FALSE(rig.session->isRunning());
    EXPECT_EQ(rig.clock.pendingSleepCount(), 0);
}

// A socket that is still opening when the session stops (the machine goes to sleep, the server
// changes) is dropped: neither the token frame waiting for the opening nor a goodbye ever goes
// out on it, even when it opens after all.
TEST(SendspinScriptedSession, AStopWhileTheSocketOpensSendsNothingOnIt)
{
    ScriptedSendspinRig rig;
    rig.transports->prepare = [](FakeSendspinScript& script) { script.opening = true; };
    TestSupport::runTask(rig.session->start());
    TestSupport::runPending();
    ASSERT_EQ(rig.transports->scripts.size(), 1);
    FakeSendspinScript& script = *rig.transports->scripts[0];
    EXPECT_TRUE(script.connected);

    QCoro::Task<void> stopping = rig.session->stop(SendspinGoodbyeReason::restart);
    TestSupport::runPending();
    script.open();
    TestSupport::runTask(std::move(stopping));
    TestSupport::runPending();
    EXPECT_EQ(script.sent, QStringList());
    EXPECT_EQ(script.closes, QList<int>{1000});
    EXPECT_EQ(rig.nextEvent(), SendspinEvent(SendspinEvent::Disconnected{std::nullopt}));
    EXPECT_FALSE(rig.session->isRunning());
}

// Once the socket has opened, the session asks for the endpoint again before the token goes out:
// none, or one at another address, and the connection is given up with nothing sent and nothing
// announced, counting on the back-off as an attempt without an endpoint; the same address with
// a new token sends the new token.
TEST(SendspinScriptedSession, TheEndpointIsAskedAgainOnceTheSocketHasOpened)
{
    const QUrl address(u"http://127.0.0.1:8095"_s);
    std::optional<SendspinConnectionConfiguration::Endpoint> endpoint =
        SendspinConnectionConfiguration::Endpoint{address, u"T"_s};
    ScriptedSendspinRig rig([&] { return endpoint; });
    rig.transports->prepare = [](FakeSendspinScript& script) { script.opening = true; };
    TestSupport::runTask(rig.session->start());
    TestSupport::runPending();

    struct Row {
        const char* id;
        std::optional<SendspinConnectionConfiguration::Endpoint> whenOpen;
    };
    const Row withdrawn[] = {
        {"none", std::nullopt},
        {"anotherAddress", SendspinConnectionConfiguration::Endpoint{QUrl(u"http://127.0.0.1:9000"_s), u"T"_s}},
    };
    qsizetype attempts = 0;
    std::chrono::seconds backOff = 1s;
    for (const Row& row : withdrawn) {
        SCOPED_TRACE(row.id);
        ++attempts;
        ASSERT_EQ(rig.transports->scripts.size(), attempts);
        FakeSendspinScript& script = *rig.transports->scripts.last();
        endpoint = row.whenOpen;
        script.open();
        ASSERT_TRUE(NetworkTestSupport::spinUntil([&] {
            TestSupport::runPending();
            return script.released;
        }));
        EXPECT_EQ(script.sent, QStringList());
        EXPECT_TRUE(script.receiveCancelled);
        // The next attempt comes after the back-off of a failed one.
        endpoint = SendspinConnectionConfiguration::Endpoint{address, u"T"_s};
        rig.clock.advance(backOff - 1ms);
        TestSupport::runPending();
        EXPECT_EQ(rig.transports->scripts.size(), attempts);
        rig.clock.advance(1ms);
        TestSupport::runPending();
        backOff = 2s;
    }

    ++attempts;
    ASSERT_EQ(rig.transports->scripts.size(), attempts);
    FakeSendspinScript& script = *rig.transports->scripts.last();
    endpoint = SendspinConnectionConfiguration::Endpoint{address, u"T2"_s};
    script.open();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] {
        TestSupport::runPending();
        return !script.sent.isEmpty();
    }));
    EXPECT_EQ(script.sent.constFirst(), uR"({"client_id":"tavlen-test","token":"T2","type":"auth"})"_s);
    EXPECT_EQ(rig.session->configuration().token, u"T2"_s);
    // Nothing was announced for the connections given up: the stop's end is the first event.
    TestSupport::runTask(rig.session->stop(SendspinGoodbyeReason::restart));
    EXPECT_EQ(rig.nextEvent(), SendspinEvent(SendspinEvent::Disconnected{std::nullopt}));
}
