// The connection test against the scripted Music Assistant server on 127.0.0.1 ("/info" and
// "/ws" on one port), with the production transports on a manual clock.
#include "MusicAssistantKit/Client/MusicAssistantError.h"
#include "MusicAssistantKit/Settings/KeychainQueue.h"
#include "MusicAssistantKit/Settings/MusicAssistantConnectionTest.h"
#include "MusicAssistantKit/Settings/MusicAssistantTokenStoreError.h"
#include "MusicAssistantKit/Transport/URLSessionHTTPTransport.h"
#include "MusicAssistantKit/Transport/URLSessionWebSocketTransportFactory.h"

#include "MusicAssistantKitTestSupport/InMemoryMusicAssistantTokenStore.h"

#include "NetworkTestSupport/EventLoop.h"
#include "NetworkTestSupport/FakeMusicAssistantServer.h"

#include "Support/CancellationSource.h"
#include "Support/CancelledError.h"
#include "Support/ManualClock.h"

#include "TestSupport/RunTask.h"

#include "QtPrinting.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace MusicAssistantKit;
using Outcome = MusicAssistantConnectionTest::Outcome;
using Failure = MusicAssistantConnectionFailure;

namespace {

// Builds an info reply's JSON: server_id, a fixed server_version, schema_version and
// min_supported_schema_version, with "name" only when one is given. The defaults 65 and 28
// describe a server these tests accept; ("abc", 27, 20), for example, describes one the probe
// rejects as too old.
QString connectionTestInfo(const QString& serverID, qint64 schema = 65, qint64 minSupported = 28,
                           std::optional<QString> name = std::nullopt)
{
    // The object is left unclosed here so that the optional name can be appended before the
    // closing brace is added on return.
    QString frame = QStringLiteral(R"({"server_id":"%1","server_version":"2.5.0","schema_version":%2,"min_supported_schema_version":%3)")
                        .arg(serverID)
                        .arg(schema)
                        .arg(minSupported);
    if (name)
        frame += QStringLiteral(R"(,"name":"%1")").arg(*name);
    return frame + u'}';
}

// Runs store->load() through KeychainQueue::shared() and awaits the queued result. The store is
// captured by value in the queued lambda, so it stays alive until that job has run, even after the
// caller's copy goes.
QCoro::Task<std::optional<MusicAssistantToken>> connectionTestLoadFrom(std::shared_ptr<MusicAssistantTokenStore> store)
{
    auto loading = KeychainQueue::shared().run([store] { return store->load(); });
    co_return co_await std::move(loading);
}

// Runs the connection test with the production HTTP and socket transports on a manual clock,
// against the scripted server, with tokens read from an in-memory keychain. Members initialise in
// declaration order, so the clock must stay above the transports and the test, which take it.
class ConnectionTestTest : public ::testing::Test {
protected:
    // Every run closes its socket; let the server see that before it goes.
    void TearDown() override { EXPECT_TRUE(NetworkTestSupport::spinUntil([this] { return !server.hasLiveSocket(); })); }

    // Serves `info` on both "/info" and the socket's first frame.
    void serve(const QString& info)
    {
        // "/info" takes raw bytes and the greeting takes text. A test that needs the probe and the
        // socket to disagree, such as SuccessGivesTheProbesInformation, sets the two fields
        // separately.
        server.info = info.toUtf8();
        server.greeting = info;
    }

    // A loader over the in-memory keychain's store of account "A", counting its calls.
    MusicAssistantConnectionTest::LoadStored loader()
    {
        // The store for account "A" is taken once per loader. Each call of the returned function
        // bumps loads, so a test can show that the token was never read (loads == 0) on a path
        // that fails before authentication.
        auto store = keychain->store(QStringLiteral("A"));
        return [this, store] {
            ++loads;
            return connectionTestLoadFrom(store);
        };
    }

    std::optional<Outcome> run(const QUrl& url, std::optional<QString> known = std::nullopt,
                               std::optional<MusicAssistantToken> typed = std::nullopt,
                               std::optional<MusicAssistantConnectionTest::LoadStored> load = std::nullopt)
    {
        // Drives the run to completion. A std::nullopt outcome is what the cancellation tests
        // expect. With no loader given, the counting keychain loader above is used.
        return TestSupport::runTask(test.run(url, std::move(known), std::move(typed), load ? *load : loader()));
    }

