// The museum client over a scripted transport: the one retry on busy replies and its wait on the
// manual clock, the failure table, and what reaches the result cache.
#include "FakeMuseumTransport.h"
#include "MuseumFixtures.h"
#include "MuseumPrinting.h"

#include "NetworkTestSupport/EventLoop.h"
#include "SkinMuseum/MuseumClient.h"
#include "SkinMuseum/MuseumError.h"
#include "SkinMuseum/MuseumResultCache.h"
#include "SkinMuseum/MuseumTransportError.h"
#include "SkinMuseum/MuseumUserAgent.h"
#include "Support/CancellationSource.h"
#include "Support/ManualClock.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace SkinMuseum;
using namespace std::chrono_literals;
using NetworkTestSupport::Started;

namespace {

// Any https address works here, since the fake transport never connects.
const QUrl clientFixtureEndpoint(QStringLiteral("https://museum.test/graphql"));

// Builds an empty-bodied reply with the given status and, when present, a Retry-After header
// holding the raw bytes.
MuseumResponse clientBusy(int status, std::optional<QByteArray> retryAfter)
{
    QList<std::pair<QByteArray, QByteArray>> headers;
    if (retryAfter)
        headers.append({"Retry-After", *retryAfter});
    return MuseumFixtures::response(status, {}, headers);
}

// Only regular files are listed, so a failed call that adds or changes nothing in the results
// folder is visible.
QStringList clientCacheFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files);
}

} // namespace

TEST(MuseumClientRetryDelay, HeaderForms)
{
    // Retry-After is read as whole seconds after trimming spaces and tabs. An optional + is
    // allowed, negatives clamp to 0 and values above 10 cap at 10. Anything else falls back to 1
    // second: empty, a date, a decimal, a unit, a lone or separated sign, or a number outside the
    // signed 64-bit range. So 9223372036854775807 caps to 10 while one more falls back to 1, and
    // -9223372036854775808 gives 0 while one less gives 1.
    const std::pair<std::optional<QByteArray>, std::chrono::seconds> cases[] = {
        {std::nullopt, 1s},
        {QByteArray(""), 1s},
        {QByteArray("   "), 1s},
        {QByteArray("30"), 10s},
        {QByteArray(" 3 "), 3s},
        {QByteArray("  7\t"), 7s},
        {QByteArray("+5"), 5s},
        {QByteArray("-5"), 0s},
        {QByteArray("0"), 0s},
        {QByteArray("10"), 10s},
        {QByteArray("Wed, 21 Oct 2026 07:28:00 GMT"), 1s},
        {QByteArray("1.5"), 1s},
        {QByteArray("10s"), 1s},
        {QByteArray("+"), 1s},
        {QByteArray("- 5"), 1s},
        {QByteArray("12345678901234567890"), 1s},
        {QByteArray("9223372036854775807"), 10s},
        {QByteArray("9223372036854775808"), 1s},
        {QByteArray("-9223372036854775808"), 0s},
        {QByteArray("-9223372036854775809"), 1s},
    };
    for (const auto& [header, expected] : cases) {
        EXPECT_EQ(MuseumClient::retryDelay(clientBusy(503, header)), expected) << header.value_or("(none)").constData();
    }
    // The header name is matched without regard to case.
    MuseumResponse lower = MuseumFixtures::response(503, {}, {{"retry-after", "4"}});
    EXPECT_EQ(MuseumClient::retryDelay(lower), 4s);
}

