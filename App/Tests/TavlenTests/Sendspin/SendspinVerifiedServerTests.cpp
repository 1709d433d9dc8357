// The Sendspin controller over the real Music Assistant backend and client, against a scripted
// server on 127.0.0.1: this computer's Sendspin session (which sends the token as its first frame)
// runs only while the backend's connection is up and its server verified, and after a sleep only
// once that server has answered again (on the wake's ping, or on the keep-alive's when no wake
// comes, once the sleep is over or logind says it was called off); a Sendspin socket still
// opening at sleep never carries the token.
#include "Controllers/SendspinController.h"

#include "AudioCoreTestSupport/PlayerRig.h"
#include "DBusTestSupport/PrivateSessionBus.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"
#include "MusicAssistantKit/Transport/URLSessionHTTPTransport.h"
#include "NetworkTestSupport/ChannelRecorder.h"
#include "NetworkTestSupport/EventLoop.h"
#include "NetworkTestSupport/FakeMusicAssistantServer.h"
#include "NetworkTestSupport/HeldPongTransportFactory.h"
#include "SendspinKit/Clock/SystemSendspinClock.h"
#include "SendspinKit/Session/SendspinReconnectPolicy.h"
#include "SendspinKit/Session/SendspinSession.h"
#include "SendspinKit/Transport/URLSessionSendspinTransportFactory.h"
#include "Support/InMemoryDefaults.h"
#include "Support/ManualClock.h"
#include "System/LogindSleepWakeSource.h"
#include "TavlenTestSupport/FakeLogind.h"
#include "TavlenTestSupport/FakeSendspinSessions.h"
#include "TavlenTestSupport/FakeSleepWake.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using MusicAssistantKit::MusicAssistantBackend;
using MusicAssistantKit::MusicAssistantServerConfiguration;
using MusicAssistantKit::MusicAssistantToken;
using NetworkTestSupport::FakeMusicAssistantServer;

namespace {

// Real Sendspin sessions on the production socket, their timers on `clock`.
SendspinPlayback::SendspinPlayer::MakeSession realSendspinSessions(Support::ManualClock& clock)
{
    return [&clock](const SendspinKit::SendspinConnectionConfiguration& configuration)
               -> std::shared_ptr<SendspinKit::SendspinSessionDriving> {
        return std::make_shared<SendspinKit::SendspinSession>(
            configuration, std::make_shared<SendspinKit::URLSessionSendspinTransportFactory>(&clock),
            std::make_shared<SendspinKit::SystemSendspinClock>(), clock, SendspinKit::SendspinReconnectPolicy::standard());
    };
}

struct VerifiedServerRig {
    enum class Sessions { scripted, real };

    // Makes the controller's sleep and wake on the rig's clock; sleepWake when none is given.
    using MakeSource = std::function<std::shared_ptr<Tavlen::SleepWakeSource>(Support::ManualClock& clock)>;

    explicit VerifiedServerRig(Sessions kind = Sessions::scripted, const MakeSource& makeSource = {})
        : player(*playerRig.player, std::chrono::milliseconds(0),
                 kind == Sessions::real ? realSendspinSessions(clock) : sessions.factory(), &playerRig.clock)
    {
        backend = MusicAssistantBackend::createForServer(
            [this]() -> QCoro::Task<std::optional<MusicAssistantServerConfiguration>> {
                std::optional<MusicAssistantServerConfiguration> current = configuration;
                co_return current;
            },
            [](const MusicAssistantServerConfiguration&) -> QCoro::Task<std::optional<MusicAssistantToken>> {
                co_return MusicAssistantToken(QStringLiteral("SECRET-TOKEN-123"));
            },
            [] { return true; }, factory, http, clock);
        controller = std::make_unique<Tavlen::SendspinController>(
            player, backend, defaults, QStringLiteral("Studio"),
            QStringLiteral("1.2"), makeSource ? makeSource(clock) : sleepWake, std::chrono::milliseconds(0));
        controller->start();
    }
    ~VerifiedServerRig()
    {
        sessions.releaseStops();
        controller.reset();
        TestSupport::runTask(player.stop(SendspinKit::SendspinGoodbyeReason::shutdown));
        backend.reset();
        for (int round = 0; round < 5; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            NetworkTestSupport::spinFor(20);
        }
    }

    // Spins until the player's calls are `expected`; false when they never are.
    bool callsBecome(const QStringList& expected)
    {
        return NetworkTestSupport::spinUntil([&] {
            TestSupport::runPending();
            return sessions.calls() == expected;
        });
    }

    // Lets the reconnect loop's first delay pass.
    void reconnectDelayPasses()
    {
        clock.advance(1300ms);
        TestSupport::runPending();
    }

