// The backend's spine against the scripted server: configuration and token failures, reuse and
// replacement of clients, connection states, superseded connects, the probe, the command list,
// error mapping, the Sendspin endpoint and what destruction stops.
#include "BackendFixture.h"

#include "MusicAssistantKit/Client/MusicAssistantError.h"

#include "MusicBackendKit/QueueEditError.h"

#include "Support/CancelledError.h"
#include "Support/UserFacingError.h"
#include "TestSupport/LogCapture.h"

#include <QDebug>

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;
using MusicAssistantKit::MusicAssistantBackend;
using MusicAssistantKit::MusicAssistantError;
using MusicBackendKit::MusicBackendError;
using NetworkTestSupport::ChannelRecorder;
using NetworkTestSupport::FakeMusicAssistantServer;
using NetworkTestSupport::Started;
using NetworkTestSupport::spinUntil;

// Each row starts again from a good configuration, a readable token and a verified flag, then
// breaks one thing in setup. The backend must then fail with exactly the listed contract error,
// and the final check on connections proves that no row ever opened a socket to the server.
TEST_F(BackendTest, ConfigurationAndTokenFailuresAreTheContractsErrors)
{
    // id labels a row in failure output; setup mutates the fixture before the connect, and
    // expected is compared by equality, so both kind and message text must match.
    struct BackendFailureCase {
        const char* id;
        std::function<void(BackendTest&)> setup;
        MusicBackendError expected;
    };
    // No configuration maps to two different errors: unreachable when a server was verified
    // before, and notConfigured, pointing at Settings, when one never was. A configuration with no
    // verified id (nullopt) names its server, Kitchen here, in the message.
    const QList<BackendFailureCase> cases{
        {"unverified", [](BackendTest& t) { t.configuration = configurationOf(t.server, u"Kitchen"_s, std::nullopt); },
         MusicBackendError::notConfigured(u"Test the connection to Kitchen under Settings \u203A Music Assistant."_s)},
        {"none, verified before", [](BackendTest& t) { t.configuration.reset(); },
         MusicBackendError::unreachable(u"No Music Assistant server reachable"_s)},
        {"none, never verified",
         [](BackendTest& t) {
             t.configuration.reset();
             t.verified = false;
         },
         MusicBackendError::notConfigured(u"Add a Music Assistant server under Settings \u203A Music Assistant."_s)},
        {"no token", [](BackendTest& t) { t.token.reset(); },
         MusicBackendError::notConfigured(u"Enter the Music Assistant token under Settings \u203A Music Assistant."_s)},
        {"token error with a sentence",
         [](BackendTest& t) { t.tokenFailure = std::make_exception_ptr(Support::PlainError(u"Keychain locked."_s)); },
         MusicBackendError::backend(u"Keychain locked."_s)},
        {"token error without one",
         [](BackendTest& t) { t.tokenFailure = std::make_exception_ptr(std::runtime_error("boom")); },
         MusicBackendError::backend(u"The Music Assistant token could not be read."_s)},
    };
    // The four fields are reset on every pass so that one row's breakage cannot leak into the next
    // row.
    for (const auto& row : cases) {
        configuration = configurationOf(server);
        token = MusicAssistantKit::MusicAssistantToken(u"SECRET-TOKEN-123"_s);
        tokenFailure = nullptr;
        verified = true;
        row.setup(*this);
        EXPECT_EQ(backendFailure(backend->connect({})), row.expected) << row.id;
        // A failed connect must leave no client behind, whichever of the configuration or token
        // steps failed.
        EXPECT_FALSE(backend->isConnected()) << row.id;
    }
    // Zero connections in all: every failure happens before any socket to the scripted server
    // opens.
    EXPECT_EQ(server.connections, 0);
}