TEST(MuseumClientRetry, WaitsTheDelayOnTheClockThenSendsOnce)
{
    const std::pair<std::optional<QByteArray>, std::chrono::milliseconds> cases[] = {
        {std::nullopt, 1000ms},       {QByteArray("30"), 10000ms},   {QByteArray(" 3 "), 3000ms},
        {QByteArray("-5"), 0ms},      {QByteArray("Wed, 21 Oct 2026 07:28:00 GMT"), 1000ms},
        {QByteArray("1.5"), 1000ms},  {QByteArray("10s"), 1000ms},   {QByteArray("12345678901234567890"), 1000ms},
    };
    // Each case advances the manual clock to 1 ms short of the delay and checks that no second
    // request went out; the last millisecond then releases exactly one retry. A zero delay retries
    // without any clock advance.
    for (const auto& [header, delay] : cases) {
        SCOPED_TRACE(header.value_or("(none)").constData());
        FakeMuseumTransport transport;
        transport.enqueue(clientBusy(503, header));
        transport.enqueue(MuseumFixtures::response(200, MuseumFixtures::browseReply(1, 1)));
        Support::ManualClock clock;
        MuseumClient client(transport, QStringLiteral("UA"), clientFixtureEndpoint, nullptr, clock);
        Started<MuseumPage> started(client.page(MuseumQuery::browse(0, 60, true)));
        if (delay > 0ms) {
            EXPECT_EQ(transport.requests.size(), 1);
            clock.advance(delay - 1ms);
            EXPECT_EQ(transport.requests.size(), 1);
            clock.advance(1ms);
        }
        EXPECT_EQ(transport.requests.size(), 2);
        ASSERT_TRUE(started.waitDone());
        EXPECT_EQ(started.value().skins.size(), 1);
    }
}

TEST(MuseumClientRetry, StatusSequences)
{
    struct ClientSequenceCase {
        const char* id;
        QList<int> statuses;
        qsizetype requests;
        std::optional<MuseumError> error;
    };
    // Only 429 and 503 are retried, and only once. A second busy reply becomes the error for its
    // own status, while 500, 404 and an unfollowed 302 fail on the first request. Failures write
    // nothing to the results folder; a success is stored and readable as a fresh cached page.
    const ClientSequenceCase cases[] = {
        {"503 twice", {503, 503}, 2, MuseumError::http(503)},
        {"429 then 503", {429, 503}, 2, MuseumError::http(503)},
        {"503 then 429", {503, 429}, 2, MuseumError::http(429)},
        {"500", {500, 200}, 1, MuseumError::http(500)},
        {"404", {404}, 1, MuseumError::http(404)},
        {"302 unfollowed", {302}, 1, MuseumError::http(302)},
        {"429 then 200", {429, 200}, 2, std::nullopt},
    };
    for (const ClientSequenceCase& c : cases) {
        SCOPED_TRACE(c.id);
        TestSupport::TemporaryFolder folder;
        auto cache = std::make_shared<MuseumResultCache>(folder.filePath(QStringLiteral("Results")), 60, 10, 1 << 20);
        FakeMuseumTransport transport;
        for (int status : c.statuses)
            transport.enqueue(MuseumFixtures::response(status, status == 200 ? MuseumFixtures::browseReply(2, 2) : QByteArray()));
        Support::ManualClock clock;
        MuseumClient client(transport, QStringLiteral("UA"), clientFixtureEndpoint, cache, clock);
        const MuseumQuery query = MuseumQuery::browse(0, 60, true);
        Started<MuseumPage> started(client.page(query));
        // One second covers the default delay, since these busy replies carry no Retry-After.
        clock.advance(1s);
        ASSERT_TRUE(started.waitDone());
        EXPECT_EQ(transport.requests.size(), c.requests);
        if (c.error) {
            EXPECT_EQ(NetworkTestSupport::failureAs<MuseumError>(started.failure()), c.error);
            EXPECT_TRUE(clientCacheFiles(folder.filePath(QStringLiteral("Results"))).isEmpty());
        } else {
            EXPECT_EQ(started.value().skins.size(), 2);
            const auto cached = TestSupport::runTask(client.cachedPage(query));
            ASSERT_TRUE(cached);
            EXPECT_EQ(cached->page, started.value());
            EXPECT_FALSE(cached->isStale);
        }
    }
}