    static Outcome failed(Failure failure) { return Outcome::failed(std::move(failure)); }

    Support::ManualClock clock;
    std::shared_ptr<URLSessionHTTPTransport> http = std::make_shared<URLSessionHTTPTransport>(clock);
    std::shared_ptr<URLSessionWebSocketTransportFactory> transports = std::make_shared<URLSessionWebSocketTransportFactory>();
    MusicAssistantConnectionTest test{http, transports, clock};
    NetworkTestSupport::FakeMusicAssistantServer server;
    std::shared_ptr<InMemoryMusicAssistantTokenStore::Keychain> keychain =
        std::make_shared<InMemoryMusicAssistantTokenStore::Keychain>();
    // The number of times the stored token was asked for, across every run of one test.
    int loads = 0;
};

} // namespace

TEST_F(ConnectionTestTest, UnsupportedSchemaFailsBeforeTheTokenIsRead)
{
    keychain->setToken(QStringLiteral("A"), QStringLiteral("stored"));
    // Schema 27 with a minimum of 20 fails on the server's schema alone. The next reply has schema
    // 65 but asks for clients newer than 66, and so fails on its minimum.
    serve(connectionTestInfo(QStringLiteral("abc"), 27, 20));
    EXPECT_EQ(run(server.baseURL()), failed(Failure::schema(MusicAssistantError::schemaUnsupported(27, 20).description())));
    serve(connectionTestInfo(QStringLiteral("abc"), 65, 66));
    const auto tooNew = run(server.baseURL());
    EXPECT_EQ(tooNew, failed(Failure::schema(MusicAssistantError::schemaUnsupported(65, 66).description())));
    EXPECT_EQ(tooNew->failure()->message(),
              "This Music Assistant server is too new for Tavlen (it needs clients newer than schema 66).");
    // Neither failure reached the keychain or opened a socket: the probe's answer decides before
    // the token is loaded.
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(server.connections, 0);

    // Schema 28 with a minimum of 65 sits on both accepted edges (27 fails, 66 fails), so this run
    // connects and reads the token exactly once.
    serve(connectionTestInfo(QStringLiteral("abc"), 28, 65));
    const auto edge = run(server.baseURL());
    ASSERT_TRUE(edge && edge->isConnected());
    EXPECT_EQ(loads, 1);
}

TEST_F(ConnectionTestTest, AnotherServerIsNotSentTheToken)
{
    keychain->setToken(QStringLiteral("A"), QStringLiteral("stored"));
    // The server reports id "B" while "A" is expected. The padded name " Kitchen " comes back
    // trimmed in the failure.
    serve(connectionTestInfo(QStringLiteral("B"), 65, 28, QStringLiteral(" Kitchen ")));
    const auto outcome = run(server.baseURL(), QStringLiteral("A"));
    ASSERT_EQ(outcome, failed(Failure::serverMismatch(QStringLiteral("Kitchen"))));
    EXPECT_EQ(outcome->failure()->message(), "A different server answered (Kitchen). Its token was not sent.");
    // A mismatched server ends the run before the token is loaded or a socket is opened.
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(server.connections, 0);

    // With no known id, whatever server answers passes.
    const auto unverified = run(server.baseURL());
    ASSERT_TRUE(unverified && unverified->isConnected());
    EXPECT_EQ(unverified->info()->serverID, "B");
}

TEST_F(ConnectionTestTest, NothingStoredAsksForAToken)
{
    // A name of the form "Music Assistant (ab12)" yields needsToken(std::nullopt) and the generic
    // message. A plain name such as "Kitchen" is quoted in the message instead.
    serve(connectionTestInfo(QStringLiteral("abc"), 65, 28, QStringLiteral("Music Assistant (ab12)")));
    const auto generic = run(server.baseURL());
    ASSERT_EQ(generic, failed(Failure::needsToken(std::nullopt)));
    EXPECT_EQ(generic->failure()->message(), "Found a Music Assistant server. Enter a token.");

    serve(connectionTestInfo(QStringLiteral("abc"), 65, 28, QStringLiteral("Kitchen")));
    const auto named = run(server.baseURL());
    EXPECT_EQ(named->failure()->message(), "Found Kitchen. Enter a token.");
    // Each run asked the keychain once and found nothing; with no token, no socket was opened.
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(server.connections, 0);
}

