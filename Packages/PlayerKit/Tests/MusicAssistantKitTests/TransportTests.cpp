/*
 * Exercises the real HTTP and WebSocket transports against local fake servers. Each HTTP test uses
 * a fixture that drives a URLSessionHTTPTransport on a ManualClock, so deadlines fire only when
 * the test advances the clock. Each request runs as a Started task that the test waits on, and the
 * responder records every request it receives. For the WebSocket transport, signal handlers append
 * frames, failures and pongs to a Recorded value, and the test spins the event loop until the
 * expected count appears.
 */
#include "NetworkTestSupport/EventLoop.h"
#include "NetworkTestSupport/FakeHTTPResponder.h"
#include "NetworkTestSupport/FakeMusicAssistantServer.h"

#include "MusicAssistantKit/Client/MusicAssistantError.h"
#include "MusicAssistantKit/MAEnvelope.h"
#include "MusicAssistantKit/Transport/MAHTTPResponse.h"
#include "MusicAssistantKit/Transport/MAWebSocketFrame.h"
#include "MusicAssistantKit/Transport/URLSessionHTTPTransport.h"
#include "MusicAssistantKit/Transport/URLSessionWebSocketTransport.h"

#include "Support/CancellationSource.h"
#include "Support/ManualClock.h"

#include "QtPrinting.h"

#include <QTcpServer>
#include <QWebSocket>

#include <gtest/gtest.h>

using namespace MusicAssistantKit;
using namespace std::chrono_literals;
using NetworkTestSupport::FakeHTTPResponder;
using NetworkTestSupport::Started;

TEST(SocketURL, DerivesTheApiSocketAddressFromTheBase)
{
    // From these cases: http and ws map to ws, https and wss map to wss whatever their case, and
    // any other scheme maps to ws. The path gains "ws", with a slash added only when the path does
    // not already end in one, so "//" becomes "//ws". The query is dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"http://10.0.0.5:8095/", "ws://10.0.0.5:8095/ws"},
        {"https://music.example.com", "wss://music.example.com/ws"},
        {"HTTPS://music.example.com:8443/ma/", "wss://music.example.com:8443/ma/ws"},
        {"ws://host:1/api/", "ws://host:1/api/ws"},
        {"wss://host/x", "wss://host/x/ws"},
        {"ftp://host:21/", "ws://host:21/ws"},
        {"http://host//", "ws://host//ws"},
        {"http://host:8095/?token=1&a=b", "ws://host:8095/ws"},
    };
    for (const auto& [base, expected] : cases) {
        const auto url = URLSessionWebSocketTransport::socketURL(QUrl(QString::fromLatin1(base)));
        ASSERT_TRUE(url) << base;
        EXPECT_EQ(url->toString(), QString::fromLatin1(expected)) << base;
    }
}

namespace {

class HTTPTransportTest : public ::testing::Test {
protected:
    // Replies are released through the event loop.
    void TearDown() override { NetworkTestSupport::spinFor(100); }

    // Starts a GET with the fixture's 1 MiB cap and returns its value. If the request fails
    // instead, task.value() is asked for anyway, so use failure() for requests expected to fail.
    MAHTTPResponse get(const QUrl& url, MAHTTPTransport::Headers headers = {}, std::chrono::nanoseconds timeout = 5s)
    {
        Started<MAHTTPResponse> task(http.get(url, std::move(headers), timeout, bodyCap));
        EXPECT_TRUE(task.waitDone());
        return task.value();
    }

    // Same request as get, but yields the failure as a MusicAssistantError; a failure of any other
    // type comes back as nullopt from failureAs.
    std::optional<MusicAssistantError> failure(const QUrl& url)
    {
        Started<MAHTTPResponse> task(http.get(url, {}, 5s, bodyCap));
        EXPECT_TRUE(task.waitDone());
        return NetworkTestSupport::failureAs<MusicAssistantError>(task.failure());
    }

    // 1024 * 1024 = 1,048,576 bytes, far above any body these tests serve unless a test passes its
    // own cap.
    static constexpr qsizetype bodyCap = 1024 * 1024;
    Support::ManualClock clock;
    URLSessionHTTPTransport http{clock};
    FakeHTTPResponder responder;
};

} // namespace

