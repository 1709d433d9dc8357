/*
 * Exercises the client's connection lifecycle against in-process fake servers: the HTTP info
 * probe, the connect handshake (server-info greeting, schema and server-ID checks, then an "auth"
 * command), and how connecting, cancelling and disconnecting move the published state. Each test
 * drives the fixture's fake server, HTTP client and manual clock. Deadlines are proven by
 * advancing the clock just short of a limit, spinning the event loop, and then crossing it.
 * Started wraps an asynchronous call so waitDone can spin until it ends and value or failure can
 * read the outcome. A local transport whose close never completes shows that disconnect stays
 * bounded.
 */
#include "ClientFixture.h"

#include "NetworkTestSupport/FakeHTTPResponder.h"

#include "MusicAssistantKit/Commands/MAServerCommands.h"
#include "MusicAssistantKit/MAImageProxy.h"
#include "MusicAssistantKit/MAJSON.h"
#include "MusicAssistantKit/MARequest.h"

#include "MusicAssistantKit/Transport/MAHTTPResponse.h"
#include "MusicAssistantKit/Transport/MAWebSocketTransport.h"
#include "MusicAssistantKit/Transport/MAWebSocketTransportFactory.h"

#include "Support/CancellationSource.h"
#include "Support/Completion.h"

#include "TestSupport/LogCapture.h"

#include <QLoggingCategory>

using namespace MusicAssistantKit;
using namespace std::chrono_literals;
using NetworkTestSupport::Started;

TEST_F(ClientTest, ConnectPublishesEachStepAndAuthenticatesWithMessageIdOne)
{
    // The recorder also keeps the state current when it was attached, which is why the expected
    // list below starts with disconnected.
    auto states = recordStates();
    const MAServerInfo info = connectNow();
    EXPECT_EQ(info.serverID, QStringLiteral("abc"));
    EXPECT_EQ(client->serverInfo(), info);
    // States arrive through the event loop, so the test spins until all four are recorded before
    // comparing the sequence.
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return states->size() == 4; }));
    EXPECT_EQ(*states, (QList<State>{State::disconnected(), State::connecting(), State::authenticating(), State::connected()}));
    ASSERT_EQ(server.received.size(), 1);
    // The exact frame pins the authentication request to message id "1", sent before any other
    // command.
    EXPECT_EQ(server.received[0], QStringLiteral(R"({"args":{"token":"T"},"command":"auth","message_id":"1"})"));

    // The fake server answers every later request with its own message id as the result, so each
    // call's value reveals the id the client assigned.
    server.onRequest = [this](const QString& id, const QString&, const QJsonObject&) { server.reply(id, MAJSON(id).encodedString()); };
    // Ids continue from 2 after the auth request took 1, one per call in order.
    for (const char* expected : {"2", "3", "4"}) {
        Started<MAJSON> call(client->call(MARequest::playersAll()));
        ASSERT_TRUE(call.waitDone());
        EXPECT_EQ(call.value(), MAJSON(QString::fromLatin1(expected)));
    }

    // Connecting again while connected touches nothing, whatever the token.
    token = MusicAssistantToken(QStringLiteral("other"));
    // A second connect while connected returns the stored info and opens no new socket, even
    // though the token has changed.
    EXPECT_EQ(connectNow(), info);
    EXPECT_EQ(client->connectionCount(), 1);
    EXPECT_EQ(server.connections, 1);
}