TEST_F(ConnectionTestTest, TokenLoaderErrorsBecomeKeychainFailures)
{
    // The keychain's load fails with status -1, and that status is carried into the keychain
    // failure's message.
    keychain->setFailure(InMemoryMusicAssistantTokenStore::Operation::load, -1);
    const auto refused = run(server.baseURL());
    ASSERT_TRUE(refused && refused->failure());
    EXPECT_EQ(refused->failure()->kind(), Failure::Kind::keychain);
    EXPECT_EQ(refused->failure()->message(), "The keyring refused the request (unknown error, status -1).");

    // A loader that throws anything other than a keychain error still becomes a keychain failure,
    // but one with the generic message.
    MusicAssistantConnectionTest::LoadStored plain = []() -> QCoro::Task<std::optional<MusicAssistantToken>> {
        throw std::runtime_error("no");
    };
    EXPECT_EQ(run(server.baseURL(), std::nullopt, std::nullopt, plain),
              failed(Failure::keychain(QStringLiteral("The keyring could not be read."))));
    // Neither failing loader led to a socket.
    EXPECT_EQ(server.connections, 0);
}

TEST_F(ConnectionTestTest, ATypedTokenIsSentInsteadOfTheStoredOne)
{
    keychain->setToken(QStringLiteral("A"), QStringLiteral("stored-token"));
    const auto outcome = run(server.baseURL(), std::nullopt, MusicAssistantToken(QStringLiteral("typed-token")));
    ASSERT_TRUE(outcome && outcome->isConnected());
    // The typed token short-circuits the loader: the loader was never called and the keychain
    // recorded no calls at all.
    EXPECT_EQ(loads, 0);
    EXPECT_TRUE(keychain->calls().isEmpty());
    // server.received holds every frame the client sent, so joining them shows which token went
    // out.
    const QString sent = server.received.join(u'\n');
    EXPECT_TRUE(sent.contains(QStringLiteral("typed-token")));
    EXPECT_FALSE(sent.contains(QStringLiteral("stored-token")));
}

TEST_F(ConnectionTestTest, ARefusedTokenClosesTheSocket)
{
    keychain->setToken(QStringLiteral("A"), QStringLiteral("stored"));
    // The scripted auth reply carries an error code instead of a result. The run reports this as
    // tokenRejected.
    server.authReply = QStringLiteral(R"({"message_id":"%1","error_code":23,"details":"bad"})");
    const auto outcome = run(server.baseURL());
    ASSERT_EQ(outcome, failed(Failure::tokenRejected()));
    EXPECT_EQ(outcome->failure()->message(), "Music Assistant rejected this token.");
    // The close frame reaches the server after the outcome is returned, so the test spins until it
    // arrives. 1000 is the WebSocket normal-closure code.
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return !server.closeCodes.isEmpty(); }));
    EXPECT_EQ(server.closeCodes, QList<int>{1000});
    EXPECT_FALSE(server.hasLiveSocket());
}

TEST_F(ConnectionTestTest, SuccessGivesTheProbesInformation)
{
    keychain->setToken(QStringLiteral("A"), QStringLiteral("stored"));
    // The probe and the socket greeting disagree on name and schema. The outcome must carry the
    // probe's "Probe" and 65, not the socket's "Socket" and 64.
    server.info = connectionTestInfo(QStringLiteral("abc"), 65, 28, QStringLiteral("Probe")).toUtf8();
    server.greeting = connectionTestInfo(QStringLiteral("abc"), 64, 28, QStringLiteral("Socket"));
    const auto outcome = run(server.baseURL());
    ASSERT_TRUE(outcome && outcome->isConnected());
    EXPECT_EQ(outcome->info()->name, QStringLiteral("Probe"));
    EXPECT_EQ(outcome->info()->schemaVersion, 65);
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return !server.closeCodes.isEmpty(); }));
    // Exactly one socket was opened for the run, and it is closed by the time the close code is
    // seen.
    EXPECT_EQ(server.connections, 1);
    EXPECT_FALSE(server.hasLiveSocket());
}

