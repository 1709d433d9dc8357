// The discovery model on the fake service browser and the scripted "/info" fetch on the manual
// clock, and once with the production fetch against a local HTTP responder.
#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveryModel.h"
#include "MusicAssistantKit/Discovery/MusicAssistantServerSelector.h"
#include "MusicAssistantKit/Settings/MusicAssistantActiveServer.h"
#include "MusicAssistantKit/Transport/URLSessionHTTPTransport.h"

#include "MusicAssistantKitTestSupport/FakeServiceBrowser.h"
#include "MusicAssistantKitTestSupport/ScriptedServerInfoFetch.h"
#include "MusicBackendKitTestSupport/TaskProbe.h"
#include "NetworkTestSupport/EventLoop.h"
#include "NetworkTestSupport/FakeHTTPResponder.h"

#include "Support/InMemoryDefaults.h"
#include "Support/ManualClock.h"

#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"

#include "DiscoveryTesting.h"
#include "QtPrinting.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <tuple>

using namespace MusicAssistantKit;
using namespace std::chrono_literals;
using MusicAssistantKitTestSupport::FakeServiceBrowser;
using MusicAssistantKitTestSupport::ScriptedServerInfoFetch;
using DiscoveryTesting::server;

namespace {

using DiscoveryMovedReport = std::tuple<QUuid, QString, QUrl>;

// Runs the discovery model over an in-memory store, the fake browser and the scripted fetch on a
// manual clock. The model's 3 s is how long a probe that never answers holds the search open, as
// NothingOnTheNetworkEndsSearchedAndEmpty shows.
class DiscoveryModelTest : public ::testing::Test {
protected:
    DiscoveryModelTest()
    {
        // Every configuredServerMoved emission is collected in reports, in the order it was
        // emitted.
        QObject::connect(&model, &MusicAssistantDiscoveryModel::configuredServerMoved,
                         [this](const QUuid& id, const QString& serverID, const QUrl& url) {
                             reports.append({id, serverID, url});
                         });
    }

    // Stopping twice ends a search left at one user. A stop at zero users leaves the count at
    // zero, as UsersAreCountedTheLastStopEndsTheSearch shows.
    void TearDown() override
    {
        model.stop();
        model.stop();
        // Pending work runs before the check, so every fetch the stop cancelled has finished.
        TestSupport::runPending();
        EXPECT_EQ(fetch.runningCount(), 0);
    }

    static QUrl url(const char* text) { return QUrl(QString::fromLatin1(text)); }
    static MAServerInfo info(const char* id, std::optional<QString> name = std::nullopt)
    {
        return ScriptedServerInfoFetch::info(QString::fromLatin1(id), std::move(name));
    }
    void settle(std::chrono::nanoseconds step = {}) { DiscoveryTesting::advance(clock, step); }

    Support::InMemoryDefaults defaults;
    MusicAssistantServerStore store{defaults};
    std::shared_ptr<FakeServiceBrowser> browser = std::make_shared<FakeServiceBrowser>();
    Support::ManualClock clock;
    ScriptedServerInfoFetch fetch{clock};
    // Built after the store, browser, clock and fetch, because members initialise in declaration
    // order.
    MusicAssistantDiscoveryModel model{store, browser, fetch.fetch(), clock, 3s};
    QList<DiscoveryMovedReport> reports;
    // This host is probed on every start, even with nothing announced.
    const QUrl wellKnown = url("http://homeassistant.local:8095");
};

} // namespace

