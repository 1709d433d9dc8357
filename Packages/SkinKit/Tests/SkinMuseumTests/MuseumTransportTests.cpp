// The real transport and the client over real sockets: the local responder on 127.0.0.1 plays the
// museum. Idle timeouts run on the manual clock, so nothing waits for time to pass.
#include "MuseumFixtures.h"
#include "MuseumPrinting.h"

#include "NetworkTestSupport/EventLoop.h"
#include "NetworkTestSupport/FakeHTTPResponder.h"
#include "SkinMuseum/MuseumClient.h"
#include "SkinMuseum/MuseumError.h"
#include "SkinMuseum/MuseumQuery.h"
#include "SkinMuseum/MuseumResultCache.h"
#include "SkinMuseum/MuseumTransportError.h"
#include "SkinMuseum/URLSessionMuseumTransport.h"
#include "Support/CancellationSource.h"
#include "Support/ManualClock.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QJsonDocument>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace SkinMuseum;
using namespace std::chrono_literals;
using NetworkTestSupport::FakeHTTPResponder;
using NetworkTestSupport::Started;

namespace {

// Every test gets a fresh clock, transport and responder. The clock is declared before the
// transport because members are built in declaration order and the transport takes it at
// construction. Idle and deadline timers then move only when a test calls advance.
class MuseumTransportFixture : public ::testing::Test {
protected:
    // Only the path is replaced, so the scheme, host and port remain those of the local responder.
    QUrl at(const QString& path) const
    {
        QUrl url = responder.baseURL();
        url.setPath(path);
        return url;
    }

    // Only the address and the body cap are set. Every other field keeps MuseumRequest's defaults.
    MuseumRequest get(const QString& path, qint64 maxBodyBytes = 1000) const
    {
        MuseumRequest request;
        request.url = at(path);
        request.maxBodyBytes = maxBodyBytes;
        return request;
    }

    // Returns nullopt both when there is no failure and when failureAs finds no
    // MuseumTransportError in it. Tests can therefore compare the result directly with an expected
    // kind.
    std::optional<MuseumTransportError::Kind> transportFailure(const Started<MuseumResponse>& started) const
    {
        const auto error = NetworkTestSupport::failureAs<MuseumTransportError>(started.failure());
        return error ? std::optional(error->kind()) : std::nullopt;
    }

    // Lets the loop settle once the responder has the request, so no late event restarts the
    // idle timer after the test has moved the clock.
    void awaitRequests(qsizetype count)
    {
        ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return responder.requests.size() >= count; }));
        NetworkTestSupport::spinFor(50);
    }

    Support::ManualClock clock;
    URLSessionMuseumTransport transport{clock, clock};
    // The responder serves the replies queued per path and records each request it receives, in
    // order. Tests inspect those records.
    FakeHTTPResponder responder;
};

using MuseumTransportCases = MuseumTransportFixture;
using MuseumClientOverSockets = MuseumTransportFixture;

} // namespace

// The responder receives a second request, to /b, so the redirect was followed. The response
// reports the final address, not /a. The header is looked up by its lower-case name.
TEST_F(MuseumTransportCases, AnswersStatusHeadersBodyAndFinalURL)
{
    responder.enqueue("/a", FakeHTTPResponder::redirect("/b"));
    responder.enqueue("/b", FakeHTTPResponder::json("{\"ok\":1}"));
    Started<MuseumResponse> started(transport.send(get(QStringLiteral("/a"))));
    ASSERT_TRUE(started.waitDone());
    const MuseumResponse response = started.value();
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, QByteArray("{\"ok\":1}"));
    EXPECT_EQ(response.header("content-type"), std::optional<QByteArray>("application/json"));
    EXPECT_EQ(response.url.path(), QStringLiteral("/b"));
    ASSERT_EQ(responder.requests.size(), 2);
    EXPECT_EQ(responder.requests[1].path, QByteArray("/b"));
}

