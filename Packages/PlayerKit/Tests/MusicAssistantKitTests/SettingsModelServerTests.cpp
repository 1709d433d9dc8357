// The settings model with the production connection test against the scripted Music Assistant
// server on 127.0.0.1 ("/info" and "/ws" on one port), on a manual clock.
#include "SettingsModelFixture.h"

#include "MusicAssistantKit/Transport/URLSessionHTTPTransport.h"
#include "MusicAssistantKit/Transport/URLSessionWebSocketTransportFactory.h"

#include "NetworkTestSupport/EventLoop.h"
#include "NetworkTestSupport/FakeMusicAssistantServer.h"

#include "Support/ManualClock.h"

using namespace MusicAssistantKit;
using namespace MusicAssistantKitSettingsTesting;
using SettingsModelOperation = InMemoryMusicAssistantTokenStore::Operation;

namespace {

// Members are built in declaration order, so the clock, server, defaults, keychain, queue and
// active server all exist before `model` is constructed from them. They are destroyed in reverse
// order, so the model goes first and the server and clock outlive it.
class SettingsModelServer : public ::testing::Test {
protected:
    // The destructor body runs before any member is destroyed. It waits for a pending test and
    // keychain work, then spins until the fake server has no open socket, so the model never tears
    // down while the server is still talking to it.
    ~SettingsModelServer() override
    {
        TestSupport::runTask(model.waitForTest());
        TestSupport::runTask(model.waitForKeychain());
        EXPECT_TRUE(NetworkTestSupport::spinUntil([this] { return !server.hasLiveSocket(); }));
    }

    // Serves `info` on "/info" and as the socket's first frame.
    void serve(const QString& serverID)
    {
        // The same frame is served on "/info" and as the socket's greeting, so the HTTP check and
        // the WebSocket handshake report one server id.
        const QString info = NetworkTestSupport::FakeMusicAssistantServer::serverInfoFrame(serverID);
        server.info = info.toUtf8();
        server.greeting = info;
    }

    void test()
    {
        // The connection wait comes before the keychain wait because a successful test queues a
        // save of the typed token. Waiting in this order means the save has finished before the
        // test's assertions run.
        model.testConnection();
        TestSupport::runTask(model.waitForTest());
        TestSupport::runTask(model.waitForKeychain());
    }

    // Counts only `load` calls in the keychain's call log. The tests expect zero: a typed token is
    // sent as typed, and a mismatched server never has its stored token read.
    int loads() const
    {
        int count = 0;
        for (const auto& call : keychain->calls())
            count += call.operation == SettingsModelOperation::load ? 1 : 0;
        return count;
    }

    Support::ManualClock clock;
    NetworkTestSupport::FakeMusicAssistantServer server;
    Support::InMemoryDefaults defaults;
    std::shared_ptr<InMemoryMusicAssistantTokenStore::Keychain> keychain =
        std::make_shared<InMemoryMusicAssistantTokenStore::Keychain>();
    KeychainQueue queue;
    std::shared_ptr<MusicAssistantActiveServer> active = std::make_shared<MusicAssistantActiveServer>();
    // The model runs the production connection test over a real HTTP transport and WebSocket
    // factory, with both timed by the manual clock.
    MusicAssistantSettingsModel model{
        MusicAssistantServerStore(defaults), keychain->factory(),
        MusicAssistantSettingsModel::run(MusicAssistantConnectionTest(
            std::make_shared<URLSessionHTTPTransport>(clock), std::make_shared<URLSessionWebSocketTransportFactory>(), clock)),
        active, nullptr, queue};
};

} // namespace

TEST_F(SettingsModelServer, ATypedTokenVerifiesTheServer)
{
    serve(QStringLiteral("abc"));
    const auto configuration = settingsModelServer(QStringLiteral("Music Assistant"), server.baseURL().toString());
    // The configuration is saved before `appeared()` so the model finds it as its only row when it
    // opens.
    MusicAssistantServerStore(defaults).save({configuration});
    model.appeared();
    model.setTokenText(QStringLiteral("typed-token"));
    test();
    EXPECT_EQ(model.selectedStatus().kind(), MusicAssistantSettingsStatus::Kind::connected);
    EXPECT_EQ(MusicAssistantServerStore(defaults).load().at(0).address.serverID, "abc");
    EXPECT_EQ(keychain->token(configuration.keychainAccount()), "typed-token");
    // The frames the fake server received are joined with newlines, proving the typed token
    // actually went over the socket.
    EXPECT_TRUE(server.received.join(u'\n').contains(QStringLiteral("typed-token")));
    // A typed token is used directly, so the stored token is never loaded.
    EXPECT_EQ(loads(), 0);
}

TEST_F(SettingsModelServer, AnotherServerAtAVerifiedAddressNeedsANewIdentity)
{
    serve(QStringLiteral("abc"));
    const auto configuration = settingsModelServer(QStringLiteral("Music Assistant"), server.baseURL().toString());
    MusicAssistantServerStore(defaults).save({configuration});
    model.appeared();
    model.setTokenText(QStringLiteral("first-token"));
    test();
    // This assertion is the precondition for the rest of the test: the address is now tied to id
    // "abc".
    ASSERT_EQ(MusicAssistantServerStore(defaults).load().at(0).address.serverID, "abc");

    // Another server answers at the same address: its token is not read, let alone sent.
    serve(QStringLiteral("xyz"));
    // The connection count is recorded here, and it must not move. The mismatch with the stored
    // "abc" has to end the test before any connection the fake server counts.
    const int connections = server.connections;
    test();
    ASSERT_TRUE(model.selectedStatus().failure());
    EXPECT_EQ(model.selectedStatus().failure()->kind(), MusicAssistantConnectionFailure::Kind::serverMismatch);
    EXPECT_EQ(loads(), 0);
    EXPECT_EQ(server.connections, connections);
    // A failed test leaves the stored identity as "abc".
    EXPECT_EQ(MusicAssistantServerStore(defaults).load().at(0).address.serverID, "abc");

    // After replacing the identity the same address verifies as the new server.
    model.replaceIdentity();
    model.setTokenText(QStringLiteral("second-token"));
    test();
    EXPECT_EQ(model.selectedStatus().kind(), MusicAssistantSettingsStatus::Kind::connected);
    EXPECT_EQ(MusicAssistantServerStore(defaults).load().at(0).address.serverID, "xyz");
    EXPECT_EQ(keychain->token(configuration.keychainAccount()), "second-token");
}