TEST_F(DiscoveryModelTest, UsersAreCountedTheLastStopEndsTheSearch)
{
    TestSupport::LogCapture log;
    // Two starts make two users but only one browse. The first stop leaves the browser running,
    // and only the second ends it.
    model.start();
    model.start();
    settle();
    model.stop();
    EXPECT_EQ(browser->callCount(), 1);
    EXPECT_TRUE(browser->isBrowsing());
    model.stop();
    // The browser is terminated by pending work, not inside stop(), so that work must run first.
    TestSupport::runPending();
    EXPECT_TRUE(browser->isTerminated(0));
    EXPECT_EQ(model.userCount(), 0);
    model.stop();
    EXPECT_EQ(model.userCount(), 0);
    // The start and stop log lines appear once each, despite the repeated calls.
    EXPECT_EQ(log.lines().filter(QStringLiteral("discovery started")).size(), 1);
    EXPECT_EQ(log.lines().filter(QStringLiteral("discovery stopped")).size(), 1);
}

TEST_F(DiscoveryModelTest, SearchAgainOnlyWhileListening)
{
    // Before any start, searchAgain does nothing and the browser is not called.
    model.searchAgain();
    EXPECT_EQ(browser->callCount(), 0);

    fetch.answer(wellKnown, info("S1"), 1s);
    model.start();
    settle();
    ASSERT_TRUE(model.isSearching());
    // While a search is still running, searchAgain does not start a second browse.
    model.searchAgain();
    EXPECT_EQ(browser->callCount(), 1);

    // After 1 s the well-known answer arrives and the search goes idle with one offer.
    settle(1s);
    ASSERT_FALSE(model.isSearching());
    ASSERT_EQ(model.offers().size(), 1);
    // Once idle, searchAgain clears the offers and hasSearched, probes the well-known host again
    // and starts a new browse.
    model.searchAgain();
    EXPECT_TRUE(model.offers().isEmpty());
    EXPECT_FALSE(model.hasSearched());
    EXPECT_TRUE(model.isSearching());
    EXPECT_EQ(fetch.callCount(wellKnown), 2);
    EXPECT_EQ(browser->callCount(), 2);
    // The first browse is terminated once pending work runs.
    TestSupport::runPending();
    EXPECT_TRUE(browser->isTerminated(0));
}

TEST_F(DiscoveryModelTest, NothingOnTheNetworkEndsSearchedAndEmpty)
{
    TestSupport::LogCapture log;
    QSignalSpy searched(&model, &MusicAssistantDiscoveryModel::hasSearchedChanged);
    // The well-known host never answers, so the search lasts until the 3 s span has passed.
    fetch.silence(wellKnown);
    model.start();
    settle();
    EXPECT_TRUE(model.isSearching());
    EXPECT_FALSE(model.hasSearched());
    settle(3s);
    EXPECT_FALSE(model.isSearching());
    EXPECT_TRUE(model.hasSearched());
    // hasSearchedChanged fires once, when the silent search ends.
    EXPECT_EQ(searched.count(), 1);
    EXPECT_TRUE(model.offers().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("idle: 1 probed, 0 answered, 0 offered, 0 moved"))) << log.lines().join(u'\n').toStdString();
}

TEST_F(DiscoveryModelTest, AHostAnnouncedTwiceIsProbedOnce)
{
    model.start();
    // "nas" and "NAS." name the same host, case and trailing dot aside, so they share one probe.
    // The public name is not probed at all.
    browser->announce(QStringLiteral("nas"), 8095);   // a Music Assistant service
    browser->announce(QStringLiteral("NAS."));        // a Sendspin service of the same host
    browser->announce(QStringLiteral("a.example.com")); // not local: skipped
    settle();
    EXPECT_EQ(fetch.callCount(url("http://nas:8095")), 1);
    // The two calls are the well-known host and nas.
    EXPECT_EQ(fetch.calls().size(), 2);
    EXPECT_EQ(model.probedCount(), 2);
}

