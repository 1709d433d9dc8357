// The Sendspin controller over a real Sendspin player (scripted sessions, a rig's player) and the
// real Music Assistant backend over a scripted server on 127.0.0.1: when the player starts and stops and with which goodbye reason, the strict
// order of its operations, the configuration it builds, its status text, and that the endpoint's
// token never reaches the log.
#include "Controllers/SendspinController.h"

#include "AudioCoreTestSupport/PlayerRig.h"
#include "SendspinKit/Session/SendspinEvent.h"
#include "Support/InMemoryDefaults.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "NetworkTestSupport/EventLoop.h"
#include "NetworkTestSupport/FakeMusicAssistantServer.h"
#include "NetworkTestSupport/MusicAssistantJSON.h"
#include "TavlenTestSupport/MusicAssistantServerRig.h"
#include "TavlenTestSupport/FakeSendspinSessions.h"
#include "TavlenTestSupport/FakeSleepWake.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using MusicAssistantKit::MusicAssistantSendspinEndpoint;
using MusicAssistantKit::MusicAssistantToken;
using Tavlen::SendspinController;
using NetworkTestSupport::FakeMusicAssistantServer;
using TavlenTestSupport::MusicAssistantServerRig;
using SendspinPlayback::SendspinPlayer;
using TavlenTestSupport::FakeSendspinSessions;
using TavlenTestSupport::FakeSleepWake;

namespace {

// The token given to endpoints built here; the configuration test expects it back unchanged.
const QString sendspinSecretToken = QStringLiteral("very-secret-token-1234");

MusicAssistantSendspinEndpoint sendspinEndpointAt(const QString& url)
{
    return MusicAssistantSendspinEndpoint(QUrl(url), MusicAssistantToken(sendspinSecretToken));
}

// A controller over a real Sendspin player whose engine renders at `outputRate`, with a backend
// whose server is verified.
struct SendspinRig {
    // The controller is created last, in the body, because it holds the player, the backend, the
    // defaults and the sleep source, all of which are already built as members. Host name and the
    // version "1.2" feed its identity and configuration.
    explicit SendspinRig(QVariantMap stored = {}, QString hostName = QStringLiteral("Studio"),
                         double outputRate = AudioCoreTestSupport::PlayerRig::rate)
        : defaults(std::move(stored)), playerRig(outputRate)
    {
        controller = std::make_unique<SendspinController>(player, musicAssistant.backend, defaults, std::move(hostName),
                                                          QStringLiteral("1.2"), sleepWake,
                                                          std::chrono::milliseconds(0));
    }
    // Held stops are released first so that any pending halt can finish. Pending work is then
    // drained, the controller is destroyed, and whatever its teardown posted is drained as well.
    ~SendspinRig()
    {
        sessions.releaseStops();
        TestSupport::runPending();
        controller.reset();
        TestSupport::runPending();
    }

    // The fake sessions record calls as "start <url>" and "stop <reason>".
    QStringList calls() const { return sessions.calls(); }

    // The current session reports a state to the player.
    void sessionSays(SendspinKit::SendspinEvent event)
    {
        // Needs a started session, because the event goes to the current one.
        sessions.current()->emitEvent(std::move(event));
        TestSupport::runPending();
    }

    // The backend connects to the configured server; the controller has taken its states.
    void connected()
    {
        musicAssistant.connect();
        TestSupport::runPending();
    }

    // The session a connection to `server` begins.
    static QString start(const FakeMusicAssistantServer& server)
    {
        return QStringLiteral("start ") + server.baseURL().toString();
    }
    QString start() const { return start(musicAssistant.server); }

    // Which player the backend takes for This Mac when `server` lists the controller's client id
    // as a player; none when it knows no client id.
    std::optional<QString> thisMacPlayer(FakeMusicAssistantServer& server)
    {
        const QString clientID = controller->identity().clientID;
        server.script(QStringLiteral("players/all"),
                      FakeMusicAssistantServer::Script::result(NetworkTestSupport::MusicAssistantJSON::text(
                          QJsonArray{NetworkTestSupport::MusicAssistantJSON::player(clientID)})));
        try {
            return TestSupport::runTask(musicAssistant.backend->resolveLocalPlayer()).playerID;
        } catch (const MusicBackendKit::MusicBackendError&) {
            return std::nullopt;
        }
    }