// Address mode reads the address and the token through the two closures on every connect. Because
// they read the captured optionals when they run, the test can fill them in between connects. Both
// error messages point at Settings › Library rather than Settings › Music Assistant.
TEST_F(BackendTest, AddressModeNamesTheLibrarySettings)
{
    std::optional<MusicAssistantKit::MusicAssistantServerAddress> address;
    std::optional<MusicAssistantKit::MusicAssistantToken> addressToken;
    auto addressBackend = MusicAssistantBackend::createForAddress(
        [&]() -> QCoro::Task<std::optional<MusicAssistantKit::MusicAssistantServerAddress>> {
            // The copy is taken when the coroutine runs, so it sees whatever the test last
            // assigned to address.
            std::optional<MusicAssistantKit::MusicAssistantServerAddress> current = address;
            co_return current;
        },
        [&](const MusicAssistantKit::MusicAssistantServerAddress&)
            -> QCoro::Task<std::optional<MusicAssistantKit::MusicAssistantToken>> {
            std::optional<MusicAssistantKit::MusicAssistantToken> current = addressToken;
            co_return current;
        },
        factory, http, clock);
    EXPECT_EQ(backendFailure(addressBackend->connect({})),
              MusicBackendError::notConfigured(u"Add a Music Assistant server under Settings \u203A Library."_s));
    // An address is now present but the token closure still yields nullopt, so the second connect
    // fails at the token step.
    address = MusicAssistantKit::MusicAssistantServerAddress{server.baseURL(), std::nullopt};
    EXPECT_EQ(backendFailure(addressBackend->connect({})),
              MusicBackendError::notConfigured(u"Enter the Music Assistant token under Settings \u203A Library."_s));
    // With both present the connect succeeds even though the address carries no verified server
    // id.
    addressToken = MusicAssistantKit::MusicAssistantToken(u"T"_s);
    TestSupport::runTask(addressBackend->connect({}));
    EXPECT_TRUE(addressBackend->isConnected());
    addressBackend.reset();
}

// A second connect to the same live server keeps the client even after name and networks change:
// the token is read once, one socket is opened and none is closed.
TEST_F(BackendTest, SameServerIsReusedWhileLiveWhateverItsNameAndNetworks)
{
    connectNow();
    configuration->name = u"Another name"_s;
    configuration->networks = {u"Home Wi-Fi"_s};
    connectNow();
    EXPECT_EQ(tokenReads, 1);
    EXPECT_EQ(server.connections, 1);
    EXPECT_TRUE(server.closeCodes.isEmpty());
}

// An auth refusal on reconnect leaves the held client in the failed state, yet isConnected stays
// true because the client is still held. The next connect replaces it. Connections count to 3 (the
// first socket, the refused retry, the replacement), and the token is read a second time for the
// new client.
TEST_F(BackendTest, AClientThatFailedForGoodIsReplacedBySameServer)
{
    connectNow();
    ChannelRecorder<State> states(backend->connectionStates());
    server.authReply = authRefusal;
    server.abort();
    ASSERT_TRUE(spinUntil([&] { return states.values().contains(State::reconnecting(1)); }));
    // Advancing the fake clock by 1.3 s and running pending work lets the first scheduled
    // reconnect attempt happen.
    clock.advance(1300ms);
    TestSupport::runPending();
    ASSERT_TRUE(spinUntil([&] {
        return !states.values().isEmpty() && states.values().constLast().kind == State::Kind::failed;
    }));
    EXPECT_TRUE(backend->isConnected());

    // Restores an accepting auth reply so that the replacement client authenticates.
    server.authReply = QStringLiteral(R"({"message_id":"%1","result":{"authenticated":true}})");
    connectNow();
    EXPECT_EQ(tokenReads, 2);
    EXPECT_EQ(server.connections, 3);
    EXPECT_TRUE(spinUntil([&] { return states.values().constLast() == State::connected(); }));
}

// Switching to another server whose token read throws must fail before anything is torn down. The
// old socket stays open, and the new server is never contacted.
TEST_F(BackendTest, ANewServerWhoseTokenCannotBeReadLeavesTheOldConnectionUp)
{
    connectNow();
    FakeMusicAssistantServer other;
    configuration = configurationOf(other, u"Other"_s, u"abc"_s, QUuid::createUuid());
    tokenFailure = std::make_exception_ptr(Support::PlainError(u"Keychain locked."_s));
    EXPECT_EQ(backendFailure(backend->connect({})), MusicBackendError::backend(u"Keychain locked."_s));
    EXPECT_TRUE(backend->isConnected());
    // Gives any stray close frame time to arrive before the check that none came.
    NetworkTestSupport::spinFor(20);
    EXPECT_TRUE(server.closeCodes.isEmpty());
    EXPECT_EQ(other.connections, 0);
}