TEST_F(DiscoveryModelTest, AServerAtTwoURLsIsOfferedOnceUnderTheFirstQueued)
{
    // The first URL answers after 2 s and the second at once. The server is offered under the
    // second until the first answers, then under the first, which was queued earlier.
    fetch.answer(url("http://first:8095"), info("S1", QStringLiteral("Den")), 2s);
    fetch.answer(url("http://second:8095"), info("S1", QStringLiteral("Den")));
    model.start();
    browser->announce(QStringLiteral("first"));
    browser->announce(QStringLiteral("second"));
    settle();
    ASSERT_EQ(model.offers().size(), 1);
    EXPECT_EQ(model.offers().first().url, url("http://second:8095"));
    settle(2s);
    const QList<MusicAssistantDiscoveredServer> expected{{QStringLiteral("S1"), url("http://first:8095"), QStringLiteral("Den")}};
    EXPECT_EQ(model.offers(), expected);
    // Both answers are counted even though they produce a single offer.
    EXPECT_EQ(model.answeredCount(), 2);
}

TEST_F(DiscoveryModelTest, OffersFollowTheQueueOrderNotTheAnswerOrder)
{
    // The well-known host is queued before nas but answers 2 s later. The offers still follow the
    // queue order.
    fetch.answer(wellKnown, info("S1"), 2s);
    fetch.answer(url("http://nas:8095"), info("S2"));
    model.start();
    browser->announce(QStringLiteral("nas"));
    settle(2s);
    ASSERT_EQ(model.offers().size(), 2);
    EXPECT_EQ(model.offers().at(0).id, u"S1");
    EXPECT_EQ(model.offers().at(1).id, u"S2");
}

TEST_F(DiscoveryModelTest, AnAnswerAtAConfiguredURLIsCountedOnly)
{
    // An answer from a stored URL carrying the stored id is counted but neither offered nor
    // reported as moved.
    store.save({server(QStringLiteral("NAS"), QStringLiteral("http://nas:8095"), QStringLiteral("S1"))});
    fetch.answer(url("http://nas:8095"), info("S1"));
    model.start();
    browser->announce(QStringLiteral("nas"));
    settle();
    EXPECT_EQ(model.answeredCount(), 1);
    EXPECT_TRUE(model.offers().isEmpty());
    EXPECT_EQ(fetch.callCount(url("http://nas:8095")), 1);
    EXPECT_TRUE(reports.isEmpty());
}

// A device echoing a configured server's id is reported, never followed: the stored list and
// the server in use stay as they were.
TEST_F(DiscoveryModelTest, AConfiguredServerAtANewURLIsReportedNotMoved)
{
    const MusicAssistantServerConfiguration configured =
        server(QStringLiteral("NAS"), QStringLiteral("http://old:8095"), QStringLiteral("S1"));
    store.save({configured});
    const auto active = std::make_shared<MusicAssistantActiveServer>(configured);
    // The stored address stays silent while two new URLs both answer with its id.
    fetch.silence(url("http://old:8095"));
    fetch.answer(url("http://new:8095"), info("S1"));
    fetch.answer(url("http://other:8095"), info("S1"));
    QList<DiscoveryMovedReport> signalled;
    QObject::connect(&model, &MusicAssistantDiscoveryModel::configuredServerMoved,
                     [&signalled](const QUuid& id, const QString& serverID, const QUrl& newURL) {
                         signalled.append({id, serverID, newURL});
                     });
    model.start();
    browser->announce(QStringLiteral("new"));
    browser->announce(QStringLiteral("other"));
    settle();
    // The stored address is checked once, even though two URLs carry its id.
    EXPECT_EQ(fetch.callCount(url("http://old:8095")), 1);
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_TRUE(signalled.isEmpty());
    // The report waits for the stored address's check to end, here by timing out after 3 s. Only
    // the first announced URL is reported.
    settle(3s);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.first(), DiscoveryMovedReport(configured.id, QStringLiteral("S1"), url("http://new:8095")));
    EXPECT_EQ(signalled, reports);
    EXPECT_EQ(model.movedCount(), 1);
    EXPECT_TRUE(model.offers().isEmpty());
    // The report changes nothing: the saved list and the active server still hold the old URL.
    EXPECT_EQ(store.load(), QList<MusicAssistantServerConfiguration>{configured});
    EXPECT_EQ(active->current(), configured);
}