    Support::InMemoryDefaults defaults;
    FakeSendspinSessions sessions;
    AudioCoreTestSupport::PlayerRig playerRig;
    // Declared after sessions and playerRig, so both exist when this member initialiser runs.
    SendspinPlayer player{*playerRig.player, std::chrono::milliseconds(0), sessions.factory(), &playerRig.clock};
    MusicAssistantServerRig musicAssistant{playerRig.clock};
    std::shared_ptr<FakeSleepWake> sleepWake = std::make_shared<FakeSleepWake>();
    std::unique_ptr<SendspinController> controller;
};

} // namespace

TEST(SendspinControllerTest, EnabledUnlessFalseIsStored)
{
    // Unset, a non-boolean string and true all leave Sendspin enabled with exactly one start. Only
    // a stored false disables it, and then nothing begins.
    for (const QVariant& stored : {QVariant(), QVariant(QStringLiteral("no")), QVariant(true)}) {
        QVariantMap values;
        if (stored.isValid())
            values.insert(SendspinController::enabledKey(), stored);
        SendspinRig rig(values);
        rig.controller->start();
        rig.connected();
        EXPECT_TRUE(rig.controller->isEnabled());
        EXPECT_EQ(rig.calls(), (QStringList{rig.start()}));
    }
    SendspinRig off({{SendspinController::enabledKey(), false}});
    off.controller->start();
    off.connected();
    EXPECT_FALSE(off.controller->isEnabled());
    EXPECT_TRUE(off.calls().isEmpty());
}

TEST(SendspinControllerTest, OneSessionPerServerAndARestartForANewAddress)
{
    SendspinRig rig;
    rig.controller->start();
    rig.connected();
    // Deciding again for the same server begins nothing new.
    rig.controller->reevaluate();
    TestSupport::runPending();
    EXPECT_EQ(rig.calls(), (QStringList{rig.start()}));
    // The backend knows This Mac's client id.
    EXPECT_EQ(rig.thisMacPlayer(rig.musicAssistant.server), rig.controller->identity().clientID);

    // The backend moves to a server at another address: the session halts (This Mac's client id
    // is cleared while its stop runs) and begins again there.
    FakeMusicAssistantServer other;
    // Points the backend at another server. holdStops() keeps the stop pending so that the
    // in-between state can be checked.
    rig.musicAssistant.configuration = MusicAssistantServerRig::configurationOf(other);
    rig.sessions.holdStops();
    rig.connected();
    // The connection goes over a real socket, so the loop spins until the stop is recorded rather
    // than draining pending tasks once.
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] {
        TestSupport::runPending();
        return rig.calls().size() == 2;
    }));
    EXPECT_EQ(rig.calls().last(), QStringLiteral("stop restart"));
    // While the stop is held, the backend resolves no local player on the new server.
    EXPECT_EQ(rig.thisMacPlayer(other), std::nullopt);
    rig.sessions.releaseStops();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] {
        TestSupport::runPending();
        return rig.calls().size() == 3;
    }));
    // The begin on the new server comes only after the stop, and never before it.
    EXPECT_EQ(rig.calls(), (QStringList{rig.start(), QStringLiteral("stop restart"), SendspinRig::start(other)}));
    EXPECT_EQ(rig.controller->runningURL(), other.baseURL());
    EXPECT_EQ(rig.thisMacPlayer(other), rig.controller->identity().clientID);
    rig.musicAssistant.disconnect();
}