// When the new server refuses the token, the old client has already been closed with 1000 (normal
// closure). The backend ends up with no client, yet it publishes no disconnected state.
TEST_F(BackendTest, ANewServerThatRefusesTheTokenLeavesNoClientAndNoDisconnectedState)
{
    connectNow();
    ChannelRecorder<State> states(backend->connectionStates());
    // Drains the current state so that noneArrives below only sees states emitted after the failed
    // connect.
    ASSERT_EQ(states.takeNext(), State::connected());
    FakeMusicAssistantServer other;
    other.authReply = authRefusal;
    configuration = configurationOf(other, u"Other"_s, u"abc"_s, QUuid::createUuid());
    EXPECT_EQ(backendFailure(backend->connect({})), MusicBackendError::unauthorized());
    EXPECT_FALSE(backend->isConnected());
    EXPECT_TRUE(spinUntil([&] { return server.closeCodes == QList<int>{1000}; }));
    EXPECT_TRUE(states.noneArrives());
}

// A new subscriber first receives the current state. Subscribing a second recorder also hands the
// first one connected again, and nothing more after that. After an abort the client is still held
// while it reports reconnecting(1), and it reconnects over a second socket.
TEST_F(BackendTest, ConnectionStatesFollowTheHeldClient)
{
    ChannelRecorder<State> first(backend->connectionStates());
    EXPECT_EQ(first.takeNext(), State::disconnected());
    connectNow();
    EXPECT_EQ(first.takeNext(), State::connected());
    ChannelRecorder<State> second(backend->connectionStates());
    EXPECT_EQ(second.takeNext(), State::connected());
    EXPECT_EQ(first.takeNext(), State::connected());
    EXPECT_TRUE(first.noneArrives());

    server.abort();
    EXPECT_EQ(first.takeNext(), State::reconnecting(1));
    EXPECT_TRUE(backend->isConnected());
    clock.advance(1300ms);
    TestSupport::runPending();
    ASSERT_TRUE(spinUntil([&] { return first.values().constLast() == State::connected(); }));
    EXPECT_TRUE(backend->isConnected());
    EXPECT_EQ(server.connections, 2);
}

// disconnect publishes disconnected to subscribers even when there is no client, and it leaves
// counts and players empty. With a client it closes the socket with 1000 and publishes exactly one
// disconnected.
TEST_F(BackendTest, DisconnectWithoutClientStillTellsEverySubscriber)
{
    ChannelRecorder<State> states(backend->connectionStates());
    EXPECT_EQ(states.takeNext(), State::disconnected());
    TestSupport::runTask(backend->disconnect({}));
    EXPECT_EQ(states.takeNext(), State::disconnected());
    EXPECT_TRUE(backend->counts().isEmpty());
    EXPECT_TRUE(backend->players().isEmpty());

    connectNow();
    EXPECT_EQ(states.takeNext(), State::connected());
    TestSupport::runTask(backend->disconnect({}));
    EXPECT_EQ(states.takeNext(), State::disconnected());
    EXPECT_FALSE(backend->isConnected());
    EXPECT_TRUE(spinUntil([&] { return server.closeCodes == QList<int>{1000}; }));
    EXPECT_TRUE(states.noneArrives());
}

// The server holds the auth answer so that disconnect lands mid-connect. The connect must end in
// cancellation. After auth is released, the superseded client must send no request and fetch
// nothing under /api-docs.
TEST_F(BackendTest, DisconnectDuringAuthenticationSupersedesTheConnect)
{
    server.holdAuth = true;
    Started<void> connecting(backend->connect({}));
    ASSERT_TRUE(spinUntil([&] { return server.heldAuthCount() == 1; }));
    TestSupport::runTask(backend->disconnect({}));
    ASSERT_TRUE(connecting.waitDone());
    EXPECT_TRUE(NetworkTestSupport::isCancellation(connecting.failure()));
    EXPECT_FALSE(backend->isConnected());
    EXPECT_TRUE(spinUntil([&] { return server.closeCodes == QList<int>{1000}; }));
    server.releaseAuth();
    NetworkTestSupport::spinFor(20);
    EXPECT_TRUE(server.requests.isEmpty());
    for (const auto& request : server.httpRequests())
        EXPECT_FALSE(request.path.startsWith("/api-docs")) << request.path.constData();
    EXPECT_FALSE(backend->isConnected());
}