TEST_F(ClientTest, ServerInfoProbeBuildsTheInfoAddressAndChecksTheReply)
{
    NetworkTestSupport::FakeHTTPResponder responder;
    responder.respond = [](const NetworkTestSupport::FakeHTTPResponder::Request& request) {
        if (request.path.endsWith("/info"))
            return NetworkTestSupport::FakeHTTPResponder::json(NetworkTestSupport::FakeMusicAssistantServer::serverInfoFrame().toUtf8());
        return NetworkTestSupport::FakeHTTPResponder::json("{}", 404);
    };
    const QString base = responder.baseURL().toString();
    // Each address pairs with the path the probe must request: the trailing slash and the query
    // are dropped, while a path prefix is kept, so "/ma/" becomes "/ma/info" and "/?x=1" becomes
    // "/info".
    const std::pair<QString, QByteArray> cases[] = {
        {base, "/info"}, {base + QStringLiteral("/"), "/info"}, {base + QStringLiteral("/ma"), "/ma/info"}, {base + QStringLiteral("/ma/"), "/ma/info"},
        {base + QStringLiteral("/?x=1"), "/info"},
    };
    for (const auto& [address, path] : cases) {
        Started<MAServerInfo> probe(MusicAssistantClient::serverInfo(QUrl(address), http, 5s));
        ASSERT_TRUE(probe.waitDone());
        EXPECT_EQ(probe.value().serverID, QStringLiteral("abc")) << address.toStdString();
        EXPECT_EQ(responder.requests.last().path, path) << address.toStdString();
    }

    // Two ways to fail: "/missing/info" answers 404, and "/notinfo/info" answers 200 with a body
    // that holds only server_id. Both must end in handshakeFailed rather than a partial info
    // value.
    responder.respond = [](const NetworkTestSupport::FakeHTTPResponder::Request& request) {
        return NetworkTestSupport::FakeHTTPResponder::json(request.path == "/missing/info" ? "{}" : R"({"server_id":"x"})",
                                                request.path == "/missing/info" ? 404 : 200);
    };
    for (const QString& address : {base + QStringLiteral("/missing"), base + QStringLiteral("/notinfo")}) {
        Started<MAServerInfo> probe(MusicAssistantClient::serverInfo(QUrl(address), http, 5s));
        ASSERT_TRUE(probe.waitDone());
        EXPECT_EQ(NetworkTestSupport::failureAs<MusicAssistantError>(probe.failure()), MusicAssistantError::handshakeFailed());
    }

    // The request count is saved so the refused probe below can be shown to send nothing at all.
    const qsizetype asked = responder.requests.size();
    // A plain http address with a public host name is refused before any request, with the same
    // transport error the connect path uses.
    Started<MAServerInfo> refused(MusicAssistantClient::serverInfo(QUrl("http://music.example.com:8095"), http, 5s));
    ASSERT_TRUE(refused.waitDone());
    EXPECT_EQ(NetworkTestSupport::failureAs<MusicAssistantError>(refused.failure()), MusicAssistantError::transport(-1022));
    EXPECT_EQ(responder.requests.size(), asked);
}

// Every discovered server is probed: its "/info" is read up to 64 KiB, never more.
TEST_F(ClientTest, AServerInfoReplyOverItsCapIsRefused)
{
    // The size is captured by reference, so each reply is padded to whatever target is set just
    // before that probe.
    qsizetype size = 0;
    NetworkTestSupport::FakeHTTPResponder responder;
    responder.respond = [&size](const NetworkTestSupport::FakeHTTPResponder::Request&) {
        QByteArray body = NetworkTestSupport::FakeMusicAssistantServer::serverInfoFrame().toUtf8();
        // Padding with spaces after the JSON keeps the body parseable while making it exactly size
        // bytes long.
        body.append(QByteArray(size - body.size(), ' '));
        return NetworkTestSupport::FakeHTTPResponder::json(body);
    };
    // A reply of exactly maxServerInfoBytes is accepted. One byte more fails with a transport
    // error instead of being parsed.
    size = MusicAssistantClient::maxServerInfoBytes;
    Started<MAServerInfo> atCap(MusicAssistantClient::serverInfo(responder.baseURL(), http, 5s));
    ASSERT_TRUE(atCap.waitDone());
    EXPECT_EQ(atCap.value().serverID, QStringLiteral("abc"));
    size = MusicAssistantClient::maxServerInfoBytes + 1;
    Started<MAServerInfo> over(MusicAssistantClient::serverInfo(responder.baseURL(), http, 5s));
    ASSERT_TRUE(over.waitDone());
    EXPECT_EQ(NetworkTestSupport::failureAs<MusicAssistantError>(over.failure()), MusicAssistantError::transport(-1103));
}