    QString start() const { return QStringLiteral("start ") + server.baseURL().toString(); }

    // The tokens the server's "/sendspin" listener has received, one per auth frame.
    QStringList sendspinTokens() const
    {
        QStringList tokens;
        for (const QString& text : server.sendspinReceived) {
            const QJsonObject frame = QJsonDocument::fromJson(text.toUtf8()).object();
            if (frame.value(QStringLiteral("type")).toString() == QStringLiteral("auth"))
                tokens << frame.value(QStringLiteral("token")).toString();
        }
        return tokens;
    }

    Support::ManualClock clock;
    std::shared_ptr<NetworkTestSupport::HeldPongTransportFactory> factory =
        std::make_shared<NetworkTestSupport::HeldPongTransportFactory>();
    std::shared_ptr<MusicAssistantKit::URLSessionHTTPTransport> http =
        std::make_shared<MusicAssistantKit::URLSessionHTTPTransport>(clock);
    FakeMusicAssistantServer server;
    std::optional<MusicAssistantServerConfiguration> configuration = MusicAssistantServerConfiguration{
        QUuid(QStringLiteral("11111111-2222-3333-4444-555555555555")), QStringLiteral("Kitchen"),
        {server.baseURL(), QStringLiteral("abc")}, {}};
    std::shared_ptr<MusicAssistantBackend> backend;
    Support::InMemoryDefaults defaults;
    TavlenTestSupport::FakeSendspinSessions sessions;
    AudioCoreTestSupport::PlayerRig playerRig;
    SendspinPlayback::SendspinPlayer player;
    std::shared_ptr<TavlenTestSupport::FakeSleepWake> sleepWake = std::make_shared<TavlenTestSupport::FakeSleepWake>();
    std::unique_ptr<Tavlen::SendspinController> controller;
};

} // namespace

TEST(SendspinVerifiedServer, ALostConnectionHaltsTheSessionUntilTheServerIsVerifiedAgain)
{
    VerifiedServerRig rig;
    TestSupport::runTask(rig.backend->connect({}));
    ASSERT_TRUE(rig.callsBecome({rig.start()}));

    // The connection drops: the session stops while the client reconnects.
    rig.server.abort();
    ASSERT_TRUE(rig.callsBecome({rig.start(), QStringLiteral("stop restart")}));

    // A wake while the client is still reconnecting starts nothing.
    rig.sleepWake->wake();
    TestSupport::runPending();
    NetworkTestSupport::spinFor(20);
    EXPECT_EQ(rig.sessions.calls(), (QStringList{rig.start(), QStringLiteral("stop restart")}));

    // The server comes back and proves its id: the session starts again for the same address.
    rig.reconnectDelayPasses();
    EXPECT_TRUE(rig.callsBecome({rig.start(), QStringLiteral("stop restart"), rig.start()}));
}

TEST(SendspinVerifiedServer, AnotherServerAtTheAddressNeverGetsASession)
{
    VerifiedServerRig rig;
    TestSupport::runTask(rig.backend->connect({}));
    ASSERT_TRUE(rig.callsBecome({rig.start()}));

    // After the drop, whatever answers at the address is not the verified server.
    rig.server.greeting = FakeMusicAssistantServer::serverInfoFrame(QStringLiteral("xyz"));
    rig.server.abort();
    ASSERT_TRUE(rig.callsBecome({rig.start(), QStringLiteral("stop restart")}));
    rig.reconnectDelayPasses();
    rig.sleepWake->wake();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] {
        TestSupport::runPending();
        return rig.server.connections == 2 && !rig.server.hasLiveSocket();
    }));
    NetworkTestSupport::spinFor(20);
    TestSupport::runPending();
    EXPECT_EQ(rig.sessions.calls(), (QStringList{rig.start(), QStringLiteral("stop restart")}));
}