// The first connect is stuck in auth when a connect to a newer server completes. Releasing the old
// auth must cancel the late connect and close its socket with 1000, while the endpoint and the
// live socket stay with the newer server.
TEST_F(BackendTest, ALateConnectDoesNotReplaceANewerOne)
{
    FakeMusicAssistantServer newer;
    server.holdAuth = true;
    Started<void> late(backend->connect({}));
    ASSERT_TRUE(spinUntil([&] { return server.heldAuthCount() == 1; }));
    configuration = configurationOf(newer, u"Newer"_s, u"abc"_s, QUuid::createUuid());
    connectNow();
    server.releaseAuth();
    ASSERT_TRUE(late.waitDone());
    EXPECT_TRUE(NetworkTestSupport::isCancellation(late.failure()));
    ASSERT_TRUE(backend->sendspinEndpoint());
    EXPECT_EQ(backend->sendspinEndpoint()->baseURL, newer.baseURL());
    EXPECT_TRUE(spinUntil([&] { return server.closeCodes == QList<int>{1000}; }));
    EXPECT_TRUE(newer.hasLiveSocket());
    EXPECT_TRUE(newer.closeCodes.isEmpty());
}

// holdToken makes the first connect wait inside its token read. Advancing tokenGate by 1 s
// releases that read after the newer connect has finished. The late connect is cancelled without
// ever opening a socket to its own server, so connections is 0.
TEST_F(BackendTest, AConnectWaitingForItsTokenStopsWithoutTouchingTheNewerClient)
{
    FakeMusicAssistantServer newer;
    holdToken = true;
    Started<void> late(backend->connect({}));
    ASSERT_TRUE(spinUntil([&] { return tokenReads == 1; }));
    holdToken = false;
    configuration = configurationOf(newer, u"Newer"_s, u"abc"_s, QUuid::createUuid());
    connectNow();
    tokenGate.advance(1s);
    TestSupport::runPending();
    ASSERT_TRUE(late.waitDone());
    EXPECT_TRUE(NetworkTestSupport::isCancellation(late.failure()));
    EXPECT_EQ(server.connections, 0);
    EXPECT_TRUE(newer.hasLiveSocket());
    EXPECT_EQ(backend->sendspinEndpoint()->baseURL, newer.baseURL());
}

// probe uses only the HTTP info answer and compares its server id with the configuration. A
// different id maps to the mismatch text, a matching id succeeds, and neither path opens a
// WebSocket or leaves the backend connected.
TEST_F(BackendTest, ProbeAsksInfoOnlyAndChecksTheServerID)
{
    server.info = FakeMusicAssistantServer::serverInfoFrame(u"other"_s).toUtf8();
    EXPECT_EQ(backendFailure(backend->probe()),
              MusicBackendError::unreachable(u"A different Music Assistant server answered at this address."_s));
    server.info = FakeMusicAssistantServer::serverInfoFrame().toUtf8();
    TestSupport::runTask(backend->probe());
    EXPECT_EQ(server.connections, 0);
    EXPECT_FALSE(backend->isConnected());
}

// The info request never answers. At 4.9 s the probe is still pending, and after another 0.2 s
// (5.1 s in all) it has failed as unreachable, so the timeout lies between the two.
TEST_F(BackendTest, AStalledProbeFailsAtFiveSeconds)
{
    NetworkTestSupport::FakeHTTPResponder::Response stalled;
    stalled.stall = true;
    server.http().enqueue("/info", stalled);
    Started<void> probing(backend->probe());
    ASSERT_TRUE(spinUntil([&] { return server.httpRequests().size() == 1; }));
    clock.advance(4900ms);
    TestSupport::runPending();
    NetworkTestSupport::spinFor(20);
    EXPECT_FALSE(probing.done());
    clock.advance(200ms);
    ASSERT_TRUE(probing.waitDone());
    const auto failure = NetworkTestSupport::failureAs<MusicBackendError>(probing.failure());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), MusicBackendError::Kind::unreachable);
}