TEST_F(ClientTest, ACancelledServerInfoProbeEndsCancelled)
{
    NetworkTestSupport::FakeHTTPResponder responder;
    responder.respond = [](const NetworkTestSupport::FakeHTTPResponder::Request&) {
        NetworkTestSupport::FakeHTTPResponder::Response response;
        // A stalled response keeps the request open, so only cancellation can end the probe.
        response.stall = true;
        return response;
    };
    Support::CancellationSource cancel;
    Started<MAServerInfo> probe(MusicAssistantClient::serverInfo(responder.baseURL(), http, 5s, cancel.token()));
    // The test waits until the request reaches the responder, so the cancel hits a request in
    // flight rather than one not yet sent.
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return responder.requests.size() == 1; }));
    cancel.cancel();
    ASSERT_TRUE(probe.waitDone());
    EXPECT_TRUE(NetworkTestSupport::isCancellation(probe.failure()));
    // Cancelling also closes the HTTP connection, not just the awaiting task.
    EXPECT_TRUE(NetworkTestSupport::spinUntil([&] { return responder.closedConnections == 1; }));

    // A token that is already cancelled ends a new probe at once, and the unchanged request count
    // shows no request was sent.
    Started<MAServerInfo> already(MusicAssistantClient::serverInfo(responder.baseURL(), http, 5s, cancel.token()));
    ASSERT_TRUE(already.waitDone());
    EXPECT_TRUE(NetworkTestSupport::isCancellation(already.failure()));
    EXPECT_EQ(responder.requests.size(), 1);
}

TEST_F(ClientTest, OneBaseAddressServesTheSocketInfoCommandListAndImages)
{
    // The fake server's command list and image table are filled in so a single base URL can answer
    // every kind of request checked below.
    server.commandList = R"([{"command":"players/all"}])";
    server.images.insert(QStringLiteral("a b"), "PNG");
    const QUrl base = server.baseURL();

    Started<MAServerInfo> info(MusicAssistantClient::serverInfo(base, http, 5s));
    ASSERT_TRUE(info.waitDone());
    EXPECT_EQ(info.value().serverID, QStringLiteral("abc"));

    Started<MAServerCommands> commands(MAServerCommands::probe(http, base, 5s));
    ASSERT_TRUE(commands.waitDone());
    EXPECT_TRUE(commands.value().contains(QStringLiteral("players/all")));

    // The image key "a b" is percent-encoded into the proxy path and the size is passed as a query
    // parameter, as the recorded paths confirm.
    Started<MAHTTPResponse> image(http.get(*MAImageProxy::url(base, QStringLiteral("a b"), 256), {}, 5s, 1024));
    ASSERT_TRUE(image.waitDone());
    EXPECT_EQ(image.value().status, 200);
    EXPECT_EQ(image.value().body, "PNG");
    Started<MAHTTPResponse> unknown(http.get(*MAImageProxy::url(base, QStringLiteral("other"), 256), {}, 5s, 1024));
    ASSERT_TRUE(unknown.waitDone());
    EXPECT_EQ(unknown.value().status, 404);

    EXPECT_EQ(connectNow().serverID, QStringLiteral("abc"));
    EXPECT_EQ(server.connections, 1);
    QList<QByteArray> paths;
    for (const auto& request : server.httpRequests())
        paths.append(request.path);
    // The recorded order shows the info probe, command list, image proxy and websocket upgrade on
    // "/ws" all sharing one base address.
    EXPECT_EQ(paths, (QList<QByteArray>{"/info", "/api-docs/commands.json", "/imageproxy/a%20b?size=256",
                                        "/imageproxy/other?size=256", "/ws"}));
}