TEST(MuseumClientFailures, TransportErrorsMapToOfflineOrDecodingAndOthersPassThrough)
{
    struct ClientTransportCase {
        const char* id;
        std::exception_ptr thrown;
        std::function<bool(std::exception_ptr)> matches;
    };
    const auto museumError = [](MuseumError expected) {
        return [expected](std::exception_ptr failure) {
            return NetworkTestSupport::failureAs<MuseumError>(failure) == std::optional<MuseumError>(expected);
        };
    };
    // Connection, timeout, insecure and bad-response transport errors all become offline, and an
    // over-large body becomes decoding. Cancellation and unrelated errors pass through unchanged,
    // and none of these cases is retried.
    const ClientTransportCase cases[] = {
        {"cannot connect", std::make_exception_ptr(MuseumTransportError(MuseumTransportError::Kind::cannotConnect)),
         museumError(MuseumError::offline())},
        {"timed out", std::make_exception_ptr(MuseumTransportError(MuseumTransportError::Kind::timedOut)),
         museumError(MuseumError::offline())},
        {"insecure", std::make_exception_ptr(MuseumTransportError(MuseumTransportError::Kind::insecure)),
         museumError(MuseumError::offline())},
        {"bad response", std::make_exception_ptr(MuseumTransportError(MuseumTransportError::Kind::badResponse)),
         museumError(MuseumError::offline())},
        {"too large", std::make_exception_ptr(MuseumTransportError(MuseumTransportError::Kind::bodyTooLarge)),
         museumError(MuseumError::decoding())},
        {"cancelled", std::make_exception_ptr(Support::CancelledError()), NetworkTestSupport::isCancellation},
        {"other error", std::make_exception_ptr(Support::PlainError(QStringLiteral("x"))),
         [](std::exception_ptr failure) {
             return NetworkTestSupport::failureAs<Support::PlainError>(failure).has_value();
         }},
    };
    for (const ClientTransportCase& c : cases) {
        FakeMuseumTransport transport;
        // respond is used because nothing is queued, so each call returns the same stored
        // exception.
        transport.respond = [&c](const MuseumRequest&) { return FakeMuseumTransport::Outcome(c.thrown); };
        Support::ManualClock clock;
        MuseumClient client(transport, QStringLiteral("UA"), clientFixtureEndpoint, nullptr, clock);
        Started<MuseumPage> started(client.page(MuseumQuery::browse(0, 60, true)));
        ASSERT_TRUE(started.waitDone());
        EXPECT_TRUE(c.matches(started.failure())) << c.id;
        EXPECT_EQ(transport.requests.size(), 1) << c.id;
    }
}

TEST(MuseumClientFailures, CancellingTheRetryWaitEndsTheCall)
{
    FakeMuseumTransport transport;
    transport.enqueue(clientBusy(503, QByteArray("5")));
    Support::ManualClock clock;
    MuseumClient client(transport, QStringLiteral("UA"), clientFixtureEndpoint, nullptr, clock);
    Support::CancellationSource source;
    Started<MuseumPage> started(client.page(MuseumQuery::browse(0, 60, true), source.token()));
    // Cancelling while the client waits the five seconds before retrying ends the call as a
    // cancellation, and no second request is sent.
    source.cancel();
    ASSERT_TRUE(started.waitDone());
    EXPECT_TRUE(NetworkTestSupport::isCancellation(started.failure()));
    EXPECT_EQ(transport.requests.size(), 1);
}

// With a null cache the page still loads, but cachedPage has nothing to answer with.
TEST(MuseumClientCache, WithoutACacheNothingIsCachedOrAnswered)
{
    FakeMuseumTransport transport;
    transport.enqueue(MuseumFixtures::response(200, MuseumFixtures::browseReply(1, 1)));
    Support::ManualClock clock;
    MuseumClient client(transport, QStringLiteral("UA"), clientFixtureEndpoint, nullptr, clock);
    const MuseumQuery query = MuseumQuery::browse(0, 60, true);
    EXPECT_EQ(TestSupport::runTask(client.page(query)).skins.size(), 1);
    EXPECT_EQ(TestSupport::runTask(client.cachedPage(query)), std::nullopt);
}