// The command list is fetched once for this server. A disconnect clears what supports reports, but
// reconnecting to the same server restores it without a second fetch of commands.json.
TEST_F(BackendTest, CommandListIsFetchedOncePerServerBuild)
{
    server.commandList = QByteArray(R"([{"command":"music/playlists/move_playlist_track"}])");
    // Counts only requests for the commands document among all HTTP requests that the server has
    // seen.
    const auto fetches = [&] {
        qsizetype count = 0;
        for (const auto& request : server.httpRequests())
            count += request.path == "/api-docs/commands.json";
        return count;
    };
    connectNow();
    ASSERT_TRUE(spinUntil([&] { return backend->supports(MusicAssistantKit::MARequest::movePlaylistTrackCommand); }));
    EXPECT_EQ(fetches(), 1);
    TestSupport::runTask(backend->disconnect({}));
    EXPECT_FALSE(backend->supports(MusicAssistantKit::MARequest::movePlaylistTrackCommand));
    connectNow();
    EXPECT_TRUE(backend->supports(MusicAssistantKit::MARequest::movePlaylistTrackCommand));
    // Leaves time for any late fetch to show up before the count is checked again.
    NetworkTestSupport::spinFor(20);
    EXPECT_EQ(fetches(), 1);
}

// map turns any failure into the contract's error. Cancellation stays cancellation, and
// MusicBackendError and QueueEditError pass through unchanged. Transport, mismatch, decoding and
// invalid-URL failures get fixed texts, while schema, timeout, handshake, disconnect and server
// errors keep their own description. Both token rejection and unauthenticated become unauthorized,
// and any unknown exception becomes a generic backend error.
TEST(BackendErrorMapping, EachFailureBecomesTheContractsError)
{
    const auto mapped = [](auto error) -> std::exception_ptr {
        return MusicAssistantBackend::map(std::make_exception_ptr(error));
    };
    const auto asBackendError = [](std::exception_ptr error) -> std::optional<MusicBackendError> {
        return NetworkTestSupport::failureAs<MusicBackendError>(error);
    };
    EXPECT_TRUE(NetworkTestSupport::isCancellation(mapped(Support::CancelledError())));
    EXPECT_EQ(asBackendError(mapped(MusicBackendError::notFound({}))), MusicBackendError::notFound({}));
    EXPECT_TRUE(NetworkTestSupport::failureAs<MusicBackendKit::QueueEditError>(
        mapped(MusicBackendKit::QueueEditError::buffered())));

    const QString unreadable = u"The Music Assistant server's answer could not be read."_s;
    const QList<std::pair<MusicAssistantError, MusicBackendError>> rows{
        {MusicAssistantError::transport(-1004), MusicBackendError::unreachable(u"Can't reach the Music Assistant server."_s)},
        {MusicAssistantError::schemaUnsupported(20, 28),
         MusicBackendError::unreachable(MusicAssistantError::schemaUnsupported(20, 28).description())},
        {MusicAssistantError::timeout(u"players/all"_s),
         MusicBackendError::unreachable(MusicAssistantError::timeout(u"players/all"_s).description())},
        {MusicAssistantError::handshakeFailed(),
         MusicBackendError::unreachable(MusicAssistantError::handshakeFailed().description())},
        {MusicAssistantError::serverMismatch(),
         MusicBackendError::unreachable(u"A different Music Assistant server answered at this address."_s)},
        {MusicAssistantError::disconnected(), MusicBackendError::unreachable(MusicAssistantError::disconnected().description())},
        {MusicAssistantError::server(5, u"x"_s), MusicBackendError::backend(MusicAssistantError::server(5, u"x"_s).description())},
        {MusicAssistantError::decoding(u"c"_s, u"d"_s), MusicBackendError::backend(unreadable)},
        {MusicAssistantError::invalidURL(), MusicBackendError::backend(u"The Music Assistant address is not valid."_s)},
        {MusicAssistantError::tokenRejected(), MusicBackendError::unauthorized()},
        {MusicAssistantError::unauthenticated(), MusicBackendError::unauthorized()},
        {MusicAssistantError::notConnected(), MusicBackendError::notConnected()},
    };
    // debugText labels the failing row in the output.
    for (const auto& [error, expected] : rows)
        EXPECT_EQ(asBackendError(mapped(error)), expected) << error.debugText().toStdString();
    EXPECT_EQ(asBackendError(mapped(std::runtime_error("x"))),
              MusicBackendError::backend(u"The Music Assistant request failed."_s));
}