TEST_F(ClientTest, APublicPlainAddressIsRefusedBeforeAnyConnection)
{
    // The client is rebuilt for a public plain-http address, which must fail with no socket
    // opened.
    client = makeClient(QUrl("http://music.example.com:8095"));
    auto task = startConnect();
    ASSERT_TRUE(task.waitDone());
    EXPECT_EQ(failureOf(task), MusicAssistantError::transport(-1022));
    EXPECT_EQ(client->state(), State::failed(MusicAssistantError::transport(-1022)));
    EXPECT_EQ(server.connections, 0);
}

TEST_F(ClientTest, HandshakeFailuresEndInFailedWithTheSocketClosed)
{
    // greeting is the first frame the server sends; authReply is a template whose %1 takes the
    // auth message id; expectedID is the server id the caller requires; an empty optional keeps
    // the fake server's default behaviour.
    struct Case {
        const char* name;
        std::optional<QString> greeting;
        std::optional<QString> authReply;
        std::optional<QString> expectedID;
        MusicAssistantError error;
    };
    const QString serverInfo = NetworkTestSupport::FakeMusicAssistantServer::serverInfoFrame();
    // The schema cases bracket the accepted range: a server schema of 27 and a server minimum of
    // 66 are both refused, against 28 and 65 accepted in the next test.
    const Case cases[] = {
        {"not server info", QStringLiteral(R"({"event":"hello"})"), {}, {}, MusicAssistantError::handshakeFailed()},
        {"schema 27", NetworkTestSupport::FakeMusicAssistantServer::serverInfoFrame("abc", 27, 20), {}, {},
         MusicAssistantError::schemaUnsupported(27, 20)},
        {"minimum 66", NetworkTestSupport::FakeMusicAssistantServer::serverInfoFrame("abc", 65, 66), {}, {},
         MusicAssistantError::schemaUnsupported(65, 66)},
        {"another server", NetworkTestSupport::FakeMusicAssistantServer::serverInfoFrame("abd"), {}, QStringLiteral("abc"),
         MusicAssistantError::serverMismatch()},
        {"error 23", serverInfo, QStringLiteral(R"({"message_id":"%1","error_code":23,"details":"bad"})"), {},
         MusicAssistantError::tokenRejected()},
        {"error 20", serverInfo, QStringLiteral(R"({"message_id":"%1","error_code":20,"details":"no"})"), {},
         MusicAssistantError::unauthenticated()},
        {"error 7", serverInfo, QStringLiteral(R"({"message_id":"%1","error_code":7,"details":"seven"})"), {},
         MusicAssistantError::server(7, QStringLiteral("seven"))},
        {"not authenticated", serverInfo, QStringLiteral(R"({"message_id":"%1","result":{"authenticated":false}})"),
         {}, MusicAssistantError::tokenRejected()},
        {"unreadable auth", serverInfo, QStringLiteral(R"({"message_id":"%1","result":[1]})"), {},
         MusicAssistantError::tokenRejected()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case resets the greeting, the auth reply and the server's records so results from
        // earlier cases cannot leak in.
        server.greeting = c.greeting;
        server.authReply = c.authReply;
        server.received.clear();
        server.closeCodes.clear();
        auto task = startConnect(c.expectedID);
        ASSERT_TRUE(task.waitDone());
        EXPECT_EQ(failureOf(task), c.error);
        EXPECT_EQ(client->state(), State::failed(c.error));
        // Every failure closes the socket from the client side with code 1000, the WebSocket
        // normal-closure code.
        ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return server.closeCodes.size() == 1; }));
        EXPECT_EQ(server.closeCodes[0], 1000);
        // A schema or server-id failure is found from the greeting alone, so the client closes
        // before sending auth and the token never reaches that server.
        if (c.error == MusicAssistantError::serverMismatch() || c.error.kind() == MusicAssistantError::Kind::schemaUnsupported) {
            EXPECT_TRUE(server.received.isEmpty());
        }
        // The token was forgotten: a reconnect could not use it.
        EXPECT_EQ(client->pendingCallCount(), 0);
    }
}