// A machine that wakes on another network finds its API socket still open and the client still
// connected, while the host that now answers at the address is not the verified server: no
// Sendspin socket there may get the token before the verified server has answered on the link.
TEST(SendspinVerifiedServer, AfterAWakeTheTokenWaitsUntilTheVerifiedServerAnswersAgain)
{
    VerifiedServerRig rig(VerifiedServerRig::Sessions::real);
    TestSupport::runTask(rig.backend->connect({}));
    NetworkTestSupport::ChannelRecorder<MusicAssistantKit::ConnectionState> states(rig.backend->connectionStates());
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] {
        TestSupport::runPending();
        return rig.sendspinTokens().size() == 1;
    }));

    // Asleep, the link stops answering; nothing tells the client so.
    rig.factory->holdPongs(true);
    rig.sleepWake->sleep();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] {
        TestSupport::runPending();
        return !rig.controller->runningURL();
    }));
    // The wake pings at once, not on the next keep-alive tick; by the time the server's pong is
    // back (and held), the decision the wake asked for has run and a Sendspin socket would
    // have had a round trip to deliver the token.
    rig.sleepWake->wake();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] {
        TestSupport::runPending();
        return rig.factory->pongs() == 1;
    }));
    TestSupport::runPending();
    EXPECT_EQ(rig.factory->pings(), 1);
    EXPECT_FALSE(rig.controller->runningURL());
    EXPECT_FALSE(rig.backend->sendspinEndpoint());
    EXPECT_EQ(rig.sendspinTokens().size(), 1);

    // The verified server answers on the link: the session comes back with no state change.
    rig.factory->deliverHeldPongs();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] {
        TestSupport::runPending();
        return rig.sendspinTokens().size() == 2;
    }));
    EXPECT_EQ(rig.sendspinTokens().last(), QStringLiteral("SECRET-TOKEN-123"));
    EXPECT_EQ(states.values(), QList<MusicAssistantKit::ConnectionState>{MusicAssistantKit::ConnectionState::connected()});
}

// A Sendspin socket whose opening outlasts a sleep and a wake (the server answers its upgrade
// only later) never carries the token: the sleep drops it unopened, and the token goes out only
// on a socket opened after the verified server has answered a ping sent after the wake.
TEST(SendspinVerifiedServer, ASocketStillOpeningAtSleepNeverCarriesTheToken)
{
    VerifiedServerRig rig(VerifiedServerRig::Sessions::real);
    rig.server.holdSendspinOpenings = true;
    TestSupport::runTask(rig.backend->connect({}));
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] {
        TestSupport::runPending();
        return rig.server.heldSendspinOpenings() == 1;
    }));

    rig.factory->holdPongs(true);
    rig.sleepWake->sleep();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] {
        TestSupport::runPending();
        return !rig.controller->runningURL() && rig.server.heldSendspinOpenings() == 0;
    }));

    rig.sleepWake->wake();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] {
        TestSupport::runPending();
        return rig.factory->pongs() == 1;
    }));
    // The server now answers every opening it held, and any new one at once: none may carry
    // the token while the answer to the wake's ping is still on its way.
    rig.server.holdSendspinOpenings = false;
    rig.server.releaseSendspinOpenings();
    NetworkTestSupport::spinFor(50);
    TestSupport::runPending();
    EXPECT_EQ(rig.sendspinTokens(), QStringList());

    rig.factory->deliverHeldPongs();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] {
        TestSupport::runPending();
        return rig.sendspinTokens().size() == 1;
    }));
    EXPECT_EQ(rig.sendspinTokens().last(), QStringLiteral("SECRET-TOKEN-123"));
}

// A wake that is never signalled does not keep the session off for good: the first keep-alive
// after the machine slept pings the server, and its answer brings the session back. A keep-alive
// sent between the sleep signal and the freeze, and answered before it, brings nothing back: a
// session started then could still be opening its socket after the wake.
TEST(SendspinVerifiedServer, WithoutAWakeOnlyAKeepAliveAnswerAfterTheSleepBringsTheSessionBack)
{
    VerifiedServerRig rig;
    TestSupport::runTask(rig.backend->connect({}));
    ASSERT_TRUE(rig.callsBecome({rig.start()}));

    rig.sleepWake->sleep();
    ASSERT_TRUE(rig.callsBecome({rig.start(), QStringLiteral("stop restart")}));
    EXPECT_FALSE(rig.backend->sendspinEndpoint());

    // Before the freeze: a keep-alive is answered at once.
    rig.factory->holdPongs(true);
    const int pongs = rig.factory->pongs();
    rig.clock.advance(25s);
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return rig.factory->pongs() == pongs + 1; }));
    rig.factory->deliverHeldPongs();
    rig.clock.suspend(8h);
    TestSupport::runPending();
    EXPECT_FALSE(rig.backend->sendspinEndpoint());
    EXPECT_EQ(rig.sessions.calls(), (QStringList{rig.start(), QStringLiteral("stop restart")}));

    // After the wake, which no signal announced, the next keep-alive's answer proves the link.
    rig.clock.advance(25s);
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return rig.factory->pongs() == pongs + 2; }));
    rig.factory->deliverHeldPongs();
    EXPECT_TRUE(rig.callsBecome({rig.start(), QStringLiteral("stop restart"), rig.start()}));
    EXPECT_TRUE(rig.backend->sendspinEndpoint());
}