TEST_F(DiscoveryModelTest, TheStoredCheckDecidesWhetherTheServerMoved)
{
    struct StoredCheckDiscoveryCase {
        const char* id;
        std::optional<const char*> storedAnswer; // none: refused
        int expectedReports;
    };
    // A move is reported when the stored URL answers with another id or refuses. It is not
    // reported when the stored URL still answers with the same id.
    for (const StoredCheckDiscoveryCase& row : {StoredCheckDiscoveryCase{"another id there", "S9", 1},
                                                StoredCheckDiscoveryCase{"refused there", std::nullopt, 1},
                                                StoredCheckDiscoveryCase{"the same id there", "S1", 0}}) {
        SCOPED_TRACE(row.id);
        reports.clear();
        // The store is saved for each row, and the model is stopped at the end of each row, so
        // every row starts a fresh search.
        store.save({server(QStringLiteral("NAS"), QStringLiteral("http://old:8095"), QStringLiteral("S1"))});
        if (row.storedAnswer)
            fetch.answer(url("http://old:8095"), info(*row.storedAnswer));
        else
            fetch.refuse(url("http://old:8095"));
        fetch.answer(url("http://new:8095"), info("S1"));
        model.start();
        browser->announce(QStringLiteral("new"));
        settle();
        EXPECT_EQ(reports.size(), row.expectedReports);
        EXPECT_EQ(model.movedCount(), row.expectedReports);
        EXPECT_TRUE(model.offers().isEmpty());
        model.stop();
    }
}