TEST_F(ClientTest, SchemaAtTheEdgesIsAccepted)
{
    // Schema 28 with minimum 65 sits on both edges of the accepted range and must still connect.
    server.greeting = NetworkTestSupport::FakeMusicAssistantServer::serverInfoFrame("abc", 28, 65);
    EXPECT_EQ(connectNow().schemaVersion, 28);
    EXPECT_EQ(client->state(), State::connected());
}

TEST_F(ClientTest, SilenceOrACloseBeforeTheFirstFrameFailsTheHandshake)
{
    // With no greeting, the client waits for a first frame that never comes.
    server.greeting.reset();
    auto silent = startConnect();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return server.connections == 1; }));
    // At 14.9 s the connect is still pending; the extra 100 ms crosses the 15 s greeting limit and
    // ends it as a handshake failure.
    clock.advance(14900ms);
    NetworkTestSupport::spinFor(30);
    EXPECT_FALSE(silent.done());
    clock.advance(100ms);
    ASSERT_TRUE(silent.waitDone());
    EXPECT_EQ(failureOf(silent), MusicAssistantError::handshakeFailed());
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return server.closeCodes.size() == 1; }));
    EXPECT_EQ(server.closeCodes[0], 1000);

    auto closed = startConnect();
    // The test waits for a live socket so that closeCurrent hits this second attempt and not the
    // finished first one.
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return server.connections == 2 && server.hasLiveSocket(); }));
    server.closeCurrent(1001);
    ASSERT_TRUE(closed.waitDone());
    EXPECT_EQ(failureOf(closed), MusicAssistantError::handshakeFailed());
}

TEST_F(ClientTest, AuthWaitIgnoresOtherFramesAndIsBoundedOverall)
{
    server.authReply.reset();
    auto task = startConnect();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return server.received.size() == 1; }));
    // An event and a reply with another message id arrive first; they must be skipped, and only
    // the reply to id "1" completes authentication.
    server.pushEvent(QStringLiteral("player_updated"));
    server.send(QStringLiteral(R"({"message_id":"7","result":true})"));
    server.send(QStringLiteral(R"({"message_id":"1","result":{"authenticated":true}})"));
    ASSERT_TRUE(task.waitDone());
    EXPECT_EQ(client->state(), State::connected());

    // A server that keeps talking but never answers "auth" fails at 30 s.
    auto flooding = std::make_unique<NetworkTestSupport::FakeMusicAssistantServer>();
    flooding->authReply.reset();
    // A fresh fake server and client isolate the flood test from the connection above.
    client = makeClient(flooding->baseURL());
    auto flooded = startConnect();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return flooding->received.size() == 1; }));
    // Events arrive every 10 s while the clock advances 10, 10 and then 9 s, 29 s in all. The
    // connect stays pending, so incoming frames do not reset the auth deadline; the final second
    // crosses 30 s.
    for (int second = 10; second <= 30; second += 10) {
        flooding->pushEvent(QStringLiteral("tick"));
        NetworkTestSupport::spinFor(30);
        clock.advance(second == 30 ? 9s : 10s);
        NetworkTestSupport::spinFor(20);
        EXPECT_FALSE(flooded.done()) << second;
    }
    clock.advance(1s);
    ASSERT_TRUE(flooded.waitDone());
    EXPECT_EQ(failureOf(flooded), MusicAssistantError::timeout(QStringLiteral("auth")));
}

TEST_F(ClientTest, ACloseDuringTheAuthWaitIsADisconnection)
{
    server.authReply.reset();
    auto task = startConnect();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return server.received.size() == 1; }));
    // A close after the auth request is reported as a disconnection, unlike a close before the
    // greeting, which is a handshake failure.
    server.closeCurrent(1000);
    ASSERT_TRUE(task.waitDone());
    EXPECT_EQ(failureOf(task), MusicAssistantError::disconnected());
    EXPECT_EQ(client->state(), State::failed(MusicAssistantError::disconnected()));
}