TEST_F(ConnectionTestTest, CancelledDuringTheProbe)
{
    // The responder never answers, so the run stays in the probe until it is cancelled.
    NetworkTestSupport::FakeHTTPResponder stalled;
    stalled.respond = [](const NetworkTestSupport::FakeHTTPResponder::Request&) {
        NetworkTestSupport::FakeHTTPResponder::Response response;
        response.stall = true;
        return response;
    };
    Support::CancellationSource cancel;
    NetworkTestSupport::Started<std::optional<Outcome>> running(
        test.run(stalled.baseURL(), std::nullopt, std::nullopt, loader(), cancel.token()));
    // Waiting for the request to arrive makes sure the cancel lands during the probe, not before
    // it starts.
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return !stalled.requests.isEmpty(); }));
    cancel.cancel();
    ASSERT_TRUE(running.waitDone());
    // Cancelling in the probe yields std::nullopt with no token loaded. The stalled HTTP
    // connection is also closed.
    EXPECT_EQ(running.value(), std::nullopt);
    EXPECT_EQ(loads, 0);
    EXPECT_TRUE(NetworkTestSupport::spinUntil([&] { return stalled.closedConnections > 0; }));
}

TEST_F(ConnectionTestTest, CancelledDuringConnect)
{
    keychain->setToken(QStringLiteral("A"), QStringLiteral("stored"));
    // With no auth reply scripted, the run waits on the socket after sending its auth command.
    server.authReply.reset();
    Support::CancellationSource cancel;
    NetworkTestSupport::Started<std::optional<Outcome>> running(
        test.run(server.baseURL(), std::nullopt, std::nullopt, loader(), cancel.token()));
    // The cancel is issued only after the server has seen "auth", so it interrupts the connect.
    // The socket must then be closed and gone.
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return server.commands().contains(QStringLiteral("auth")); }));
    cancel.cancel();
    ASSERT_TRUE(running.waitDone());
    EXPECT_EQ(running.value(), std::nullopt);
    EXPECT_TRUE(NetworkTestSupport::spinUntil([&] { return !server.closeCodes.isEmpty() && !server.hasLiveSocket(); }));
}

TEST_F(ConnectionTestTest, CancelledBeforeTheTokenIsUsed)
{
    keychain->setToken(QStringLiteral("A"), QStringLiteral("stored"));
    Support::CancellationSource cancel;
    // The loader cancels and then loads normally. The run still returns std::nullopt without
    // opening a socket, so cancellation is checked after the token arrives and before the connect.
    MusicAssistantConnectionTest::LoadStored cancelling = [&cancel, this] {
        cancel.cancel();
        return loader()();
    };
    EXPECT_EQ(TestSupport::runTask(test.run(server.baseURL(), std::nullopt, std::nullopt, cancelling, cancel.token())),
              std::nullopt);
    EXPECT_EQ(server.connections, 0);

    // A loader dropped at shutdown ends the run the same way.
    MusicAssistantConnectionTest::LoadStored dropped = []() -> QCoro::Task<std::optional<MusicAssistantToken>> {
        // A CancelledError from the loader yields std::nullopt, unlike the runtime_error in
        // TokenLoaderErrorsBecomeKeychainFailures, which became a keychain failure.
        throw Support::CancelledError();
    };
    EXPECT_EQ(run(server.baseURL(), std::nullopt, std::nullopt, dropped), std::nullopt);
}

TEST_F(ConnectionTestTest, PlainHttpToAPublicHostIsBlockedBeforeAnyConnection)
{
    // The address alone decides this failure: the loader is never called, and the run does not
    // wait on the unreachable host.
    EXPECT_EQ(run(QUrl("http://music.example.com:8095")), failed(Failure::blockedByATS()));
    EXPECT_EQ(loads, 0);
}