TEST(SendspinControllerTest, GoodbyeReasonsFollowTheCause)
{
    SendspinRig rig;
    rig.controller->start();
    rig.connected();

    // Disabling by the user stops with user_request, persists false and clears the running URL.
    rig.controller->setEnabled(false);
    TestSupport::runPending();
    EXPECT_EQ(rig.calls().last(), QStringLiteral("stop user_request"));
    EXPECT_EQ(rig.defaults.value(SendspinController::enabledKey()), QVariant(false));
    EXPECT_FALSE(rig.controller->runningURL());

    rig.controller->setEnabled(true);
    TestSupport::runPending();
    EXPECT_EQ(rig.calls().last(), rig.start());

    rig.sleepWake->sleep();
    TestSupport::runPending();
    EXPECT_EQ(rig.calls().last(), QStringLiteral("stop restart"));

    // Back once the server has answered the ping the wake sends.
    rig.sleepWake->wake();
    // The wake pings the server first, so the restart is awaited by spinning.
    EXPECT_TRUE(NetworkTestSupport::spinUntil([&] {
        TestSupport::runPending();
        return rig.calls().last() == rig.start();
    }));

    rig.musicAssistant.disconnect();
    TestSupport::runPending();
    EXPECT_EQ(rig.calls().last(), QStringLiteral("stop restart"));
    const qsizetype calls = rig.calls().size();

    // Nothing runs: a failed connection (another server answers), a sleep and a wake without an
    // endpoint change nothing.
    rig.musicAssistant.server.greeting = FakeMusicAssistantServer::serverInfoFrame(QStringLiteral("xyz"));
    EXPECT_ANY_THROW(rig.musicAssistant.connect());
    rig.sleepWake->sleep();
    rig.sleepWake->wake();
    TestSupport::runPending();
    EXPECT_EQ(rig.calls().size(), calls);

    // Termination says goodbye with its own reason.
    rig.musicAssistant.server.greeting = FakeMusicAssistantServer::serverInfoFrame();
    rig.connected();
    EXPECT_EQ(rig.calls().last(), rig.start());
    // Shutdown stops with its own reason and leaves the player off.
    rig.controller->shutdown();
    EXPECT_EQ(rig.calls().last(), QStringLiteral("stop shutdown"));
    EXPECT_EQ(rig.player.status(), SendspinPlayer::Status::off());
}

// The sleep source holds the sleep back until the halt that the sleep asked for has finished,
// and lets it go even when no session runs.
TEST(SendspinControllerTest, TheMachineSleepsOnceTheHaltHasFinished)
{
    SendspinRig rig;
    rig.controller->start();
    rig.connected();
    // With the stop held, the sleep source must not yet be told it may sleep.
    rig.sessions.holdStops();
    rig.sleepWake->sleep();
    TestSupport::runPending();
    EXPECT_EQ(rig.calls().last(), QStringLiteral("stop restart"));
    EXPECT_EQ(rig.sleepWake->readyForSleepCalls, 0);
    rig.sessions.releaseStops();
    TestSupport::runPending();
    // Releasing the stop completes the halt, and the sleep is let go exactly once.
    EXPECT_EQ(rig.sleepWake->readyForSleepCalls, 1);

    // No session has restarted here, since the wake's ping was not awaited, so the second sleep is
    // let go at once.
    rig.sleepWake->wake();
    rig.sleepWake->sleep();
    TestSupport::runPending();
    EXPECT_EQ(rig.sleepWake->readyForSleepCalls, 2);
}

TEST(SendspinControllerTest, ShutdownReturnsWithinItsBoundWhileTheStopHangs)
{
    SendspinRig rig;
    rig.controller->start();
    rig.connected();
    rig.sessions.holdStops();
    // Shutdown returns although the stop is still held: no stop has finished, yet the running URL
    // is already cleared.
    rig.controller->shutdown();
    EXPECT_EQ(rig.calls().last(), QStringLiteral("stop shutdown"));
    EXPECT_EQ(rig.sessions.stopsFinished(), 0);
    EXPECT_FALSE(rig.controller->runningURL());
}

TEST(SendspinControllerTest, ALaterBeginWaitsForTheStopBeforeIt)
{
    SendspinRig rig;
    rig.controller->start();
    rig.connected();
    rig.sessions.holdStops();

    // The stop is held, so the reevaluate must not begin a session yet.
    rig.controller->stopSession(SendspinKit::SendspinGoodbyeReason::restart);
    rig.controller->reevaluate();
    TestSupport::runPending();
    EXPECT_EQ(rig.calls(), (QStringList{rig.start(), "stop restart"}));

    // Once the stop finishes, the deferred begin follows it.
    rig.sessions.releaseStops();
    TestSupport::runPending();
    EXPECT_EQ(rig.calls(),
              (QStringList{rig.start(), "stop restart", rig.start()}));
}