// A connection the backend opens again while the sleep is still to come (a reconnect inside the
// sleep's delay) starts no session though its handshake checked the server: the freeze may still
// come. Once the machine has slept and woken, the keep-alive's answer starts it, with no wake
// signal and no state change.
TEST(SendspinVerifiedServer, AReconnectBeforeTheFreezeStartsNoSessionUntilTheLinkIsProven)
{
    VerifiedServerRig rig;
    TestSupport::runTask(rig.backend->connect({}));
    ASSERT_TRUE(rig.callsBecome({rig.start()}));
    NetworkTestSupport::ChannelRecorder<MusicAssistantKit::ConnectionState> states(rig.backend->connectionStates());

    rig.sleepWake->sleep();
    ASSERT_TRUE(rig.callsBecome({rig.start(), QStringLiteral("stop restart")}));
    rig.server.abort();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] {
        return states.values().contains(MusicAssistantKit::ConnectionState::reconnecting(1));
    }));
    rig.reconnectDelayPasses();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] {
        TestSupport::runPending();
        return states.values().last() == MusicAssistantKit::ConnectionState::connected();
    }));
    NetworkTestSupport::spinFor(20);
    TestSupport::runPending();
    EXPECT_FALSE(rig.backend->sendspinEndpoint());
    EXPECT_EQ(rig.sessions.calls(), (QStringList{rig.start(), QStringLiteral("stop restart")}));

    rig.clock.suspend(8h);
    rig.clock.advance(25s);
    EXPECT_TRUE(rig.callsBecome({rig.start(), QStringLiteral("stop restart"), rig.start()}));
    EXPECT_TRUE(rig.backend->sendspinEndpoint());
}

namespace {

// The controller over logind's sleep and wake on the private bus, the fake logind serving them,
// connected with a running session.
struct LogindSleepRig {
    LogindSleepRig()
    {
        EXPECT_TRUE(logind.isServing());
        TestSupport::runTask(rig.backend->connect({}));
        EXPECT_TRUE(rig.callsBecome({rig.start()}));
    }

    // logind announces a sleep: the session halts.
    bool sleepAnnounced()
    {
        logind.prepareForSleep(true);
        return rig.callsBecome({rig.start(), QStringLiteral("stop restart")});
    }

    // The next keep-alive goes out and is answered, and the client has asked logind whether the
    // sleep is still to come and read the answer (`said`: "yes", "no" or "cannot tell"); false
    // when the answer never comes, or the keep-alive's answer proved the link without a question.
    bool keepAliveAnswered(const QString& said)
    {
        const QString line = QStringLiteral("sleep pending: ") + said;
        const qsizetype before = log.lines().filter(line).size();
        const auto answered = [&] { return log.lines().filter(line).size() == before + 1; };
        rig.clock.advance(std::chrono::seconds(25));
        NetworkTestSupport::spinUntil([&] {
            TestSupport::runPending();
            return answered() || rig.backend->sendspinEndpoint();
        });
        return answered();
    }

    TestSupport::LogCapture log;
    TavlenTestSupport::FakeLogind logind;
    VerifiedServerRig rig{VerifiedServerRig::Sessions::scripted, [](Support::ManualClock& clock) {
                              return std::make_shared<Tavlen::LogindSleepWakeSource>(
                                  DBusTestSupport::PrivateSessionBus::shared().connect(QStringLiteral("sleepWake")), clock);
                          }};
};

} // namespace

// The freeze may come long after the sleep signal (sleep hooks, the filesystems' sync, a raised
// InhibitDelayMaxSec): while logind says the sleep is still to come, no keep-alive answer brings
// the session back, however long the machine stays awake.
TEST(SendspinVerifiedServer, WhileLogindSaysTheSleepIsComingNoKeepAliveAnswerBringsTheSessionBack)
{
    LogindSleepRig sleep;
    sleep.logind.setPreparingForSleep(true);
    ASSERT_TRUE(sleep.sleepAnnounced());

    // 125 s awake, each keep-alive answered.
    for (int ping = 1; ping <= 5; ++ping) {
        const bool answered = sleep.keepAliveAnswered(QStringLiteral("yes"));
        ASSERT_FALSE(sleep.rig.backend->sendspinEndpoint()) << "keep-alive " << ping;
        ASSERT_TRUE(answered) << "keep-alive " << ping;
    }
    TestSupport::runPending();
    EXPECT_EQ(sleep.rig.sessions.calls(), (QStringList{sleep.rig.start(), QStringLiteral("stop restart")}));
}