TEST(ConnectionFailure, MapsClientErrors)
{
    // Wraps any error in an exception_ptr. It passes a base URL only when one is given, since only
    // that overload can apply the port rule.
    const auto mapped = [](auto error, std::optional<QString> found = std::nullopt,
                           std::optional<QUrl> base = std::nullopt) {
        const auto pointer = std::make_exception_ptr(error);
        return base ? MusicAssistantConnectionTest::failure(pointer, found, *base)
                    : MusicAssistantConnectionTest::failure(pointer, found);
    };
    const QString unreachable = QStringLiteral("Can't reach the Music Assistant server.");
    // The same transport error gives the port hint only for https with port 8095. It becomes plain
    // "unreachable" for https without a port or for http on 8095.
    EXPECT_EQ(mapped(MusicAssistantError::transport(-1004), std::nullopt, QUrl("https://nas:8095")),
              Failure::httpsOnMusicAssistantPort());
    EXPECT_EQ(mapped(MusicAssistantError::transport(-1004), std::nullopt, QUrl("https://nas")), Failure::unreachable(unreachable));
    EXPECT_EQ(mapped(MusicAssistantError::transport(-1004), std::nullopt, QUrl("http://nas:8095")), Failure::unreachable(unreachable));
    // Without the base URL (errors of connect) the port rule does not apply.
    EXPECT_EQ(mapped(MusicAssistantError::transport(-1004)), Failure::unreachable(unreachable));
    // This transport code maps to blockedByATS whatever the URL.
    EXPECT_EQ(mapped(MusicAssistantError::transport(-1022), std::nullopt, QUrl("https://nas:8095")), Failure::blockedByATS());
    EXPECT_EQ(mapped(MusicAssistantError::schemaUnsupported(27, 20)),
              Failure::schema(MusicAssistantError::schemaUnsupported(27, 20).description()));
    // The found name is carried into serverMismatch unchanged.
    EXPECT_EQ(mapped(MusicAssistantError::serverMismatch(), QStringLiteral("Den")), Failure::serverMismatch(QStringLiteral("Den")));
    EXPECT_EQ(mapped(MusicAssistantError::tokenRejected()), Failure::tokenRejected());
    // Both authentication errors collapse into tokenRejected.
    EXPECT_EQ(mapped(MusicAssistantError::unauthenticated()), Failure::tokenRejected());
    // A failed handshake against https on port 8095 also gets the port hint.
    EXPECT_EQ(mapped(MusicAssistantError::handshakeFailed(), std::nullopt, QUrl("https://nas:8095")),
              Failure::httpsOnMusicAssistantPort());
    EXPECT_EQ(mapped(MusicAssistantError::decoding(QStringLiteral("auth"), QStringLiteral("x"))),
              Failure::unreachable(QStringLiteral("The Music Assistant server's answer could not be read.")));
    EXPECT_EQ(mapped(MusicAssistantError::notConnected()), Failure::unreachable(QStringLiteral("Not connected to Music Assistant.")));
    // An exception that is not a MusicAssistantError falls back to the generic unreachable
    // message.
    EXPECT_EQ(mapped(std::runtime_error("x")), Failure::unreachable(unreachable));

    EXPECT_EQ(Failure::httpsOnMusicAssistantPort().message(),
              "Can't reach Music Assistant over https on port 8095. Music Assistant serves plain http on 8095: use "
              "http:// for a local or .ts.net address, or https without a port if you use tailscale serve.");
    EXPECT_EQ(Failure::blockedByATS().message(),
              "Tavlen refuses an unencrypted connection to a public address. Use https; plain http works only on the local network or Tailscale.");
    EXPECT_EQ(Failure::serverMismatch(std::nullopt).message(), "A different server answered. Its token was not sent.");
    // The invalidAddress message is taken from MusicAssistantAddressInput::message for its
    // problem.
    EXPECT_EQ(Failure::invalidAddress(MusicAssistantAddressInput::Problem::httpsRequired).message(),
              MusicAssistantAddressInput::message(MusicAssistantAddressInput::Problem::httpsRequired));
}

TEST(ConnectionFailure, EqualityAndHashByKindAndPayload)
{
    EXPECT_EQ(Failure::needsToken(QStringLiteral("A")), Failure::needsToken(QStringLiteral("A")));
    EXPECT_NE(Failure::needsToken(QStringLiteral("A")), Failure::needsToken(std::nullopt));
    // The same payload under different kinds still compares unequal, so equality looks at the kind
    // as well as the payload.
    EXPECT_NE(Failure::needsToken(QStringLiteral("A")), Failure::serverMismatch(QStringLiteral("A")));
    EXPECT_NE(Failure::unreachable(QStringLiteral("x")), Failure::schema(QStringLiteral("x")));
    EXPECT_NE(Failure::invalidAddress(MusicAssistantAddressInput::Problem::empty),
              Failure::invalidAddress(MusicAssistantAddressInput::Problem::invalid));
    // Equal failures hash alike. Here the same text under different kinds also hashes differently.
    EXPECT_EQ(qHash(Failure::keychain(QStringLiteral("k"))), qHash(Failure::keychain(QStringLiteral("k"))));
    EXPECT_NE(qHash(Failure::unreachable(QStringLiteral("x"))), qHash(Failure::schema(QStringLiteral("x"))));
}