// The plain-http responder redirects to another host over plain http and is refused as insecure. A
// count of one request shows no further request was made.
TEST_F(MuseumTransportCases, RefusesUnsafeRedirectsWithoutContactingTheOtherHost)
{
    responder.enqueue("/a", FakeHTTPResponder::redirect("http://museum.example.com/x"));
    Started<MuseumResponse> started(transport.send(get(QStringLiteral("/a"))));
    ASSERT_TRUE(started.waitDone());
    EXPECT_EQ(transportFailure(started), MuseumTransportError::Kind::insecure);
    EXPECT_EQ(responder.requests.size(), 1);

    // A file URL reached by redirect is also refused as insecure. Given directly to send it fails
    // as unsupportedURL instead, as the test further down shows.
    responder.enqueue("/f", FakeHTTPResponder::redirect("file:///etc/passwd"));
    Started<MuseumResponse> file(transport.send(get(QStringLiteral("/f"))));
    ASSERT_TRUE(file.waitDone());
    EXPECT_EQ(transportFailure(file), MuseumTransportError::Kind::insecure);
}

// The first chain makes 10 redirects, /hop0 to /hop10, over 11 requests, and succeeds. The second
// chain adds /hop10 to /hop11 as an eleventh redirect, which is refused.
TEST_F(MuseumTransportCases, TenHopsAreFollowedAndTheEleventhIsRefused)
{
    for (int i = 0; i < 10; ++i)
        responder.enqueue(QByteArray("/hop") + QByteArray::number(i), FakeHTTPResponder::redirect(QByteArray("/hop") + QByteArray::number(i + 1)));
    responder.enqueue("/hop10", FakeHTTPResponder::json("{}"));
    Started<MuseumResponse> ten(transport.send(get(QStringLiteral("/hop0"))));
    ASSERT_TRUE(ten.waitDone());
    // The kind is streamed as an int into the failure message, and -1 means the failure was not a
    // transport error.
    ASSERT_FALSE(ten.failure()) << (transportFailure(ten) ? int(*transportFailure(ten)) : -1);
    EXPECT_EQ(ten.value().status, 200);

    for (int i = 0; i < 11; ++i)
        responder.enqueue(QByteArray("/hop") + QByteArray::number(i), FakeHTTPResponder::redirect(QByteArray("/hop") + QByteArray::number(i + 1)));
    responder.enqueue("/hop11", FakeHTTPResponder::json("{}"));
    Started<MuseumResponse> eleven(transport.send(get(QStringLiteral("/hop0"))));
    ASSERT_TRUE(eleven.waitDone());
    EXPECT_EQ(transportFailure(eleven), MuseumTransportError::Kind::tooManyRedirects);
    // The last path seen is /hop10, so the refusal happens before /hop11 is ever requested.
    EXPECT_EQ(responder.requests.back().path, QByteArray("/hop10"));
}

// redirectRefusal takes the current address, the redirect target and the hop number. It returns
// nullopt when the hop may be followed, otherwise the refusal kind. Leaving https for plain http
// is refused. From a plain-http loopback origin, only an https target is allowed.
TEST(MuseumTransportRedirectRule, HopTable)
{
    const QUrl https(QStringLiteral("https://museum.example.com/a"));
    const QUrl local(QStringLiteral("http://127.0.0.1:9/a"));
    EXPECT_EQ(URLSessionMuseumTransport::redirectRefusal(https, QUrl(QStringLiteral("https://cdn.example.com/b")), 1), std::nullopt);
    EXPECT_EQ(URLSessionMuseumTransport::redirectRefusal(https, QUrl(QStringLiteral("http://127.0.0.1/b")), 1),
              MuseumTransportError::Kind::insecure); // https to http, even to a private address
    EXPECT_EQ(URLSessionMuseumTransport::redirectRefusal(local, QUrl(QStringLiteral("http://museum.example.com/b")), 1),
              MuseumTransportError::Kind::insecure);
    EXPECT_EQ(URLSessionMuseumTransport::redirectRefusal(local, QUrl(QStringLiteral("ftp://127.0.0.1/b")), 1),
              MuseumTransportError::Kind::insecure);
    // Hop 10 is still allowed and hop 11 is refused, which matches the ten-hop socket test.
    EXPECT_EQ(URLSessionMuseumTransport::redirectRefusal(local, QUrl(QStringLiteral("https://museum.example.com/b")), 10),
              std::nullopt);
    EXPECT_EQ(URLSessionMuseumTransport::redirectRefusal(local, QUrl(QStringLiteral("https://museum.example.com/b")), 11),
              MuseumTransportError::Kind::tooManyRedirects);
}