// The token is readable only through rawValue. The endpoint's description and QDebug output show
// it as redacted, and a token read failure whose message is the token itself must not echo it. The
// log is checked for the token only after confirming that it logged something.
TEST_F(BackendTest, EndpointWhileConnectedAndTheTokenNeverShows)
{
    TestSupport::LogCapture log;
    EXPECT_FALSE(backend->sendspinEndpoint());
    connectNow();
    const auto endpoint = backend->sendspinEndpoint();
    ASSERT_TRUE(endpoint);
    EXPECT_EQ(endpoint->baseURL, server.baseURL());
    EXPECT_EQ(endpoint->token.rawValue(), u"SECRET-TOKEN-123"_s);
    EXPECT_EQ(endpoint->description(), u"MusicAssistantSendspinEndpoint(token: redacted)"_s);
    QString printed;
    // QDebug inserts a space between the two operands, and trimmed drops the trailing one.
    QDebug(&printed) << *endpoint << *backend;
    EXPECT_EQ(printed.trimmed(), u"MusicAssistantSendspinEndpoint(token: redacted) MusicAssistantBackend"_s);

    FakeMusicAssistantServer other;
    configuration = configurationOf(other, u"Other"_s, u"abc"_s, QUuid::createUuid());
    // The exception text is the token itself, so a failure that reused that text would show the
    // secret.
    tokenFailure = std::make_exception_ptr(std::runtime_error("SECRET-TOKEN-123"));
    const auto failure = backendFailure(backend->connect({}));
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->description().contains(u"SECRET"_s));
    TestSupport::runTask(backend->disconnect({}));
    EXPECT_FALSE(backend->sendspinEndpoint());
    // Confirms that logging happened at all, so the empty search below means something.
    EXPECT_TRUE(log.contains(u"connected"_s));
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(u"SECRET-TOKEN-123"_s)) << line.toStdString();
}

// The Sendspin socket sends the token before it can tell which server answers: the endpoint
// exists only while the client is connected to the server the configuration verified.
TEST_F(BackendTest, TheEndpointOnlyWhileConnectedToTheVerifiedServer)
{
    // While reconnecting, the client is still held but the endpoint is withdrawn, and it comes
    // back only once the link is connected again.
    ChannelRecorder<State> states(backend->connectionStates());
    connectNow();
    ASSERT_TRUE(backend->sendspinEndpoint());

    server.abort();
    ASSERT_TRUE(spinUntil([&] { return states.values().contains(State::reconnecting(1)); }));
    EXPECT_TRUE(backend->isConnected());
    EXPECT_FALSE(backend->sendspinEndpoint());

    clock.advance(1300ms);
    TestSupport::runPending();
    ASSERT_TRUE(spinUntil([&] { return states.values().constLast() == State::connected(); }));
    ASSERT_TRUE(backend->sendspinEndpoint());
    EXPECT_EQ(backend->sendspinEndpoint()->baseURL, server.baseURL());

    // Another server now answers at the address: the client refuses it, and no endpoint comes.
    server.greeting = FakeMusicAssistantServer::serverInfoFrame(u"xyz"_s);
    server.abort();
    ASSERT_TRUE(spinUntil([&] { return states.values().constLast() == State::reconnecting(1); }));
    clock.advance(1300ms);
    TestSupport::runPending();
    // The mismatched greeting leaves the client failed, and the endpoint stays absent.
    ASSERT_TRUE(spinUntil([&] { return states.values().constLast().kind == State::Kind::failed; }));
    EXPECT_FALSE(backend->sendspinEndpoint());

    // A configuration without a verified server id (address mode accepts one) gives none either.
    auto addressBackend = MusicAssistantBackend::createForAddress(
        [&]() -> QCoro::Task<std::optional<MusicAssistantKit::MusicAssistantServerAddress>> {
            co_return MusicAssistantKit::MusicAssistantServerAddress{server.baseURL(), std::nullopt};
        },
        [](const MusicAssistantKit::MusicAssistantServerAddress&)
            -> QCoro::Task<std::optional<MusicAssistantKit::MusicAssistantToken>> {
            co_return MusicAssistantKit::MusicAssistantToken(u"T"_s);
        },
        factory, http, clock);
    // This connect succeeds although the address has no verified id, which is why the endpoint
    // must stay absent.
    TestSupport::runTask(addressBackend->connect({}));
    EXPECT_TRUE(addressBackend->isConnected());
    EXPECT_FALSE(addressBackend->sendspinEndpoint());
    addressBackend.reset();
}

