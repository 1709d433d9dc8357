// The Sendspin controller over a real Sendspin player (scripted sessions, a rig's player) and a
// fake backend port: when the player starts and stops and with which goodbye reason, the strict
// order of its operations, the configuration it builds, its status text, and that the endpoint's
// token never reaches the log.
#include "Controllers/SendspinController.h"

#include "AudioCoreTestSupport/PlayerRig.h"
#include "SendspinKit/Session/SendspinEvent.h"
#include "Support/InMemoryDefaults.h"
#include "TavlenTestSupport/FakeMusicAssistantPort.h"
#include "TavlenTestSupport/FakeSendspinSessions.h"
#include "TavlenTestSupport/FakeSleepWake.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

using MusicAssistantKit::ConnectionState;
using MusicAssistantKit::MusicAssistantSendspinEndpoint;
using MusicAssistantKit::MusicAssistantToken;
using Tavlen::SendspinController;
using TavlenTestSupport::FakeMusicAssistantPort;
using SendspinPlayback::SendspinPlayer;
using TavlenTestSupport::FakeSendspinSessions;
using TavlenTestSupport::FakeSleepWake;

namespace {

const QString sendspinSecretToken = QStringLiteral("very-secret-token-1234");

MusicAssistantSendspinEndpoint sendspinEndpointAt(const QString& url)
{
    return MusicAssistantSendspinEndpoint(QUrl(url), MusicAssistantToken(sendspinSecretToken));
}

// A controller over a real Sendspin player whose engine renders at `outputRate`, with a backend
// that has an endpoint.
struct SendspinRig {
    explicit SendspinRig(QVariantMap stored = {}, QString hostName = QStringLiteral("Studio"),
                         double outputRate = AudioCoreTestSupport::PlayerRig::rate)
        : defaults(std::move(stored)), playerRig(outputRate)
    {
        port->endpoint = sendspinEndpointAt(QStringLiteral("http://server.local:8095"));
        controller = std::make_unique<SendspinController>(player, port, defaults, std::move(hostName),
                                                          QStringLiteral("1.2"), sleepWake,
                                                          std::chrono::milliseconds(0));
    }
    ~SendspinRig()
    {
        sessions.releaseStops();
        TestSupport::runPending();
        controller.reset();
        TestSupport::runPending();
    }

    QStringList calls() const { return sessions.calls(); }

    // The current session reports a state to the player.
    void sessionSays(SendspinKit::SendspinEvent event)
    {
        sessions.current()->emitEvent(std::move(event));
        TestSupport::runPending();
    }

    void connected()
    {
        port->pushState(ConnectionState::connected());
        TestSupport::runPending();
    }

    Support::InMemoryDefaults defaults;
    FakeSendspinSessions sessions;
    AudioCoreTestSupport::PlayerRig playerRig;
    SendspinPlayer player{*playerRig.player, std::chrono::milliseconds(0), sessions.factory(), &playerRig.clock};
    std::shared_ptr<FakeMusicAssistantPort> port = std::make_shared<FakeMusicAssistantPort>();
    std::shared_ptr<FakeSleepWake> sleepWake = std::make_shared<FakeSleepWake>();
    std::unique_ptr<SendspinController> controller;
};

} // namespace