TEST(MuseumTransportRedirectRule, APublicHostCannotSendUsToAPrivateAddressOrALocalName)
{
    const QUrl publicHost(QStringLiteral("https://museum.example.com/a"));
    const QUrl privateHost(QStringLiteral("https://192.168.1.2/a"));
    const QUrl localName(QStringLiteral("https://nas.local/a"));
    const char* privateTargets[] = {
        "https://127.0.0.1/b",   "https://127.1:8080/b",        "https://0x7f.1/b",  "https://2130706433/b",
        "https://0.0.0.0/b",     "https://localhost/b",         "https://x.localhost./b",
        "https://10.0.0.5/b",    "https://[::ffff:192.168.1.2]/b", "https://100.64.0.1/b",
        "https://169.254.169.254/latest", "https://[fe80::1]/b", "https://[::1]/b", "https://[fd00::5]/b",
        // names that only the local network answers
        "https://nas/b", "https://router./b", "https://printer.local/b", "https://NAS.Local./b",
        "https://app.localhost/b",
    };
    for (const char* target : privateTargets) {
        const QUrl to(QString::fromLatin1(target));
        EXPECT_EQ(URLSessionMuseumTransport::redirectRefusal(publicHost, to, 1),
                  MuseumTransportError::Kind::privateRedirect) << target;
        // Inside the private network a hop may stay there.
        EXPECT_EQ(URLSessionMuseumTransport::redirectRefusal(privateHost, to, 1), std::nullopt) << target;
        EXPECT_EQ(URLSessionMuseumTransport::redirectRefusal(localName, to, 1), std::nullopt) << target;
    }
    // Each of these is a public host, even though some look local by their text. The decision
    // therefore rests on how the host itself parses, not on substrings.
    for (const char* target : {"https://cdn.example.com/b", "https://8.8.8.8/b", "https://[2a00:1450:4001::64]/b",
                               "https://127.0.0.1.nip.io/b", "https://local.example.com/b",
                               "https://device.tailnet.ts.net/b"})
        EXPECT_EQ(URLSessionMuseumTransport::redirectRefusal(publicHost, QUrl(QString::fromLatin1(target)), 1),
                  std::nullopt) << target;
}

// These fail inside send, before any event loop turn. A non-http scheme, or http without a host,
// gives unsupportedURL. Plain http to a public host gives insecure.
TEST_F(MuseumTransportCases, RefusesAddressesBeforeAnyConnection)
{
    const std::pair<const char*, MuseumTransportError::Kind> cases[] = {
        {"file:///etc/passwd", MuseumTransportError::Kind::unsupportedURL},
        {"ftp://127.0.0.1/x", MuseumTransportError::Kind::unsupportedURL},
        {"http:///nohost", MuseumTransportError::Kind::unsupportedURL},
        {"http://museum.example.com/graphql", MuseumTransportError::Kind::insecure},
    };
    for (const auto& [address, kind] : cases) {
        MuseumRequest request;
        request.url = QUrl(QString::fromUtf8(address));
        request.maxBodyBytes = 10;
        Started<MuseumResponse> started(transport.send(request));
        EXPECT_TRUE(started.done()) << address; // failed before any wait
        EXPECT_EQ(transportFailure(started), kind) << address;
    }
}

// The body is capped at 10 bytes, while 100 bytes arrive and 10,000,000 are declared. The reply
// still succeeds with an empty body, which shows the body of a failure status is not read. The
// upper-case header lookup shows names match regardless of case.
TEST_F(MuseumTransportCases, AFailureStatusIsAnsweredAtItsHeadersWithoutReadingTheBody)
{
    FakeHTTPResponder::Response notFound;
    notFound.status = 404;
    notFound.headers.append(std::pair<QByteArray, QByteArray>("Retry-After", "3"));
    notFound.body = QByteArray(100, 'x');
    notFound.declaredLength = 10'000'000; // the rest never comes
    responder.enqueue("/missing", notFound);
    Started<MuseumResponse> started(transport.send(get(QStringLiteral("/missing"), 10)));
    ASSERT_TRUE(started.waitDone());
    EXPECT_EQ(started.value().status, 404);
    EXPECT_TRUE(started.value().body.isEmpty());
    EXPECT_EQ(started.value().header("RETRY-AFTER"), std::optional<QByteArray>("3"));
}