// Dropping the backend closes the socket with 1000. Advancing 60 s afterwards must bring no new
// frame and no reconnect, so nothing scheduled outlives the backend.
TEST_F(BackendTest, DestructionClosesTheSocketAndStopsEverything)
{
    ChannelRecorder<State> states(backend->connectionStates());
    connectNow();
    ASSERT_TRUE(spinUntil([&] { return states.values().contains(State::connected()); }));
    backend.reset();
    settle();
    EXPECT_TRUE(spinUntil([&] { return server.closeCodes == QList<int>{1000}; }));
    // Snapshot of frames received so far; any keep-alive or retry after destruction would raise
    // it.
    const qsizetype received = server.received.size();
    advanceServing(60s);
    EXPECT_EQ(server.received.size(), received);
    EXPECT_EQ(server.connections, 1);
}

namespace {

// What the backend's sleep asker says, and how often it was asked.
struct SleepAnswers {
    // The value handed back to the backend on each ask, read at the moment it asks.
    std::optional<bool> answer;
    // Counts the asks, so a test can wait for a given keep-alive to have asked.
    int asked = 0;
};

// Counts the call, then returns the current answer. The shared struct lets the test change the
// answer between asks.
QCoro::Task<std::optional<bool>> answerSleepPending(std::shared_ptr<SleepAnswers> answers)
{
    ++answers->asked;
    const std::optional<bool> answer = answers->answer;
    co_return answer;
}

// The closure captures the shared pointer, so the backend's asker and the test see the same
// answers.
MusicAssistantKit::MusicAssistantClient::SleepPending sleepPendingFrom(std::shared_ptr<SleepAnswers> answers)
{
    return [answers] { return answerSleepPending(answers); };
}

class BackendSleepTest;

// A sequence of sleeps, suspends and connects after which the Sendspin endpoint is refused, and
// the proof that gives it again.
struct SleepSequence {
    const char* name;
    std::function<void(BackendSleepTest&, const std::shared_ptr<SleepAnswers>&)> refuse;
    std::function<void(BackendSleepTest&, const std::shared_ptr<SleepAnswers>&)> prove;
};

// Lets gtest print a parameter by its name instead of its raw bytes.
void PrintTo(const SleepSequence& sequence, std::ostream* out)
{
    *out << sequence.name;
}

class BackendSleepTest : public BackendTest, public testing::WithParamInterface<SleepSequence> {
public:
    // Second server for the sequence that replaces the client.
    FakeMusicAssistantServer other;
};

} // namespace

// The token goes out only over a link its server has answered on since the machine last slept,
// whatever the machine said or did not say of its sleep, and whichever client heard it.
TEST_P(BackendSleepTest, NoEndpointUntilTheProofTheSleepAsksFor)
{
    // Shared by the refuse and prove steps of one sequence.
    auto answers = std::make_shared<SleepAnswers>();
    GetParam().refuse(*this, answers);
    EXPECT_TRUE(backend->isConnected());
    EXPECT_FALSE(backend->sendspinEndpoint());
    GetParam().prove(*this, answers);
    // The proof arrives asynchronously after prove, so the test polls for the endpoint.
    EXPECT_TRUE(spinUntil([&] { return backend->sendspinEndpoint().has_value(); }));
}