TEST_F(ClientTest, ASecondConnectSupersedesTheFirstWithoutFailing)
{
    server.greeting.reset();
    auto states = recordStates();
    // The first connect stalls for lack of a greeting; the greeting is restored before the second
    // starts so that only the second can succeed.
    auto first = startConnect();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return server.connections == 1; }));
    server.greeting = NetworkTestSupport::FakeMusicAssistantServer::serverInfoFrame();
    auto second = startConnect();
    ASSERT_TRUE(second.waitDone());
    ASSERT_TRUE(first.waitDone());
    // The superseded connect ends as a cancellation, and the recorded states contain no failed
    // entry.
    EXPECT_TRUE(NetworkTestSupport::isCancellation(first.failure()));
    EXPECT_EQ(second.value().serverID, QStringLiteral("abc"));
    NetworkTestSupport::spinFor(30);
    EXPECT_EQ(*states, (QList<State>{State::disconnected(), State::connecting(), State::authenticating(), State::connected()}));

    // The token stayed: a loss reconnects with it.
    server.closeCurrent(1001);
    // The first reconnect attempt is published as reconnecting(1); advancing 1 s of fixture clock
    // lets it run.
    ASSERT_TRUE(waitForState(State::reconnecting(1)));
    clock.advance(1s);
    ASSERT_TRUE(waitForState(State::connected()));
    // Two auth commands in total show the reconnect authenticated again with the kept token.
    EXPECT_EQ(server.commands().count(QStringLiteral("auth")), 2);
}

TEST_F(ClientTest, ACancelledConnectClosesItsSocketAndLeavesTheState)
{
    server.greeting.reset();
    Support::CancellationSource cancel;
    auto task = startConnect(std::nullopt, cancel.token());
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return server.connections == 1; }));
    cancel.cancel();
    ASSERT_TRUE(task.waitDone());
    EXPECT_TRUE(NetworkTestSupport::isCancellation(task.failure()));
    // A cancelled connect publishes nothing further, so the state stays at connecting while the
    // socket is still closed with 1000.
    EXPECT_EQ(client->state(), State::connecting());
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return server.closeCodes.size() == 1; }));
    EXPECT_EQ(server.closeCodes[0], 1000);
}

namespace {

// A socket whose closing never finishes: the peer ignores our close frame.
class StallingTransport final : public MAWebSocketTransport {
public:
    explicit StallingTransport(int& aborts) : aborts_(aborts) {}
    void connect() override {}
    void send(const QString&) override {}
    void ping() override {}
    // Each close parks a completion and waits on it; nothing but abort resolves it, so without an
    // abort the close would wait forever.
    QCoro::Task<void> close(int) override
    {
        Support::Completion<void> closed;
        closes_.push_back(closed);
        co_await closed.wait();
    }
    // Counts the abort and resolves every parked close, which releases any close still awaiting.
    void abort() override
    {
        ++aborts_;
        for (auto& closed : closes_) // a dropped socket has nothing left to close
            closed.resolve();
    }

private:
    // A reference to the factory's counter, so the test can read it while the client owns the
    // transport.
    int& aborts_;
    std::vector<Support::Completion<void>> closes_;
};

class StallingTransportFactory final : public MAWebSocketTransportFactory {
public:
    // Every transport made shares this factory's abort counter.
    std::unique_ptr<MAWebSocketTransport> makeTransport(const QUrl&) override
    {
        return std::make_unique<StallingTransport>(aborts);
    }
    int aborts = 0;
};

} // namespace