// The cap is inclusive: 1000 bytes pass and 1001 fail.
TEST_F(MuseumTransportCases, BodyCapPassesExactlyTheCapAndRefusesOneMore)
{
    responder.enqueue("/exact", FakeHTTPResponder::json(QByteArray(1000, 'a')));
    Started<MuseumResponse> exact(transport.send(get(QStringLiteral("/exact"), 1000)));
    ASSERT_TRUE(exact.waitDone());
    EXPECT_EQ(exact.value().body.size(), 1000);

    responder.enqueue("/over", FakeHTTPResponder::json(QByteArray(1001, 'a')));
    Started<MuseumResponse> over(transport.send(get(QStringLiteral("/over"), 1000)));
    ASSERT_TRUE(over.waitDone());
    EXPECT_EQ(transportFailure(over), MuseumTransportError::Kind::bodyTooLarge);

    // Only 600 + 401 = 1001 bytes are sent before the third chunk is held. The failure still
    // arrives, so the cap is checked as bytes stream in, not once the body is complete.
    FakeHTTPResponder::Response chunked;
    chunked.chunks = {QByteArray(600, 'a'), QByteArray(401, 'b'), QByteArray(5000, 'c')};
    chunked.chunksSent = 2; // held after cap + 1 bytes
    responder.enqueue("/chunked", chunked);
    Started<MuseumResponse> streamed(transport.send(get(QStringLiteral("/chunked"), 1000)));
    ASSERT_TRUE(streamed.waitDone());
    EXPECT_EQ(transportFailure(streamed), MuseumTransportError::Kind::bodyTooLarge);
}

// The first request gets no reply at all. At 14,999 ms it is still open, and at 15,000 ms it fails
// as timedOut.
TEST_F(MuseumTransportCases, IdleTimeoutFiresAtFifteenSecondsOfSilenceAndRestartsWhenBytesMove)
{
    FakeHTTPResponder::Response silent;
    silent.stall = true;
    responder.enqueue("/silent", silent);
    MuseumRequest request = get(QStringLiteral("/silent"));
    request.idleTimeout = 15s;
    Started<MuseumResponse> stalled(transport.send(request));
    awaitRequests(1);
    clock.advance(14999ms);
    // This spin gives the loop a chance to act on the advance. The not-done check then proves the
    // timer has not fired, rather than that its event has not run yet.
    NetworkTestSupport::spinFor(20);
    EXPECT_FALSE(stalled.done());
    clock.advance(1ms);
    ASSERT_TRUE(stalled.waitDone());
    EXPECT_EQ(transportFailure(stalled), MuseumTransportError::Kind::timedOut);

    // The second request gets one chunk only after 10 s. The idle timer restarts there and fires
    // 15 s after that chunk, not 15 s after the start. The second chunk is never sent.
    FakeHTTPResponder::Response slow;
    slow.hold = true;
    slow.chunks = {QByteArray("ab"), QByteArray("cd")};
    slow.chunksSent = 1;
    responder.enqueue("/slow", slow);
    MuseumRequest slowRequest = get(QStringLiteral("/slow"));
    slowRequest.idleTimeout = 15s;
    Started<MuseumResponse> moving(transport.send(slowRequest));
    awaitRequests(2);
    clock.advance(10s);
    // The return value of 1 means exactly one held response was released.
    ASSERT_EQ(responder.releaseHeld(), 1);
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return responder.stalledResponseFlushed(); }));
    NetworkTestSupport::spinFor(50);
    clock.advance(14999ms); // 25 s after the start, but less than 15 s after the first chunk
    NetworkTestSupport::spinFor(20);
    EXPECT_FALSE(moving.done());
    clock.advance(1ms);
    ASSERT_TRUE(moving.waitDone());
    EXPECT_EQ(transportFailure(moving), MuseumTransportError::Kind::timedOut);
}

// Bytes move at 10 s and the idle timeout is 10 min. The transfer still ends exactly at 5 min from
// the start: open at 5 min minus 1 ms, timedOut at 5 min.
TEST_F(MuseumTransportCases, TheDeadlineEndsATransferThatKeepsMoving)
{
    FakeHTTPResponder::Response slow;
    slow.hold = true;
    slow.chunks = {QByteArray("ab"), QByteArray("cd")};
    slow.chunksSent = 1;
    responder.enqueue("/slow", slow);
    MuseumRequest request = get(QStringLiteral("/slow"));
    request.idleTimeout = 10min; // only the deadline can end it
    request.deadline = 5min;
    Started<MuseumResponse> started(transport.send(request));
    awaitRequests(1);
    clock.advance(10s);
    ASSERT_EQ(responder.releaseHeld(), 1);
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&] { return responder.stalledResponseFlushed(); }));
    clock.advance(5min - 10s - 1ms); // bytes moved at 10 s; the deadline counts from the start
    NetworkTestSupport::spinFor(20);
    EXPECT_FALSE(started.done());
    clock.advance(1ms);
    ASSERT_TRUE(started.waitDone());
    EXPECT_EQ(transportFailure(started), MuseumTransportError::Kind::timedOut);
}