// Each instantiated test is named after its sequence.
INSTANTIATE_TEST_SUITE_P(
    Sequences, BackendSleepTest,
    testing::Values(
        // No signal at all: the suspend alone undoes the proof, and the keep-alive sent after it
        // proves the link again.
        SleepSequence{"SuspendedWithNoSignal",
                      [](BackendSleepTest& t, const std::shared_ptr<SleepAnswers>&) {
                          t.connectNow();
                          ASSERT_TRUE(t.backend->sendspinEndpoint());
                          // Suspending 8 h on the fake clock counts as a sleep even though nothing
                          // announced it.
                          t.clock.suspend(8h);
                      },
                      [](BackendSleepTest& t, const std::shared_ptr<SleepAnswers>&) { t.clock.advance(25s); }},
        // The sleep comes while the new client waits for the server's auth answer; a keep-alive
        // answered before a "no" proves its link.
        SleepSequence{"AnnouncedWhileTheClientAuthenticates",
                      [](BackendSleepTest& t, const std::shared_ptr<SleepAnswers>& answers) {
                          t.server.holdAuth = true;
                          Started<void> connecting(t.backend->connect({}));
                          ASSERT_TRUE(spinUntil([&] { return t.server.heldAuthCount() == 1; }));
                          // Set before linkMayBeStale, so that the first ask answers no.
                          answers->answer = false;
                          t.backend->linkMayBeStale(sleepPendingFrom(answers));
                          t.server.releaseAuth();
                          ASSERT_TRUE(connecting.waitDone());
                          ASSERT_FALSE(connecting.failure());
                      },
                      [](BackendSleepTest& t, const std::shared_ptr<SleepAnswers>&) { t.clock.advance(25s); }},
        // The sleep comes before there is any client; the wake's proof ends it.
        SleepSequence{"AnnouncedBeforeTheFirstConnect",
                      [](BackendSleepTest& t, const std::shared_ptr<SleepAnswers>&) {
                          // Called with no asker and before any client exists.
                          t.backend->linkMayBeStale();
                          t.connectNow();
                      },
                      [](BackendSleepTest& t, const std::shared_ptr<SleepAnswers>&) {
                          // proveLink reports true once the new link is proven.
                          EXPECT_TRUE(TestSupport::runTask(t.backend->proveLink()));
                      }},
        // The sleep comes on a proven client, then a connect to another server replaces it;
        // nobody can tell whether the sleep is still to come, so a minute awake calls it off and
        // the keep-alive after that proves the new link.
        SleepSequence{"AnnouncedThenTheClientReplaced",
                      [](BackendSleepTest& t, const std::shared_ptr<SleepAnswers>& answers) {
                          t.connectNow();
                          ASSERT_TRUE(t.backend->sendspinEndpoint());
                          t.backend->linkMayBeStale(sleepPendingFrom(answers));
                          t.configuration = BackendTest::configurationOf(t.other, u"Other"_s, u"abc"_s, QUuid::createUuid());
                          t.connectNow();
                          // Replacing the client does not carry over proof, even though the old
                          // link had been proven.
                          ASSERT_EQ(t.backend->sendspinEndpoint().has_value(), false);
                      },
                      [](BackendSleepTest& t, const std::shared_ptr<SleepAnswers>& answers) {
                          // Two keep-alives within the minute are answered, and asked about.
                          for (int ping = 1; ping <= 2; ++ping) {
                              t.clock.advance(25s);
                              ASSERT_TRUE(spinUntil([&] { return answers->asked == ping; }));
                              EXPECT_FALSE(t.backend->sendspinEndpoint()) << ping;
                          }
                          // A third 25 s makes 75 s awake, past the minute, so the sleep is called
                          // off and this keep-alive proves the link.
                          t.clock.advance(25s);
                      }}),
    [](const testing::TestParamInfo<SleepSequence>& info) { return std::string(info.param.name); });