TEST_F(DiscoveryModelTest, SecureVPNAndAmbiguousServersAreNeitherOfferedNorChecked)
{
    struct UncheckedDiscoveryCase {
        const char* id;
        QList<MusicAssistantServerConfiguration> stored;
    };
    // A stored https URL, a stored 100.64.x address, a stored .ts.net name, or two stored servers
    // sharing the id each keep the new URL from being offered, checked or reported.
    const QList<UncheckedDiscoveryCase> cases = {
        {"https", {server(QStringLiteral("NAS"), QStringLiteral("https://old.example.com"), QStringLiteral("S1"))}},
        {"Tailscale address", {server(QStringLiteral("NAS"), QStringLiteral("http://100.64.0.1:8095"), QStringLiteral("S1"))}},
        {"Tailscale name", {server(QStringLiteral("NAS"), QStringLiteral("http://nas.tail1234.ts.net:8095"), QStringLiteral("S1"))}},
        {"two with the id",
         {server(QStringLiteral("A"), QStringLiteral("http://old:8095"), QStringLiteral("S1")),
          server(QStringLiteral("B"), QStringLiteral("http://older:8095"), QStringLiteral("S1"))}},
    };
    fetch.answer(url("http://new:8095"), info("S1"));
    for (const UncheckedDiscoveryCase& row : cases) {
        SCOPED_TRACE(row.id);
        store.save(row.stored);
        const qsizetype callsBefore = fetch.calls().size();
        model.start();
        browser->announce(QStringLiteral("new"));
        settle(3s);
        EXPECT_EQ(model.answeredCount(), 1);
        EXPECT_TRUE(model.offers().isEmpty());
        EXPECT_EQ(model.movedCount(), 0);
        EXPECT_EQ(fetch.calls().size() - callsBefore, 2); // the well-known host and "new", no stored address
        model.stop();
    }
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(DiscoveryModelTest, RefreshOffersDropsWhatWasStored)
{
    fetch.answer(url("http://nas:8095"), info("S2"));
    fetch.answer(url("http://den:8095"), info("S3"));
    model.start();
    browser->announce(QStringLiteral("nas"));
    browser->announce(QStringLiteral("den"));
    settle();
    ASSERT_EQ(model.offers().size(), 2);
    QSignalSpy changed(&model, &MusicAssistantDiscoveryModel::offersChanged);
    // With the store unchanged, refreshing keeps both offers and emits nothing.
    model.refreshOffers();
    EXPECT_EQ(changed.count(), 0);
    // One added under the offered id, one added at the offered URL.
    store.save({server(QStringLiteral("NAS"), QStringLiteral("http://10.0.0.2:8095"), QStringLiteral("S2")),
                server(QStringLiteral("Den"), QStringLiteral("http://den:8095"), std::nullopt)});
    model.refreshOffers();
    EXPECT_TRUE(model.offers().isEmpty());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(DiscoveryModelTest, AfterTheLastStopLateAnswersChangeNothing)
{
    fetch.answer(wellKnown, info("S1"));
    // The well-known host answers at once, while nas answers only after 1 s.
    fetch.answer(url("http://nas:8095"), info("S2"), 1s);
    model.start();
    browser->announce(QStringLiteral("nas"));
    settle();
    ASSERT_EQ(model.offers().size(), 1);
    ASSERT_TRUE(model.isSearching());
    // The last stop ends the search at once, before the pending nas answer arrives.
    model.stop();
    EXPECT_FALSE(model.isSearching());
    settle(1s);
    // The nas answer arriving after the stop neither adds an offer nor counts as answered.
    EXPECT_EQ(model.offers().size(), 1);
    EXPECT_EQ(model.answeredCount(), 1);
    // The browser no longer accepts announcements, and the nas fetch was the one cancelled.
    EXPECT_FALSE(browser->announce(QStringLiteral("late")));
    EXPECT_EQ(fetch.cancelledCount(), 1);
}

TEST_F(DiscoveryModelTest, WaitForIdleReturnsOnceNoProbeIsPending)
{
    fetch.answer(wellKnown, info("S1"), 1s);
    model.start();
    // waitForIdle completes only when the well-known answer arrives after 1 s, and by then
    // hasSearched is true.
    MusicBackendKitTestSupport::TaskProbe<void> idle(model.waitForIdle());
    settle();
    EXPECT_FALSE(idle.isDone());
    settle(1s);
    EXPECT_TRUE(idle.isDone());
    EXPECT_TRUE(model.hasSearched());
}

TEST(DiscoveryModelOverHTTP, ProductionFetchFindsALocalServer)
{
    NetworkTestSupport::FakeHTTPResponder responder;
    // Only "/info" returns an info body; any other path gets a not-found reply.
    responder.respond = [](const NetworkTestSupport::FakeHTTPResponder::Request& request) {
        if (request.path != "/info")
            return NetworkTestSupport::FakeHTTPResponder::notFound();
        return NetworkTestSupport::FakeHTTPResponder::json(
            R"({"server_id":"local","server_version":"2.5.0","schema_version":65,"min_supported_schema_version":28,"name":"Den"})");
    };
    Support::InMemoryDefaults defaults;
    Support::ManualClock clock;
    auto browser = std::make_shared<FakeServiceBrowser>();
    auto http = std::make_shared<URLSessionHTTPTransport>(clock);
    MusicAssistantDiscoveryModel model(MusicAssistantServerStore(defaults), browser,
                                       MusicAssistantServerSelector::urlSessionFetcher(http), clock, 3s);
    model.start();
    // A Music Assistant service announcing the responder's port.
    browser->announce(QStringLiteral("127.0.0.1"), responder.port());
    ASSERT_TRUE(NetworkTestSupport::spinUntil([&model] { return !model.offers().isEmpty(); }));
    const MusicAssistantDiscoveredServer expected{QStringLiteral("local"), responder.baseURL(), QStringLiteral("Den")};
    EXPECT_EQ(model.offers(), QList<MusicAssistantDiscoveredServer>{expected});
    EXPECT_EQ(model.offers().first().displayName(), u"Den");
    // The well-known host's request, if still running, is aborted.
    model.stop();
    // The aborted request finishes during pending work, before the responder and the model are
    // destroyed.
    TestSupport::runPending();
}