// Content-Length says 100 but only the 2-byte body is sent. With the request's default timeouts, a
// single 15 s advance ends it as timedOut, rather than the short body being accepted.
TEST_F(MuseumTransportCases, DeclaredLengthThatNeverComesTimesOut)
{
    FakeHTTPResponder::Response shortBody = FakeHTTPResponder::json("{}");
    shortBody.declaredLength = 100;
    responder.enqueue("/short", shortBody);
    Started<MuseumResponse> started(transport.send(get(QStringLiteral("/short"))));
    awaitRequests(1);
    clock.advance(15s);
    ASSERT_TRUE(started.waitDone());
    EXPECT_EQ(transportFailure(started), MuseumTransportError::Kind::timedOut);
}

// A cancelled call fails with a cancellation, not a transport error kind. The responder then sees
// its connection closed.
TEST_F(MuseumTransportCases, CancellingEndsTheCallAndClosesTheConnection)
{
    FakeHTTPResponder::Response silent;
    silent.stall = true;
    responder.enqueue("/silent", silent);
    Support::CancellationSource source;
    Started<MuseumResponse> started(transport.send(get(QStringLiteral("/silent")), source.token()));
    awaitRequests(1);
    source.cancel();
    ASSERT_TRUE(started.waitDone());
    EXPECT_TRUE(NetworkTestSupport::isCancellation(started.failure()));
    EXPECT_TRUE(NetworkTestSupport::spinUntil([&] { return responder.closedConnections >= 1; }));
}

// The client sends a POST whose JSON body is the query's request JSON, with JSON content-type and
// accept headers and the given user agent. The reply decodes to a page of 60 skins that has more
// to follow.
TEST_F(MuseumClientOverSockets, PostsTheRequestWithItsHeaders)
{
    responder.enqueue("/graphql", FakeHTTPResponder::json(MuseumFixtures::file(QStringLiteral("browse-60-count-200.json"))));
    // nullptr goes in the cache slot, so this client works without a result cache.
    MuseumClient client(transport, QStringLiteral("Tavlen/1.2 (+https://tavlen.quorbel.co/)"), at(QStringLiteral("/graphql")),
                        nullptr, clock);
    const MuseumQuery query = MuseumQuery::browse(120, 60, false);
    Started<MuseumPage> started(client.page(query));
    ASSERT_TRUE(started.waitDone());
    EXPECT_EQ(started.value().skins.size(), 60);
    EXPECT_TRUE(started.value().hasMore);
    ASSERT_EQ(responder.requests.size(), 1);
    const auto& request = responder.requests[0];
    EXPECT_EQ(request.method, QByteArray("POST"));
    EXPECT_EQ(request.path, QByteArray("/graphql"));
    EXPECT_EQ(request.headers.value("content-type"), QByteArray("application/json"));
    EXPECT_EQ(request.headers.value("accept"), QByteArray("application/json"));
    EXPECT_EQ(request.headers.value("user-agent"), QByteArray("Tavlen/1.2 (+https://tavlen.quorbel.co/)"));
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object(), query.request().toJson());
}

// The 503 carries Retry-After with spaces around the 3, and the value still counts as 3 s. No
// second request is made at 2,999 ms. At 3,000 ms the client retries and gets the 2-skin page.
TEST_F(MuseumClientOverSockets, RetriesABusyReplyAfterRetryAfter)
{
    FakeHTTPResponder::Response busy;
    busy.status = 503;
    busy.headers.append(std::pair<QByteArray, QByteArray>("Retry-After", " 3 "));
    busy.body = "busy";
    responder.enqueue("/graphql", busy);
    responder.enqueue("/graphql", FakeHTTPResponder::json(MuseumFixtures::browseReply(2, 2)));
    MuseumClient client(transport, QStringLiteral("UA"), at(QStringLiteral("/graphql")), nullptr, clock);
    Started<MuseumPage> started(client.page(MuseumQuery::browse(0, 60, true)));
    awaitRequests(1);
    clock.advance(2999ms);
    NetworkTestSupport::spinFor(20);
    EXPECT_EQ(responder.requests.size(), 1);
    clock.advance(1ms);
    ASSERT_TRUE(started.waitDone());
    EXPECT_EQ(responder.requests.size(), 2);
    EXPECT_EQ(started.value().skins.size(), 2);
}