TEST_F(HTTPTransportTest, SendsAcceptAllUnlessTheCallerSetsItsOwn)
{
    responder.respond = [](const FakeHTTPResponder::Request&) { return FakeHTTPResponder::json("{}"); };
    const MAHTTPResponse response = get(responder.baseURL().resolved(QUrl("/info")));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.contentType, QStringLiteral("application/json"));
    EXPECT_EQ(response.body, "{}");
    ASSERT_EQ(responder.requests.size(), 1);
    EXPECT_EQ(responder.requests[0].path, "/info");
    EXPECT_EQ(responder.requests[0].headers.value("accept"), "*/*");

    get(responder.baseURL(), {{QStringLiteral("Accept"), QStringLiteral("application/json")}});
    ASSERT_EQ(responder.requests.size(), 2);
    EXPECT_EQ(responder.requests[1].headers.value("accept"), "application/json");
}

// Neither a 3xx nor a 4xx becomes a failure; both come back as responses carrying their status and
// body.
TEST_F(HTTPTransportTest, ReturnsRedirectsAndErrorStatusesAsResponses)
{
    responder.respond = [](const FakeHTTPResponder::Request& request) {
        FakeHTTPResponder::Response response;
        if (request.path == "/moved") {
            response.status = 302;
            response.headers.append(std::pair<QByteArray, QByteArray>("Location", "/target"));
            response.body = "moved";
        } else {
            response.status = 404;
            response.body = "missing";
        }
        return response;
    };
    const MAHTTPResponse moved = get(responder.baseURL().resolved(QUrl("/moved")));
    EXPECT_EQ(moved.status, 302);
    EXPECT_EQ(moved.body, "moved");
    // This response is built without a content type, so none is reported, unlike
    // FakeHTTPResponder::json.
    EXPECT_EQ(moved.contentType, std::nullopt);
    const MAHTTPResponse missing = get(responder.baseURL().resolved(QUrl("/other")));
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "missing");
    // Gives a followed redirect time to show up as an extra request before the requests are
    // counted.
    NetworkTestSupport::spinFor(50);
    ASSERT_EQ(responder.requests.size(), 2);
    EXPECT_EQ(responder.requests[1].path, "/other"); // the redirect target was never asked for
}

// The deadline is read from the ManualClock: at 4900 ms of the 5 s timeout the task is still open,
// and the last 100 ms ends it with the timeout code.
TEST_F(HTTPTransportTest, AStalledServerTimesOutOnTheClock)
{
    responder.respond = [](const FakeHTTPResponder::Request&) {
        FakeHTTPResponder::Response response;
        response.stall = true;
        return response;
    };
    Started<MAHTTPResponse> task(http.get(responder.baseURL(), {}, 5s, bodyCap));
    // The clock is advanced only once the request has reached the server, so the deadline is
    // running from a known point.
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return responder.requests.size() == 1; }));
    clock.advance(4900ms);
    NetworkTestSupport::spinFor(20);
    EXPECT_FALSE(task.done());
    clock.advance(100ms);
    ASSERT_TRUE(task.waitDone());
    EXPECT_EQ(NetworkTestSupport::failureAs<MusicAssistantError>(task.failure()), MusicAssistantError::transport(-1001));
}

// The file, data and plain-http named-host URLs all fail before anything is sent, as the empty
// request list shows. The local port that was opened and then closed fails at the connection
// stage, with its own code.
TEST_F(HTTPTransportTest, RefusesWhatItMustNotFetch)
{
    EXPECT_EQ(failure(QUrl("file:///etc/passwd")), MusicAssistantError::transport(-1011));
    EXPECT_EQ(failure(QUrl("data:text/plain,hello")), MusicAssistantError::transport(-1011));
    EXPECT_EQ(failure(QUrl("http://music.example.com:8095/info")), MusicAssistantError::transport(-1022));
    EXPECT_TRUE(responder.requests.isEmpty());

    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    EXPECT_EQ(failure(QUrl(QStringLiteral("http://127.0.0.1:%1/info").arg(port))), MusicAssistantError::transport(-1004));
}

TEST_F(HTTPTransportTest, ABodyOverTheCallersCapFails)
{
    // For each size, a body of exactly size bytes passes under a cap of size, and the same body
    // fails under a cap of size - 1. For example, 65,536 bytes pass with a cap of 65,536 and fail
    // with a cap of 65,535.
    for (const qsizetype size : {qsizetype(64 * 1024), qsizetype(256 * 1024)}) {
        responder.respond = [size](const FakeHTTPResponder::Request&) {
            return FakeHTTPResponder::json(QByteArray(size, 'x'));
        };
        Started<MAHTTPResponse> atCap(http.get(responder.baseURL(), {}, 5s, size));
        ASSERT_TRUE(atCap.waitDone());
        EXPECT_EQ(atCap.value().body.size(), size);
        Started<MAHTTPResponse> over(http.get(responder.baseURL(), {}, 5s, size - 1));
        ASSERT_TRUE(over.waitDone());
        EXPECT_EQ(NetworkTestSupport::failureAs<MusicAssistantError>(over.failure()), MusicAssistantError::transport(-1103));
    }
}