TEST(MuseumClientCache, AnswersExactlyTheCacheStalePagesIncludedAndFailuresLeaveFilesAlone)
{
    TestSupport::TemporaryFolder folder;
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    const QString directory = folder.filePath(QStringLiteral("Results"));
    // The cache takes an injected clock, so the test can age the stored page without waiting.
    auto cache = std::make_shared<MuseumResultCache>(directory, 100, 10, 1 << 20, [&now] { return now; });
    FakeMuseumTransport transport;
    Support::ManualClock clock;
    MuseumClient client(transport, QStringLiteral("UA"), clientFixtureEndpoint, cache, clock);
    const MuseumQuery query = MuseumQuery::search(QStringLiteral("cool"), 0, 60, false);

    // Before any request nothing is cached; afterwards the page is written as <cacheKey>.json
    // under Results.
    EXPECT_EQ(TestSupport::runTask(client.cachedPage(query)), std::nullopt);
    transport.enqueue(MuseumFixtures::response(200, MuseumFixtures::searchReply(3, 3)));
    const MuseumPage page = TestSupport::runTask(client.page(query));
    const QByteArray stored = folder.read(QStringLiteral("Results/") + query.cacheKey() + QStringLiteral(".json"));
    EXPECT_FALSE(stored.isEmpty());

    // After 101 seconds the stored page is stale, yet cachedPage still returns it, marked stale
    // and matching the cache's own pageNow answer.
    now = now.addSecs(101);
    const auto stale = TestSupport::runTask(client.cachedPage(query));
    EXPECT_EQ(stale, cache->pageNow(query.cacheKey()));
    ASSERT_TRUE(stale);
    EXPECT_TRUE(stale->isStale);
    EXPECT_EQ(stale->page, page);

    // An HTML body, a 500 and a GraphQL errors reply each fail the call. Each must leave the
    // stored file byte for byte as it was, with no extra file behind.
    for (const MuseumResponse& failing :
         {MuseumFixtures::response(200, MuseumFixtures::file(QStringLiteral("html.html"))),
          MuseumFixtures::response(500), MuseumFixtures::response(200, R"({"errors":[{"message":"x"}]})")}) {
        transport.enqueue(failing);
        Started<MuseumPage> started(client.page(query));
        ASSERT_TRUE(started.waitDone());
        EXPECT_TRUE(started.failure());
        EXPECT_EQ(folder.read(QStringLiteral("Results/") + query.cacheKey() + QStringLiteral(".json")), stored);
        EXPECT_EQ(clientCacheFiles(directory).size(), 1);
    }
}

TEST(MuseumClientRequest, EmptyPagesAreCachedToo)
{
    TestSupport::TemporaryFolder folder;
    auto cache = std::make_shared<MuseumResultCache>(folder.path(), 100, 10, 1 << 20);
    FakeMuseumTransport transport;
    // A search reply with a null result decodes to no skins and no further pages, and it is still
    // stored, so cachedPage answers it.
    transport.enqueue(MuseumFixtures::response(200, MuseumFixtures::file(QStringLiteral("search-null.json"))));
    Support::ManualClock clock;
    MuseumClient client(transport, QStringLiteral("UA"), clientFixtureEndpoint, cache, clock);
    const MuseumQuery query = MuseumQuery::search(QStringLiteral("none"), 0, 60, false);
    EXPECT_TRUE(TestSupport::runTask(client.page(query)).skins.isEmpty());
    const auto cached = TestSupport::runTask(client.cachedPage(query));
    ASSERT_TRUE(cached);
    EXPECT_FALSE(cached->page.hasMore);
}

// The agent string is a fixed name, a slash and the given version, followed by a parenthesised
// https link. The default endpoint uses https with path /graphql.
TEST(MuseumUserAgentText, NamesVersionAndProductPage)
{
    const QString agent = MuseumUserAgent::make(QStringLiteral("1.2"));
    EXPECT_TRUE(agent.startsWith(QStringLiteral("Tavlen/1.2 (+https://")));
    EXPECT_TRUE(agent.endsWith(QStringLiteral("/)")));
    EXPECT_EQ(MuseumClient::defaultEndpoint().scheme(), QStringLiteral("https"));
    EXPECT_EQ(MuseumClient::defaultEndpoint().path(), QStringLiteral("/graphql"));
}