// A sleep that logind calls off (it failed, or was cancelled) sends no wake: once logind says no
// sleep is pending, the next keep-alive's answer brings the session back, without waiting a
// minute.
TEST(SendspinVerifiedServer, WhenLogindSaysTheSleepWasCalledOffTheNextKeepAliveBringsTheSessionBack)
{
    LogindSleepRig sleep;
    sleep.logind.setPreparingForSleep(true);
    ASSERT_TRUE(sleep.sleepAnnounced());
    ASSERT_TRUE(sleep.keepAliveAnswered(QStringLiteral("yes")));
    EXPECT_FALSE(sleep.rig.backend->sendspinEndpoint());

    sleep.logind.setPreparingForSleep(false);
    ASSERT_TRUE(sleep.keepAliveAnswered(QStringLiteral("no")));
    EXPECT_TRUE(sleep.rig.callsBecome({sleep.rig.start(), QStringLiteral("stop restart"), sleep.rig.start()}));
    EXPECT_TRUE(sleep.rig.backend->sendspinEndpoint());
}

// A logind that does not say whether a sleep is pending leaves the sleep counted as called off
// after a minute awake: the keep-alive sent after that brings the session back.
TEST(SendspinVerifiedServer, WhenLogindCannotTellAMinuteAwakeCallsTheSleepOff)
{
    LogindSleepRig sleep;
    sleep.logind.setPreparingForSleep(std::nullopt);
    ASSERT_TRUE(sleep.sleepAnnounced());
    for (int ping = 1; ping <= 2; ++ping) {
        ASSERT_TRUE(sleep.keepAliveAnswered(QStringLiteral("cannot tell"))) << ping;
        EXPECT_FALSE(sleep.rig.backend->sendspinEndpoint()) << ping;
    }
    EXPECT_EQ(sleep.rig.sessions.calls(), (QStringList{sleep.rig.start(), QStringLiteral("stop restart")}));

    // 75 s after the signal: the keep-alive proves the link.
    sleep.rig.clock.advance(std::chrono::seconds(25));
    EXPECT_TRUE(sleep.rig.callsBecome({sleep.rig.start(), QStringLiteral("stop restart"), sleep.rig.start()}));
}

// A logind that never answers whether a sleep is pending holds no question past its bound on the
// clock: the question then cannot tell, and the keep-alive sent once the machine has stayed awake
// a minute brings the session back.
TEST(SendspinVerifiedServer, WhenLogindNeverAnswersEachQuestionEndsAtItsBoundAndAMinuteAwakeCallsTheSleepOff)
{
    LogindSleepRig sleep;
    sleep.logind.setAnswersPreparingForSleep(false);
    ASSERT_TRUE(sleep.sleepAnnounced());
    const QString cannotTell = QStringLiteral("sleep pending: cannot tell");
    const auto questionsHeld = [&](int count) {
        return NetworkTestSupport::spinUntil([&] {
            TestSupport::runPending();
            return sleep.logind.unansweredPreparingForSleepReads() == count;
        });
    };
    const auto cannotTellSaid = [&](qsizetype count) {
        return NetworkTestSupport::spinUntil([&] {
            TestSupport::runPending();
            return sleep.log.lines().filter(cannotTell).size() == count;
        });
    };

    // 25 s after the signal the keep-alive is answered, and logind is asked: until the bound has
    // passed the question waits.
    sleep.rig.clock.advance(25s);
    ASSERT_TRUE(questionsHeld(1));
    sleep.rig.clock.advance(Tavlen::LogindSleepWakeSource::sleepPendingBound - 1ms);
    NetworkTestSupport::spinFor(20);
    TestSupport::runPending();
    EXPECT_FALSE(sleep.log.contains(cannotTell));
    sleep.rig.clock.advance(1ms);
    ASSERT_TRUE(cannotTellSaid(1));
    EXPECT_FALSE(sleep.rig.backend->sendspinEndpoint());

    // 50 s: the next keep-alive asks again, and that question ends at its bound too.
    sleep.rig.clock.advance(20s);
    ASSERT_TRUE(questionsHeld(2));
    sleep.rig.clock.advance(Tavlen::LogindSleepWakeSource::sleepPendingBound);
    ASSERT_TRUE(cannotTellSaid(2));
    EXPECT_FALSE(sleep.rig.backend->sendspinEndpoint());
    EXPECT_EQ(sleep.rig.sessions.calls(), (QStringList{sleep.rig.start(), QStringLiteral("stop restart")}));

    // 75 s: a minute awake has passed, and the keep-alive proves the link.
    sleep.rig.clock.advance(20s);
    EXPECT_TRUE(sleep.rig.callsBecome({sleep.rig.start(), QStringLiteral("stop restart"), sleep.rig.start()}));
}
