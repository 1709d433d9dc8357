// The Sendspin controller over the real Music Assistant backend and client, against a scripted
// server on 127.0.0.1: this computer's Sendspin session (which sends the token as its first frame)
// runs only while the backend's connection is up and its server verified.
#include "Controllers/SendspinController.h"

#include "AudioCoreTestSupport/PlayerRig.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"
#include "MusicAssistantKit/Transport/URLSessionHTTPTransport.h"
#include "MusicAssistantKit/Transport/URLSessionWebSocketTransportFactory.h"
#include "NetworkTestSupport/EventLoop.h"
#include "NetworkTestSupport/FakeMusicAssistantServer.h"
#include "Support/InMemoryDefaults.h"
#include "Support/ManualClock.h"
#include "TavlenTestSupport/FakeSendspinSessions.h"
#include "TavlenTestSupport/FakeSleepWake.h"
#include "TestSupport/RunTask.h"

#include <QCoreApplication>
#include <QUuid>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using MusicAssistantKit::MusicAssistantBackend;
using MusicAssistantKit::MusicAssistantServerConfiguration;
using MusicAssistantKit::MusicAssistantToken;
using NetworkTestSupport::FakeMusicAssistantServer;

namespace {

struct VerifiedServerRig {
    VerifiedServerRig()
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
            QStringLiteral("1.2"), sleepWake, std::chrono::milliseconds(0));
        controller->start();
    }
    ~VerifiedServerRig()
    {
        sessions.releaseStops();
        controller.reset();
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

    Support::ManualClock clock;
    std::shared_ptr<MusicAssistantKit::URLSessionWebSocketTransportFactory> factory =
        std::make_shared<MusicAssistantKit::URLSessionWebSocketTransportFactory>();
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
    SendspinPlayback::SendspinPlayer player{*playerRig.player, std::chrono::milliseconds(0), sessions.factory(),
                                            &playerRig.clock};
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
