// The server selector on the manual clock with the scripted "/info" fetch, and once with the
// production fetch against a local HTTP responder.
#include "MusicAssistantKit/Discovery/MusicAssistantServerSelector.h"
#include "MusicAssistantKit/Transport/URLSessionHTTPTransport.h"

#include "MusicAssistantKitTestSupport/ScriptedServerInfoFetch.h"
#include "MusicBackendKitTestSupport/TaskProbe.h"
#include "NetworkTestSupport/FakeHTTPResponder.h"

#include "Support/CancellationSource.h"
#include "Support/ManualClock.h"

#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"

#include "DiscoveryTesting.h"
#include "QtPrinting.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace MusicAssistantKit;
using namespace std::chrono_literals;
using MusicAssistantKitTestSupport::ScriptedServerInfoFetch;
using MusicBackendKitTestSupport::TaskProbe;
using SelectorTestDecision = MusicAssistantKit::MusicAssistantServerRanking::Decision;
using MusicAssistantKit::MusicAssistantServerRanking::Outcome;
using DiscoveryTesting::byOrder;
using DiscoveryTesting::server;

namespace {

// Each test gets a fresh manual clock, a scripted fetch driven by that clock and a selector over
// that fetch with a 3 s limit; the tests move time only through DiscoveryTesting::advance.
class ServerSelectorTest : public ::testing::Test {
protected:
    // Runs after every test, so a test whose resolution leaves a scripted request running fails
    // here even when its own checks passed.
    void TearDown() override
    {
        // Once a resolution returned, none of its requests still runs.
        EXPECT_EQ(fetch.runningCount(), 0);
    }

    using Result = MusicAssistantServerSelector::Result;

    // Members are built in declaration order, so the clock exists before the fetch that takes it,
    // and the fetch before the selector that takes its fetch function.
    Support::ManualClock clock;
    ScriptedServerInfoFetch fetch{clock};
    MusicAssistantServerSelector selector{fetch.fetch(), clock, 3s};

    // Two candidates with distinct URLs and server IDs; urlA and urlB are the keys the tests
    // script answers under.
    MusicAssistantServerConfiguration a = server(QStringLiteral("A"), QStringLiteral("http://a:8095"), QStringLiteral("ida"));
    MusicAssistantServerConfiguration b = server(QStringLiteral("B"), QStringLiteral("http://b:8095"), QStringLiteral("idb"));
    QUrl urlA = a.address.baseURL;
    QUrl urlB = b.address.baseURL;
};

} // namespace

// With an empty list the selector decides none, records no outcomes and sends no request at all.
TEST_F(ServerSelectorTest, NoCandidatesDecideNoneWithoutARequest)
{
    const Result result = TestSupport::runTask(selector.resolve({}));
    EXPECT_EQ(result.decision, SelectorTestDecision::none());
    EXPECT_TRUE(result.outcomes.isEmpty());
    EXPECT_TRUE(fetch.calls().isEmpty());
}

TEST_F(ServerSelectorTest, ABetterRankedServerHoldsTheDecisionBack)
{
    TestSupport::LogCapture log;
    // A answers after 2500 ms and B after 100 ms; A is listed first, so B's early answer must not
    // settle the decision.
    fetch.answer(urlA, ScriptedServerInfoFetch::info(QStringLiteral("ida")), 2500ms);
    fetch.answer(urlB, ScriptedServerInfoFetch::info(QStringLiteral("idb")), 100ms);
    TaskProbe<Result> resolving(selector.resolve({byOrder(a), byOrder(b)}));
    // At 100 ms B has answered, yet the run still waits on A.
    DiscoveryTesting::advance(clock, 100ms);
    EXPECT_FALSE(resolving.isDone());
    // 2499 ms in total, one short of A's answer.
    DiscoveryTesting::advance(clock, 2399ms);
    EXPECT_FALSE(resolving.isDone());
    // At 2500 ms A answers and is chosen.
    DiscoveryTesting::advance(clock, 1ms);
    ASSERT_TRUE(resolving.isDone());
    const Result result = resolving.value();
    EXPECT_EQ(result.decision, SelectorTestDecision::chosen(byOrder(a)));
    EXPECT_EQ(result.outcomes, (QHash<QUuid, Outcome>{{a.id, Outcome::reachable}, {b.id, Outcome::reachable}}));
    // Both outcomes are reachable, which is the single outcome kind counted in the summary line.
    EXPECT_TRUE(log.contains(QStringLiteral("resolved chosen: 2 candidates, 1 outcome kinds, reachable 2, mismatch 0")))
        << log.lines().join(u'\n').toStdString();
}