// A non-JSON body served under a JSON content type, and a reply one byte over the client's cap,
// both come back as decoding. A refused insecure redirect comes back as offline. The empty cache
// folder shows no failed reply was written to the cache.
TEST_F(MuseumClientOverSockets, FailuresAnswerOfflineOrDecodingAndCacheNothing)
{
    TestSupport::TemporaryFolder folder;
    auto cache = std::make_shared<MuseumResultCache>(folder.path(), 100, 10, 1 << 23);

    responder.enqueue("/html", FakeHTTPResponder::json(MuseumFixtures::file(QStringLiteral("html.html"))));
    responder.enqueue("/big", FakeHTTPResponder::json(QByteArray(MuseumClient::maxReplyBytes + 1, ' ')));
    responder.enqueue("/away", FakeHTTPResponder::redirect("http://museum.example.com/x"));
    const std::pair<const char*, MuseumError> cases[] = {
        {"/html", MuseumError::decoding()},
        {"/big", MuseumError::decoding()},
        {"/away", MuseumError::offline()},
    };
    for (const auto& [path, error] : cases) {
        MuseumClient client(transport, QStringLiteral("UA"), at(QString::fromUtf8(path)), cache, clock);
        Started<MuseumPage> started(client.page(MuseumQuery::browse(0, 60, true)));
        ASSERT_TRUE(started.waitDone());
        EXPECT_EQ(NetworkTestSupport::failureAs<MuseumError>(started.failure()), std::optional(error)) << path;
    }
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

// Listening on port 0 takes a free port, and closing it leaves a port that refuses connections.
// That local failure and the plain-http public endpoint, which is refused before connecting, both
// reach the caller as offline.
TEST_F(MuseumClientOverSockets, ClosedPortOrPublicPlainEndpointIsOffline)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    const QUrl endpoints[] = {QUrl(QStringLiteral("http://127.0.0.1:%1/graphql").arg(port)),
                              QUrl(QStringLiteral("http://museum.example.com/graphql"))};
    for (const QUrl& endpoint : endpoints) {
        MuseumClient client(transport, QStringLiteral("UA"), endpoint, nullptr, clock);
        Started<MuseumPage> started(client.page(MuseumQuery::browse(0, 60, true)));
        ASSERT_TRUE(started.waitDone());
        EXPECT_EQ(NetworkTestSupport::failureAs<MuseumError>(started.failure()), std::optional(MuseumError::offline()))
            << endpoint.toString().toStdString();
    }
}

// Through the client, a silent service is still open at 14,999 ms and ends at exactly 15 s. The
// timeout reaches the caller as offline, not as a transport error.
TEST_F(MuseumClientOverSockets, StalledServiceIsOfflineAfterFifteenSeconds)
{
    FakeHTTPResponder::Response silent;
    silent.stall = true;
    responder.enqueue("/graphql", silent);
    MuseumClient client(transport, QStringLiteral("UA"), at(QStringLiteral("/graphql")), nullptr, clock);
    Started<MuseumPage> started(client.page(MuseumQuery::browse(0, 60, true)));
    awaitRequests(1);
    clock.advance(14999ms);
    NetworkTestSupport::spinFor(20);
    EXPECT_FALSE(started.done());
    clock.advance(1ms);
    ASSERT_TRUE(started.waitDone());
    EXPECT_EQ(NetworkTestSupport::failureAs<MuseumError>(started.failure()), std::optional(MuseumError::offline()));
}

// The client passes the cancellation through unchanged instead of turning it into offline. The
// connection is still closed.
TEST_F(MuseumClientOverSockets, CancellationPassesThroughAndDropsTheConnection)
{
    FakeHTTPResponder::Response silent;
    silent.stall = true;
    responder.enqueue("/graphql", silent);
    MuseumClient client(transport, QStringLiteral("UA"), at(QStringLiteral("/graphql")), nullptr, clock);
    Support::CancellationSource source;
    Started<MuseumPage> started(client.page(MuseumQuery::browse(0, 60, true), source.token()));
    awaitRequests(1);
    source.cancel();
    ASSERT_TRUE(started.waitDone());
    EXPECT_TRUE(NetworkTestSupport::isCancellation(started.failure()));
    EXPECT_TRUE(NetworkTestSupport::spinUntil([&] { return responder.closedConnections >= 1; }));
}