TEST_F(HTTPTransportTest, ACancelledRequestIsAbortedAndEndsCancelled)
{
    const QByteArray body(64 * 1024, 'x');
    struct Case {
        const char* name;
        FakeHTTPResponder::Response response;
        std::function<bool()> readyToCancel;
    };
    // A stalled reply holds the request before any response bytes are sent.
    FakeHTTPResponder::Response stalled;
    stalled.stall = true;
    FakeHTTPResponder::Response halfBody = FakeHTTPResponder::json(body);
    // Sends half of the 64 KiB body and then stalls, so cancellation lands mid-body.
    halfBody.bodyBytesSent = body.size() / 2;
    const Case cases[] = {
        {"before the reply", stalled, [&] { return responder.requests.size() == 1; }},
        {"mid-body", halfBody, [&] { return responder.stalledResponseFlushed(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler captures c by reference and serves that case's scripted response.
        responder.respond = [&](const FakeHTTPResponder::Request&) { return c.response; };
        responder.requests.clear();
        // The close count grows across cases, so each case compares against its own starting
        // value.
        const int closedBefore = responder.closedConnections;
        Support::CancellationSource cancel;
        Started<MAHTTPResponse> task(http.get(responder.baseURL(), {}, 5s, bodyCap, cancel.token()));
        ASSERT_TRUE(NetworkTestSupport::spinUntil(c.readyToCancel));
        EXPECT_FALSE(task.done());
        cancel.cancel();
        ASSERT_TRUE(task.waitDone());
        EXPECT_TRUE(NetworkTestSupport::isCancellation(task.failure()));
        // The connection is dropped, not left to finish.
        EXPECT_TRUE(NetworkTestSupport::spinUntil([&] { return responder.closedConnections == closedBefore + 1; }));
        // Advancing past the 5 s deadline after the cancel checks that the leftover timer does not
        // disturb the transport; the request below would show any damage.
        clock.advance(5s); // the abandoned deadline finds nothing to do
    }

    // The transport is whole afterwards.
    responder.respond = [](const FakeHTTPResponder::Request&) { return FakeHTTPResponder::json("{}"); };
    EXPECT_EQ(get(responder.baseURL()).body, "{}");
}

// The token is cancelled before get is called, so the task ends cancelled and the responder never
// sees a request.
TEST_F(HTTPTransportTest, AnAlreadyCancelledTokenSendsNothing)
{
    responder.respond = [](const FakeHTTPResponder::Request&) { return FakeHTTPResponder::json("{}"); };
    Support::CancellationSource cancel;
    cancel.cancel();
    Started<MAHTTPResponse> task(http.get(responder.baseURL(), {}, 5s, bodyCap, cancel.token()));
    ASSERT_TRUE(task.waitDone());
    EXPECT_TRUE(NetworkTestSupport::isCancellation(task.failure()));
    NetworkTestSupport::spinFor(30);
    EXPECT_TRUE(responder.requests.isEmpty());
}

namespace {

// Accumulates what a WebSocket transport emits, in arrival order, for the spinUntil checks.
struct Recorded {
    QList<MAWebSocketFrame> frames;
    QList<MusicAssistantError> failures;
    int pongs = 0;
};

// The lambdas capture into by reference and have no context object, so into must outlive every
// emission from transport.
void record(MAWebSocketTransport& transport, Recorded& into)
{
    QObject::connect(&transport, &MAWebSocketTransport::frameReceived,
                     [&into](const MAWebSocketFrame& frame) { into.frames.append(frame); });
    QObject::connect(&transport, &MAWebSocketTransport::failed,
                     [&into](const MusicAssistantError& error) { into.failures.append(error); });
    QObject::connect(&transport, &MAWebSocketTransport::pongReceived, [&into] { ++into.pongs; });
}

} // namespace

// In order: the server greeting arrives as the first text frame, a sent text reaches the server, a
// ping yields a pong, an empty text message still counts as a frame, and a close from the peer
// arrives as a closed frame carrying the peer's code, not as a failure.
TEST(WebSocketTransport, DeliversTextBinaryPongsAndThePeersClose)
{
    NetworkTestSupport::FakeMusicAssistantServer server;
    server.greeting = QStringLiteral("hello");
    URLSessionWebSocketTransport transport(server.baseURL());
    Recorded got;
    record(transport, got);
    transport.connect();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return got.frames.size() == 1; }));
    EXPECT_EQ(got.frames[0], MAWebSocketFrame::makeText(QStringLiteral("hello")));

    transport.send(QStringLiteral("up"));
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return server.received.size() == 1; }));
    EXPECT_EQ(server.received[0], QStringLiteral("up"));

    transport.ping();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return got.pongs == 1; }));

    // Binary messages are read as UTF-8, bad sequences replaced.
    ASSERT_TRUE(server.hasLiveSocket());
    QWebSocket* peer = nullptr;
    server.onRequest = nullptr;
    (void)peer;
    server.send(QString()); // an empty text message
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return got.frames.size() == 2; }));

    server.closeCurrent(1001);
    // Waits for either outcome, so a close reported as a failure fails the checks below instead of
    // timing out.
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return got.frames.size() == 3 || !got.failures.isEmpty(); }));
    EXPECT_TRUE(got.failures.isEmpty());
    ASSERT_EQ(got.frames.size(), 3);
    EXPECT_EQ(got.frames[2], MAWebSocketFrame::makeClosed(1001));
}