TEST_F(ServerSelectorTest, ARefusedServerGivesWayAtOnce)
{
    // A is refused at once and B answers at once; the run completes without any clock advance, so
    // a refusal does not wait out the 3 s limit.
    fetch.refuse(urlA);
    fetch.answer(urlB, ScriptedServerInfoFetch::info(QStringLiteral("idb")));
    const Result result = TestSupport::runTask(selector.resolve({byOrder(a), byOrder(b)}));
    EXPECT_EQ(result.decision, SelectorTestDecision::chosen(byOrder(b)));
    EXPECT_EQ(result.outcomes.value(a.id), Outcome::unreachable);
}

TEST_F(ServerSelectorTest, ASilentServerTimesOutThenTheNextIsChosen)
{
    // A never answers, so the decision waits for the 3 s limit before B, answered at once, can be
    // chosen.
    fetch.silence(urlA);
    fetch.answer(urlB, ScriptedServerInfoFetch::info(QStringLiteral("idb")));
    TaskProbe<Result> resolving(selector.resolve({byOrder(a), byOrder(b)}));
    // 2999 ms: one short of the limit passed to the selector.
    DiscoveryTesting::advance(clock, 2999ms);
    EXPECT_FALSE(resolving.isDone());
    DiscoveryTesting::advance(clock, 1ms);
    ASSERT_TRUE(resolving.isDone());
    const Result result = resolving.value();
    EXPECT_EQ(result.decision, SelectorTestDecision::chosen(byOrder(b)));
    const Outcome silent = result.outcomes.value(a.id);
    // Either outcome is accepted for the silent server.
    EXPECT_TRUE(silent == Outcome::timedOut || silent == Outcome::unreachable);
    // The silent request is cancelled once the limit is reached, which also keeps TearDown's
    // running count at zero.
    EXPECT_EQ(fetch.cancelledCount(), 1);
}

TEST_F(ServerSelectorTest, CandidatesSharingAURLShareOneRequest)
{
    // X and Y share one URL; only one answer is scripted there, and it reports X's server ID.
    const auto x = server(QStringLiteral("X"), QStringLiteral("http://shared:8095"), QStringLiteral("X"));
    const auto y = server(QStringLiteral("Y"), QStringLiteral("http://shared:8095"), QStringLiteral("Y"));
    fetch.answer(x.address.baseURL, ScriptedServerInfoFetch::info(QStringLiteral("X")));
    const Result result = TestSupport::runTask(selector.resolve({byOrder(y), byOrder(x)}));
    // Y is listed first, yet only one request goes to the shared URL.
    EXPECT_EQ(fetch.calls().size(), 1);
    // The one answer is judged against each candidate's own server ID: it matches X and not Y, so
    // X is chosen over the earlier Y.
    EXPECT_EQ(result.outcomes, (QHash<QUuid, Outcome>{{x.id, Outcome::reachable}, {y.id, Outcome::mismatch}}));
    EXPECT_EQ(result.decision, SelectorTestDecision::chosen(byOrder(x)));
}

TEST_F(ServerSelectorTest, SchemaRangesOutsideOursAreUnsupported)
{
    struct SchemaSelectorCase {
        qint64 schema;
        qint64 minSupported;
        Outcome expected;
    };
    // Each row scripts a new answer for A and resolves afresh; only the third row, the pair 28 and
    // 65 that the HTTP test's JSON also carries, is expected reachable.
    for (const SchemaSelectorCase& row : {SchemaSelectorCase{27, 20, Outcome::schemaUnsupported},
                                          SchemaSelectorCase{70, 66, Outcome::schemaUnsupported},
                                          SchemaSelectorCase{28, 65, Outcome::reachable}}) {
        // Labels a failure with the row's schema value.
        SCOPED_TRACE(row.schema);
        fetch.answer(urlA, ScriptedServerInfoFetch::info(QStringLiteral("ida"), std::nullopt, row.schema, row.minSupported));
        const Result result = TestSupport::runTask(selector.resolve({byOrder(a)}));
        EXPECT_EQ(result.outcomes.value(a.id), row.expected);
    }
}

TEST_F(ServerSelectorTest, AnEqualListJoinsTheRunningResolution)
{
    TestSupport::LogCapture log;
    // A's answer takes 1 s, so the second call arrives while the first run is still waiting.
    fetch.answer(urlA, ScriptedServerInfoFetch::info(QStringLiteral("ida")), 1s);
    TaskProbe<Result> first(selector.resolve({byOrder(a)}));
    Support::CancellationSource joinerCancel;
    // The same list as the running resolution, so this call joins that run instead of sending a
    // second request.
    TaskProbe<Result> second(selector.resolve({byOrder(a)}, joinerCancel.token()));
    joinerCancel.cancel(); // does not reach the shared run
    DiscoveryTesting::advance(clock, 1s);
    ASSERT_TRUE(first.isDone());
    ASSERT_TRUE(second.isDone());
    // Both callers get the same result, from one request and one summary line, and the selector
    // counts one join.
    EXPECT_EQ(first.value(), second.value());
    EXPECT_EQ(first.value().decision, SelectorTestDecision::chosen(byOrder(a)));
    EXPECT_EQ(fetch.calls().size(), 1);
    EXPECT_EQ(selector.joinedCount(), 1);
    EXPECT_EQ(log.lines().filter(QStringLiteral("resolved ")).size(), 1);
}