TEST(SendspinControllerTest, TheConfigurationCarriesTheIdentityFormatAndBuffers)
{
    {
        // With an empty host name the identity is "Tavlen (Mac)". The client id gets the "tavlen-"
        // prefix and is persisted under sendspin.clientID.
        SendspinRig rig({}, QString());
        EXPECT_EQ(rig.controller->identity().name, QStringLiteral("Tavlen (Mac)"));
        EXPECT_TRUE(rig.controller->identity().clientID.startsWith(QStringLiteral("tavlen-")));
        EXPECT_EQ(rig.defaults.value(QStringLiteral("sendspin.clientID")).toString(),
                  rig.controller->identity().clientID);
    }

    // The advertised rate is the engine's output rate, rounded.
    for (const auto& [rate, advertised] : {std::pair{44100.0, 44100}, std::pair{47999.5, 48000}}) {
        SendspinRig rig({}, QString(), rate);
        const SendspinKit::SendspinConnectionConfiguration configuration =
            rig.controller->configuration(sendspinEndpointAt(QStringLiteral("http://server.local:8095")));
        EXPECT_EQ(configuration.format.sampleRate, advertised);
        EXPECT_EQ(configuration.format.codec, QStringLiteral("pcm"));
        EXPECT_EQ(configuration.format.channels, 2);
        EXPECT_EQ(configuration.format.bitDepth, 16);
        EXPECT_EQ(configuration.deviceInfo.productName, QStringLiteral("Tavlen"));
        EXPECT_EQ(configuration.deviceInfo.manufacturer, QStringLiteral("Tavlen"));
        EXPECT_EQ(configuration.deviceInfo.softwareVersion, QStringLiteral("1.2"));
        EXPECT_EQ(configuration.bufferCapacity, 1048576);
        EXPECT_EQ(configuration.requiredLeadTimeMs, 300);
        EXPECT_EQ(configuration.minBufferMs, 150);
        // The token passes from the endpoint into the configuration unchanged.
        EXPECT_EQ(configuration.token, sendspinSecretToken);
        EXPECT_EQ(configuration.clientID, rig.controller->identity().clientID);
    }
}

TEST(SendspinControllerTest, StatusTextNamesThisMacAsTheServerShowsIt)
{
    SendspinRig rig;
    // "Off" before start, and "Connecting…" once the backend has connected but the session has not
    // yet reported.
    EXPECT_EQ(rig.controller->statusText(), QStringLiteral("Off"));
    rig.controller->start();
    rig.connected();
    EXPECT_EQ(rig.controller->statusText(), QStringLiteral("Connecting\u2026"));

    int changes = 0;
    QObject::connect(rig.controller.get(), &SendspinController::statusTextChanged, [&changes] { ++changes; });
    SendspinKit::SendspinServerHello hello;
    hello.name = QStringLiteral("X");
    // The Connected event changes the text exactly once, and the text names the identity built
    // from the host "Studio".
    rig.sessionSays(SendspinKit::SendspinEvent::Connected{hello});
    EXPECT_EQ(rig.controller->statusText(), QStringLiteral("Connected: shows in Music Assistant as Tavlen (Studio)"));
    EXPECT_EQ(changes, 1);
    const SendspinKit::SendspinError refused = SendspinKit::SendspinError::unauthorized();
    // A disconnect carrying an error shows that error's description; disabling returns the text to
    // "Off".
    rig.sessionSays(SendspinKit::SendspinEvent::Disconnected{refused});
    EXPECT_EQ(rig.controller->statusText(), refused.description());
    rig.controller->setEnabled(false);
    TestSupport::runPending();
    EXPECT_EQ(rig.controller->statusText(), QStringLiteral("Off"));
}

TEST(SendspinControllerTest, TheTokenNeverReachesTheLog)
{
    TestSupport::LogCapture log;
    QStringList addresses;
    {
        SendspinRig rig;
        FakeMusicAssistantServer other;
        // The addresses are copied out while the servers exist, because the servers are destroyed
        // with the rig's scope.
        addresses = QStringList{rig.musicAssistant.server.baseURL().toString(), other.baseURL().toString()};
        rig.controller->start();
        rig.connected();
        rig.musicAssistant.configuration = MusicAssistantServerRig::configurationOf(other);
        rig.connected();
        ASSERT_TRUE(NetworkTestSupport::spinUntil([&] {
            TestSupport::runPending();
            return rig.calls().size() == 3;
        }));
        rig.controller->shutdown();
        rig.musicAssistant.disconnect();
    }
    // Start and stop are logged, yet neither the rig's token nor either server's base URL appears
    // anywhere in the log.
    EXPECT_TRUE(log.contains(QStringLiteral("Sendspin starting")));
    EXPECT_TRUE(log.contains(QStringLiteral("Sendspin stopping")));
    EXPECT_FALSE(log.contains(MusicAssistantServerRig::token));
    for (const QString& address : std::as_const(addresses))
        EXPECT_FALSE(log.contains(address)) << address.toStdString();
}