TEST(WebSocketTransport, ReadsBinaryMessagesAsLossyUTF8)
{
    // A bare QWebSocketServer is used so that the messages it sends are binary, which the fake
    // server is not used for here.
    QWebSocketServer server(QStringLiteral("binary"), QWebSocketServer::NonSecureMode);
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QWebSocketServer::newConnection, [&server] {
        QWebSocket* socket = server.nextPendingConnection();
        // The socket is parented to the server, so it lives as long as the server.
        socket->setParent(&server);
        socket->sendBinaryMessage(QByteArray(R"({"a":"é"})"));
        // 0xFF is never valid in UTF-8; the test expects it replaced by U+FFFD, with the bytes on
        // either side kept.
        socket->sendBinaryMessage(QByteArray("a\xff" "b"));
    });
    URLSessionWebSocketTransport transport(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())));
    Recorded got;
    record(transport, got);
    transport.connect();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return got.frames.size() == 2; }));
    EXPECT_EQ(got.frames[0].text, QString::fromUtf8(R"({"a":"é"})"));
    EXPECT_EQ(got.frames[1].text, QStringLiteral("a\uFFFDb"));
}

// An HTTP server that refuses the upgrade gives handshakeFailed, after a request to "/ws" as the
// path derivation requires. A port with nothing listening gives a transport error instead.
TEST(WebSocketTransport, ARefusedUpgradeIsAFailedHandshakeAndARefusedPortIsNot)
{
    FakeHTTPResponder responder; // answers every request with 404
    URLSessionWebSocketTransport refused(responder.baseURL());
    Recorded got;
    record(refused, got);
    refused.connect();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return !got.failures.isEmpty(); }));
    EXPECT_EQ(got.failures[0], MusicAssistantError::handshakeFailed());
    EXPECT_EQ(responder.requests.value(0).path, "/ws");

    // Binding to port 0 and then closing yields a local port that is known to have nothing
    // listening.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    const quint16 port = closed.serverPort();
    closed.close();
    URLSessionWebSocketTransport nothing(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    Recorded none;
    record(nothing, none);
    nothing.connect();
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return !none.failures.isEmpty(); }));
    EXPECT_EQ(none.failures[0], MusicAssistantError::transport(-1004));
}

// connect throws synchronously instead of emitting failed. Without a host, connect and send both
// throw, while close returns a task that is already done.
TEST(WebSocketTransport, UnusableAddressesThrowBeforeAnyConnection)
{
    URLSessionWebSocketTransport publicPlain(QUrl(QStringLiteral("http://music.example.com:8095")));
    try {
        publicPlain.connect();
        FAIL() << "connected";
    } catch (const MusicAssistantError& error) {
        EXPECT_EQ(error, MusicAssistantError::transport(-1022));
    }
    URLSessionWebSocketTransport noHost(QUrl(QStringLiteral("relative/path")));
    EXPECT_THROW(noHost.connect(), MusicAssistantError);
    EXPECT_THROW(noHost.send(QStringLiteral("x")), MusicAssistantError);
    Started<void> closing(noHost.close(1000));
    EXPECT_TRUE(closing.done());
}