TEST_F(ServerSelectorTest, ADifferentListReplacesTheRunningResolution)
{
    // A stays silent, so the first run is still waiting when the second call comes in.
    fetch.silence(urlA);
    fetch.answer(urlB, ScriptedServerInfoFetch::info(QStringLiteral("idb")));
    TaskProbe<Result> first(selector.resolve({byOrder(a)}));
    // Lets the first run send its request, so there is one to cancel.
    TestSupport::runPending();
    // A different list: the first run ends undecided with no outcomes and its request to A is
    // cancelled, while the second chooses B.
    TaskProbe<Result> second(selector.resolve({byOrder(b)}));
    TestSupport::runPending();
    ASSERT_TRUE(first.isDone());
    EXPECT_EQ(first.value().decision, SelectorTestDecision::undecided());
    EXPECT_TRUE(first.value().outcomes.isEmpty());
    ASSERT_TRUE(second.isDone());
    EXPECT_EQ(second.value().decision, SelectorTestDecision::chosen(byOrder(b)));
    EXPECT_EQ(fetch.cancelledCount(), 1);
}

TEST_F(ServerSelectorTest, TheCallersCancelEndsItsRunUndecided)
{
    fetch.silence(urlA);
    Support::CancellationSource cancel;
    TaskProbe<Result> resolving(selector.resolve({byOrder(a)}, cancel.token()));
    // Lets the run send its request before the caller cancels.
    TestSupport::runPending();
    // Cancelling the caller's own token ends the run undecided without any clock advance, so it
    // does not wait for the 3 s limit.
    cancel.cancel();
    TestSupport::runPending();
    ASSERT_TRUE(resolving.isDone());
    EXPECT_EQ(resolving.value().decision, SelectorTestDecision::undecided());
    // The next call starts afresh.
    fetch.answer(urlA, ScriptedServerInfoFetch::info(QStringLiteral("ida")));
    EXPECT_EQ(TestSupport::runTask(selector.resolve({byOrder(a)})).decision, SelectorTestDecision::chosen(byOrder(a)));
}

TEST(ServerSelectorOverHTTP, ProductionFetchAgainstALocalResponder)
{
    NetworkTestSupport::FakeHTTPResponder responder;
    // The responder answers only the info path; any other path gets not found.
    responder.respond = [](const NetworkTestSupport::FakeHTTPResponder::Request& request) {
        if (request.path != "/info")
            return NetworkTestSupport::FakeHTTPResponder::notFound();
        return NetworkTestSupport::FakeHTTPResponder::json(
            R"({"server_id":"idb","server_version":"2.5.0","schema_version":65,"min_supported_schema_version":28})");
    };
    // The block opens a listener on a port the system picks and closes it at its end, leaving a
    // local port with nothing listening, so connecting there is expected to be refused.
    quint16 closedPort = 0;
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
        closedPort = closed.serverPort();
    }
    Support::ManualClock clock;
    // The clock is never advanced in this test, so the result comes from the refusal and the
    // answer, not from the 3 s limit.
    auto http = std::make_shared<URLSessionHTTPTransport>(clock);
    MusicAssistantServerSelector selector(MusicAssistantServerSelector::urlSessionFetcher(http), clock, 3s);
    const auto refused = server(QStringLiteral("A"), QStringLiteral("http://127.0.0.1:%1").arg(closedPort), QStringLiteral("ida"));
    const auto answering = server(QStringLiteral("B"), responder.baseURL().toString(), QStringLiteral("idb"));

    // The refused candidate is listed first; the answering one is chosen once the other is known
    // unreachable.
    const auto result = TestSupport::runTask(selector.resolve({byOrder(refused), byOrder(answering)}));
    EXPECT_EQ(result.decision, SelectorTestDecision::chosen(byOrder(answering)));
    EXPECT_EQ(result.outcomes.value(refused.id), Outcome::unreachable);
    EXPECT_EQ(result.outcomes.value(answering.id), Outcome::reachable);
    // Only the answering candidate reached the responder, with a single request on the info path.
    ASSERT_EQ(responder.requests.size(), 1);
    EXPECT_EQ(responder.requests.first().path, "/info");
}