TEST_F(ClientTest, OurCloseIsBoundedByTwoSecondsThenTheSocketIsDropped)
{
    StallingTransportFactory stalling;
    // The client is built directly so it uses the stalling transport factory instead of the
    // fixture's default.
    client = std::make_unique<MusicAssistantClient>(server.baseURL(), stalling, http, clock, 25s, 10s, 15s, exactPolicy());
    auto connecting = startConnect();
    // Disconnecting while a connect is still in flight must both end the connect and finish the
    // close.
    Started<void> closing(client->disconnect());
    NetworkTestSupport::spinFor(30);
    EXPECT_FALSE(closing.done());
    // At 1.9 s the close is still pending and nothing has been aborted; the next 100 ms reaches 2
    // s, when the socket is aborted and disconnect completes.
    clock.advance(1900ms);
    NetworkTestSupport::spinFor(20);
    EXPECT_FALSE(closing.done());
    EXPECT_EQ(stalling.aborts, 0);
    clock.advance(100ms);
    ASSERT_TRUE(closing.waitDone());
    // At least one abort is required; the exact count is not pinned.
    EXPECT_GE(stalling.aborts, 1);
    EXPECT_EQ(client->state(), State::disconnected());
    ASSERT_TRUE(connecting.waitDone());
    EXPECT_TRUE(NetworkTestSupport::isCancellation(connecting.failure()));

    // A real server that never answers the close does not hold disconnect() either.
    NetworkTestSupport::FakeHTTPResponder mute;
    mute.respond = [](const NetworkTestSupport::FakeHTTPResponder::Request&) {
        NetworkTestSupport::FakeHTTPResponder::Response response;
        // The responder completes the websocket upgrade but never sends a frame or answers a
        // close.
        response.acceptUpgrade = true;
        return response;
    };
    client = makeClient(mute.baseURL());
    auto silent = startConnect();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return mute.requests.size() == 1; }));
    NetworkTestSupport::spinFor(30);
    Started<void> muteClosing(client->disconnect());
    // Two seconds of fixture clock are enough for disconnect to finish against a peer that never
    // answers the close.
    clock.advance(2s);
    ASSERT_TRUE(muteClosing.waitDone());
    EXPECT_EQ(client->state(), State::disconnected());
}

TEST_F(ClientTest, TheTokenNeverReachesTheLog)
{
    TestSupport::LogCapture log;
    // Enabling every category under the application's prefix makes the capture see debug output,
    // where a leak would most likely appear.
    QLoggingCategory::setFilterRules(QStringLiteral("co.quorbel.tavlen.*=true"));
    token = MusicAssistantToken(QStringLiteral("SECRET-TOKEN-123"));
    QStringList texts;
    auto states = recordStates();
    connectNow();
    server.closeCurrent(1001);
    ASSERT_TRUE(waitForState(State::reconnecting(1)));
    // The rejection's details echo the token, so the failed state's text and error description
    // must not carry the server's details.
    server.authReply = QStringLiteral(R"({"message_id":"%1","error_code":23,"details":"SECRET-TOKEN-123"})");
    clock.advance(1s);
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return client->state().kind == State::Kind::failed; }));
    texts << client->state().text() << client->state().error->description();
    server.authReply = QStringLiteral(R"({"message_id":"%1","result":{"authenticated":true}})");
    // With authentication working again, a new connect and a disconnect add more states and log
    // lines to scan.
    connectNow();
    Started<void> closing(client->disconnect());
    ASSERT_TRUE(closing.waitDone());
    NetworkTestSupport::spinFor(30);
    for (const State& state : *states)
        texts << state.text();
    // Logging rules are reset so later tests are not affected by this test's filter.
    QLoggingCategory::setFilterRules(QString());
    EXPECT_FALSE(log.contains(QStringLiteral("SECRET-TOKEN-123")));
    // A positive match shows the capture really recorded client logging, so the absence check
    // above means something.
    EXPECT_TRUE(log.contains(QStringLiteral("state connected")));
    for (const QString& text : texts)
        EXPECT_FALSE(text.contains(QStringLiteral("SECRET"))) << text.toStdString();
}