TEST(SendspinControllerTest, EnabledUnlessFalseIsStored)
{
    for (const QVariant& stored : {QVariant(), QVariant(QStringLiteral("no")), QVariant(true)}) {
        QVariantMap values;
        if (stored.isValid())
            values.insert(SendspinController::enabledKey(), stored);
        SendspinRig rig(values);
        rig.controller->start();
        rig.connected();
        EXPECT_TRUE(rig.controller->isEnabled());
        EXPECT_EQ(rig.calls(), (QStringList{"start http://server.local:8095"}));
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
    rig.connected();
    EXPECT_EQ(rig.calls(), (QStringList{"start http://server.local:8095"}));
    EXPECT_EQ(rig.port->calls.filter(QStringLiteral("setLocalSendspinClientID")),
              (QStringList{"setLocalSendspinClientID " + rig.controller->identity().clientID}));

    rig.port->endpoint = sendspinEndpointAt(QStringLiteral("http://other.local:8095"));
    rig.connected();
    EXPECT_EQ(rig.calls(),
              (QStringList{"start http://server.local:8095", "stop restart", "start http://other.local:8095"}));
    EXPECT_EQ(rig.controller->runningURL(), QUrl(QStringLiteral("http://other.local:8095")));
    EXPECT_TRUE(rig.port->calls.contains(QStringLiteral("setLocalSendspinClientID none")));
}

TEST(SendspinControllerTest, GoodbyeReasonsFollowTheCause)
{
    SendspinRig rig;
    rig.controller->start();
    rig.connected();

    rig.controller->setEnabled(false);
    TestSupport::runPending();
    EXPECT_EQ(rig.calls().last(), QStringLiteral("stop user_request"));
    EXPECT_EQ(rig.defaults.value(SendspinController::enabledKey()), QVariant(false));
    EXPECT_FALSE(rig.controller->runningURL());

    rig.controller->setEnabled(true);
    TestSupport::runPending();
    EXPECT_EQ(rig.calls().last(), QStringLiteral("start http://server.local:8095"));

    rig.sleepWake->sleep();
    TestSupport::runPending();
    EXPECT_EQ(rig.calls().last(), QStringLiteral("stop restart"));

    rig.sleepWake->wake();
    TestSupport::runPending();
    EXPECT_EQ(rig.calls().last(), QStringLiteral("start http://server.local:8095"));

    rig.port->pushState(ConnectionState::disconnected());
    TestSupport::runPending();
    EXPECT_EQ(rig.calls().last(), QStringLiteral("stop restart"));
    const qsizetype calls = rig.calls().size();

    // Nothing runs: a second disconnect, a sleep and a wake without an endpoint change nothing.
    rig.port->endpoint.reset();
    rig.port->pushState(ConnectionState::failed(MusicAssistantKit::MusicAssistantError::disconnected()));
    rig.sleepWake->sleep();
    rig.sleepWake->wake();
    TestSupport::runPending();
    EXPECT_EQ(rig.calls().size(), calls);

    // Termination says goodbye with its own reason.
    rig.port->endpoint = sendspinEndpointAt(QStringLiteral("http://server.local:8095"));
    rig.connected();
    EXPECT_EQ(rig.calls().last(), QStringLiteral("start http://server.local:8095"));
    rig.controller->shutdown();
    EXPECT_EQ(rig.calls().last(), QStringLiteral("stop shutdown"));
    EXPECT_EQ(rig.player.status(), SendspinPlayer::Status::off());
}

TEST(SendspinControllerTest, ShutdownReturnsWithinItsBoundWhileTheStopHangs)
{
    SendspinRig rig;
    rig.controller->start();
    rig.connected();
    rig.sessions.holdStops();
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

    rig.controller->stopSession(SendspinKit::SendspinGoodbyeReason::restart);
    rig.controller->reevaluate();
    TestSupport::runPending();
    EXPECT_EQ(rig.calls(), (QStringList{"start http://server.local:8095", "stop restart"}));

    rig.sessions.releaseStops();
    TestSupport::runPending();
    EXPECT_EQ(rig.calls(),
              (QStringList{"start http://server.local:8095", "stop restart", "start http://server.local:8095"}));
}

TEST(SendspinControllerTest, TheConfigurationCarriesTheIdentityFormatAndBuffers)
{
    {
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
            rig.controller->configuration(*rig.port->endpoint);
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
        EXPECT_EQ(configuration.token, sendspinSecretToken);
        EXPECT_EQ(configuration.clientID, rig.controller->identity().clientID);
    }
}

TEST(SendspinControllerTest, StatusTextNamesThisMacAsTheServerShowsIt)
{
    SendspinRig rig;
    EXPECT_EQ(rig.controller->statusText(), QStringLiteral("Off"));
    rig.controller->start();
    rig.connected();
    EXPECT_EQ(rig.controller->statusText(), QStringLiteral("Connecting\u2026"));

    int changes = 0;
    QObject::connect(rig.controller.get(), &SendspinController::statusTextChanged, [&changes] { ++changes; });
    SendspinKit::SendspinServerHello hello;
    hello.name = QStringLiteral("X");
    rig.sessionSays(SendspinKit::SendspinEvent::Connected{hello});
    EXPECT_EQ(rig.controller->statusText(), QStringLiteral("Connected: shows in Music Assistant as Tavlen (Studio)"));
    EXPECT_EQ(changes, 1);
    const SendspinKit::SendspinError refused = SendspinKit::SendspinError::unauthorized();
    rig.sessionSays(SendspinKit::SendspinEvent::Disconnected{refused});
    EXPECT_EQ(rig.controller->statusText(), refused.description());
    rig.controller->setEnabled(false);
    TestSupport::runPending();
    EXPECT_EQ(rig.controller->statusText(), QStringLiteral("Off"));
}

TEST(SendspinControllerTest, TheTokenNeverReachesTheLog)
{
    TestSupport::LogCapture log;
    {
        SendspinRig rig;
        rig.controller->start();
        rig.connected();
        rig.port->endpoint = sendspinEndpointAt(QStringLiteral("http://other.local:8095"));
        rig.connected();
        rig.controller->shutdown();
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Sendspin starting")));
    EXPECT_TRUE(log.contains(QStringLiteral("Sendspin stopping")));
    EXPECT_FALSE(log.contains(sendspinSecretToken));
    EXPECT_FALSE(log.contains(QStringLiteral("server.local")));
}
