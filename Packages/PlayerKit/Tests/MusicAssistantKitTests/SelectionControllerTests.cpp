// The selection controller over the real selector, the scripted "/info" fetch, the fake Wi-Fi
// network and the fake network changes, on the manual clock.
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "MusicAssistantKit/Discovery/MusicAssistantServerSelector.h"
#include "MusicAssistantKit/Settings/MusicAssistantActiveServer.h"

#include "MusicAssistantKitTestSupport/FakeNetworkChanges.h"
#include "MusicAssistantKitTestSupport/FakeWiFiNetwork.h"
#include "MusicAssistantKitTestSupport/ScriptedServerInfoFetch.h"
#include "MusicBackendKitTestSupport/TaskProbe.h"

#include "Support/InMemoryDefaults.h"
#include "Support/ManualClock.h"

#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"

#include "DiscoveryTesting.h"
#include "QtPrinting.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace MusicAssistantKit;
using namespace std::chrono_literals;
using MusicAssistantKit::MusicAssistantServerRanking::Basis;
using MusicAssistantKitTestSupport::FakeNetworkChanges;
using MusicAssistantKitTestSupport::FakeWiFiNetwork;
using MusicAssistantKitTestSupport::ScriptedServerInfoFetch;
using MusicBackendKitTestSupport::TaskProbe;
using DiscoveryTesting::server;

namespace {

using SelectionConfig = std::optional<MusicAssistantServerConfiguration>;

// The controller over the real selector, given 3 s, and a 2 s argument that
// NetworkChangesAreDebounced shows to be its wait after network changes. Every changed signal is
// appended to changes.
class SelectionControllerTest : public ::testing::Test {
protected:
    // The /info fetch answers kitchen and den with info matching their configurations, so both
    // servers verify unless a test refuses or silences one.
    SelectionControllerTest()
    {
        QObject::connect(&controller, &MusicAssistantSelectionController::changed,
                         [this](const SelectionConfig& previous, const SelectionConfig& next) {
                             changes.append({previous, next});
                         });
        fetch.answer(kitchen.address.baseURL, ScriptedServerInfoFetch::info(QStringLiteral("K")));
        fetch.answer(den.address.baseURL, ScriptedServerInfoFetch::info(QStringLiteral("D")));
    }

    // Stops the controller and drains pending work, then expects no /info fetch to be left
    // running.
    void TearDown() override
    {
        controller.stop();
        TestSupport::runPending();
        EXPECT_EQ(fetch.runningCount(), 0);
    }

    // Runs one resolution to completion and returns the configuration it chose.
    SelectionConfig resolveNow() { return TestSupport::runTask(controller.resolveNow()); }
    void settle(std::chrono::nanoseconds step = {}) { DiscoveryTesting::advance(clock, step); }

    Support::InMemoryDefaults defaults;
    MusicAssistantServerStore store{defaults};
    std::shared_ptr<MusicAssistantActiveServer> active = std::make_shared<MusicAssistantActiveServer>();
    Support::ManualClock clock;
    ScriptedServerInfoFetch fetch{clock};
    MusicAssistantServerSelector selector{fetch.fetch(), clock, 3s};
    FakeWiFiNetwork wifi;
    FakeNetworkChanges network;
    MusicAssistantSelectionController controller{store, active, selector, wifi, network, clock, 2s};
    QList<std::pair<SelectionConfig, SelectionConfig>> changes;

    // Only kitchen lists a network (Home), so a Home SSID can rank it by network.
    MusicAssistantServerConfiguration kitchen =
        server(QStringLiteral("Kitchen"), QStringLiteral("http://kitchen:8095"), QStringLiteral("K"), {QStringLiteral("Home")});
    MusicAssistantServerConfiguration den = server(QStringLiteral("Den"), QStringLiteral("http://den:8095"), QStringLiteral("D"));
};

} // namespace

// With one server, kitchen is chosen by list order and shows no library name, and the status
// equals the reason. Joining Home then re-ranks it by network, but the server is the same, so no
// second changed signal fires and "changed false" is logged.
TEST_F(SelectionControllerTest, OneVerifiedServerIsChosen)
{
    TestSupport::LogCapture log;
    store.save({kitchen});
    EXPECT_EQ(resolveNow(), kitchen);
    ASSERT_TRUE(controller.current());
    EXPECT_EQ(controller.current()->basis, Basis::listOrder());
    EXPECT_EQ(controller.libraryName(), std::nullopt);
    EXPECT_EQ(controller.statusText(), controller.reasonText());
    EXPECT_EQ(controller.reasonText(), QStringLiteral("Kitchen \u2014 first reachable"));
    EXPECT_EQ(active->current(), kitchen);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.first(), std::make_pair(SelectionConfig(), SelectionConfig(kitchen)));
    EXPECT_TRUE(log.contains(QStringLiteral("decision chosen, changed true")));

    wifi.ssid = QStringLiteral("Home");
    resolveNow();
    EXPECT_EQ(controller.current()->basis, Basis::network(QStringLiteral("Home")));
    EXPECT_EQ(changes.size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("decision chosen, changed false")));
}

// Renaming the current server relabels it, and updates the active server, without new /info calls
// or a second resolution. The library name shows here because two servers are stored.
TEST_F(SelectionControllerTest, ARenameRelabelsWithoutProbing)
{
    store.save({kitchen, den});
    resolveNow();
    EXPECT_EQ(controller.libraryName(), QStringLiteral("Kitchen"));
    const qsizetype calls = fetch.calls().size();

    MusicAssistantServerConfiguration renamed = kitchen;
    renamed.name = QStringLiteral("Cuisine");
    store.save({renamed, den});
    controller.serversEdited();
    TestSupport::runTask(controller.waitForPending());
    EXPECT_EQ(controller.current()->server, renamed);
    EXPECT_EQ(controller.reasonText(), QStringLiteral("Cuisine \u2014 first reachable"));
    EXPECT_EQ(controller.libraryName(), QStringLiteral("Cuisine"));
    EXPECT_EQ(active->current(), renamed);
    EXPECT_EQ(fetch.calls().size(), calls);
    EXPECT_EQ(controller.resolutionCount(), 1);
    EXPECT_EQ(changes.size(), 1);

    // A generic name shows no label.
    renamed.name = QStringLiteral("Music Assistant");
    store.save({renamed, den});
    controller.serversEdited();
    EXPECT_EQ(controller.libraryName(), std::nullopt);
}

// Edits to networks, address or order do not resolve at once. The resolution count rises by one
// only once the pending resolution has run.
TEST_F(SelectionControllerTest, OtherEditsResolveAtTheNextTurn)
{
    struct EditSelectionCase {
        const char* id;
        std::function<QList<MusicAssistantServerConfiguration>(MusicAssistantServerConfiguration, MusicAssistantServerConfiguration)> edit;
    };
    const QList<EditSelectionCase> cases = {
        {"networks", [](auto k, auto d) { k.networks = {QStringLiteral("Attic")}; return QList{k, d}; }},
        {"address", [](auto k, auto d) { k.address.baseURL = QUrl(QStringLiteral("http://kitchen2:8095")); return QList{k, d}; }},
        {"order", [](auto k, auto d) { return QList{d, k}; }},
    };
    for (const EditSelectionCase& row : cases) {
        SCOPED_TRACE(row.id);
        store.save({kitchen, den});
        resolveNow();
        const qint64 before = controller.resolutionCount();
        store.save(row.edit(kitchen, den));
        controller.serversEdited();
        EXPECT_EQ(controller.resolutionCount(), before);
        TestSupport::runTask(controller.waitForPending());
        EXPECT_EQ(controller.resolutionCount(), before + 1);
    }
}

// Before the first resolution, a change and 5 s bring no resolution; the change is only counted.
TEST_F(SelectionControllerTest, NetworkChangesAreDebounced)
{
    store.save({kitchen});
    controller.start();
    // Before the first resolution a change only marks the decision stale.
    network.change();
    settle();
    settle(5s);
    EXPECT_EQ(controller.resolutionCount(), 0);
    EXPECT_EQ(controller.networkChangesSeen(), 1);

    // Three changes 500 ms apart. The resolution comes 2 s after the last one, not after the
    // first, so each change restarts the wait. The count of changes seen includes the one made
    // before the first resolution.
    resolveNow();
    network.change();
    settle();
    settle(500ms);
    network.change();
    settle();
    settle(500ms);
    network.change();
    settle();
    settle(1999ms);
    EXPECT_EQ(controller.resolutionCount(), 1);
    settle(1ms);
    EXPECT_EQ(controller.resolutionCount(), 2);
    EXPECT_EQ(controller.networkChangesSeen(), 4);
    settle(10s);
    EXPECT_EQ(controller.resolutionCount(), 2);

    // Stopping ends the controller's subscription to network changes.
    controller.stop();
    TestSupport::runPending();
    EXPECT_TRUE(network.isTerminated(0));
}

// The first currentOrResolve probes and the second reuses the result. After the server is dropped,
// the next call resolves again.
TEST_F(SelectionControllerTest, CurrentOrResolveProbesOnceUntilTheServerIsDropped)
{
    store.save({kitchen});
    EXPECT_EQ(TestSupport::runTask(controller.currentOrResolve()), kitchen);
    EXPECT_EQ(TestSupport::runTask(controller.currentOrResolve()), kitchen);
    EXPECT_EQ(fetch.calls().size(), 1);
    controller.activeServerDropped();
    EXPECT_EQ(TestSupport::runTask(controller.currentOrResolve()), kitchen);
    TestSupport::runTask(controller.waitForPending());
    EXPECT_EQ(fetch.calls().size(), 2); // the scheduled resolution joined the asked one
}

// A server without a verified identity is never probed. Resolving still counts as a decision, with
// nothing chosen.
TEST_F(SelectionControllerTest, NoVerifiedServer)
{
    store.save({server(QStringLiteral("New"), QStringLiteral("http://new:8095"), std::nullopt)});
    EXPECT_EQ(resolveNow(), std::nullopt);
    EXPECT_EQ(controller.current(), std::nullopt);
    EXPECT_EQ(controller.reasonText(), QStringLiteral("No Music Assistant server tested yet"));
    EXPECT_EQ(controller.statusText(), QStringLiteral("No Music Assistant server tested yet"));
    EXPECT_EQ(controller.libraryName(), std::nullopt);
    EXPECT_TRUE(controller.hasDecision());
    EXPECT_TRUE(fetch.calls().isEmpty());
}

// A stored list that cannot be parsed is treated as no servers.
TEST_F(SelectionControllerTest, AnUnreadableListReadsAsEmpty)
{
    defaults.set(MusicAssistantServerStore::defaultsKey(), QByteArray("[{not json"));
    EXPECT_EQ(resolveNow(), std::nullopt);
    EXPECT_EQ(controller.reasonText(), QStringLiteral("No Music Assistant server tested yet"));
}

// When the only server refuses, the current and active servers clear, its outcome is recorded as
// unreachable, and a second changed signal carries kitchen → nothing.
TEST_F(SelectionControllerTest, NoneReachableDropsTheServerInUse)
{
    store.save({kitchen});
    resolveNow();
    fetch.refuse(kitchen.address.baseURL);
    controller.serversChanged();
    TestSupport::runTask(controller.waitForPending());
    EXPECT_EQ(controller.current(), std::nullopt);
    EXPECT_EQ(controller.reasonText(), QStringLiteral("No Music Assistant server reachable"));
    EXPECT_EQ(controller.lastOutcomes().value(kitchen.id), MusicAssistantServerRanking::Outcome::unreachable);
    EXPECT_EQ(active->current(), std::nullopt);
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes.last(), std::make_pair(SelectionConfig(kitchen), SelectionConfig()));
}

// A second listener receives exactly the signals the fixture records: one per actual change, none
// for re-choosing the same server.
TEST_F(SelectionControllerTest, ChangedComesOncePerChange)
{
    QList<std::pair<SelectionConfig, SelectionConfig>> signalled;
    QObject::connect(&controller, &MusicAssistantSelectionController::changed,
                     [&](const SelectionConfig& previous, const SelectionConfig& next) {
                         signalled.append({previous, next});
                     });
    store.save({kitchen});
    resolveNow();
    EXPECT_EQ(signalled.size(), 1);
    resolveNow(); // the same server: no change
    fetch.refuse(kitchen.address.baseURL);
    controller.serversChanged();
    TestSupport::runTask(controller.waitForPending());

    EXPECT_EQ(signalled, (QList<std::pair<SelectionConfig, SelectionConfig>>{{SelectionConfig(), kitchen},
                                                                             {kitchen, SelectionConfig()}}));
    EXPECT_EQ(signalled, changes);
}

// With a generic name there is no library name, and the reason names the server by its URL's host
// instead.
TEST_F(SelectionControllerTest, LibraryNameOfTwo)
{
    MusicAssistantServerConfiguration generic = kitchen;
    generic.name = QStringLiteral("Music Assistant");
    store.save({generic, den});
    resolveNow();
    EXPECT_EQ(controller.libraryName(), std::nullopt);
    EXPECT_EQ(controller.reasonText(), QStringLiteral("kitchen \u2014 first reachable"));
}

// With Wi-Fi authorization denied, the SSID is neither read nor requested, and ranking falls back
// to list order. den is refused, so the next reachable server is chosen.
TEST_F(SelectionControllerTest, WithoutAuthorizationNetworksDoNotRank)
{
    wifi.authorizationValue = WiFiAuthorization::denied;
    wifi.ssid = QStringLiteral("Home");
    store.save({den, kitchen});
    fetch.refuse(den.address.baseURL);
    resolveNow();
    EXPECT_EQ(controller.current()->basis, Basis::listOrder());
    EXPECT_TRUE(controller.reasonText().endsWith(QStringLiteral(" \u2014 first reachable")));
    EXPECT_EQ(wifi.ssidReads, 0);
    EXPECT_EQ(wifi.requests, 0);
}

// Kitchen's answer is delayed by 1 s. The status goes from none to "Finding a server…" to the
// reason, with two status signals and two isResolving signals.
TEST_F(SelectionControllerTest, StatusTextGoesFromNoneToFindingToTheReason)
{
    store.save({kitchen});
    fetch.answer(kitchen.address.baseURL, ScriptedServerInfoFetch::info(QStringLiteral("K")), 1s);
    QSignalSpy status(&controller, &MusicAssistantSelectionController::statusTextChanged);
    QSignalSpy resolving(&controller, &MusicAssistantSelectionController::isResolvingChanged);
    EXPECT_EQ(controller.statusText(), std::nullopt);
    EXPECT_EQ(controller.reasonText(), QStringLiteral("Not checked yet"));
    TaskProbe<SelectionConfig> resolution(controller.resolveNow());
    settle();
    EXPECT_EQ(controller.statusText(), QStringLiteral("Finding a server\u2026"));
    EXPECT_TRUE(controller.isResolving());
    settle(1s);
    ASSERT_TRUE(resolution.isDone());
    EXPECT_EQ(controller.statusText(), QStringLiteral("Kitchen \u2014 first reachable"));
    EXPECT_FALSE(controller.isResolving());
    EXPECT_EQ(status.count(), 2);
    EXPECT_EQ(resolving.count(), 2);
}

// Kitchen goes silent. A resolveNow on a new list replaces the running resolution, which returns
// the previous choice without signalling current, reason or outcomes. isResolving stays true until
// the replacement settles 3 s later and picks den.
TEST_F(SelectionControllerTest, AnUndecidedResultChangesOnlyIsResolving)
{
    store.save({kitchen});
    resolveNow();
    fetch.silence(kitchen.address.baseURL);
    TaskProbe<SelectionConfig> replaced(controller.resolveNow());
    settle();
    QSignalSpy current(&controller, &MusicAssistantSelectionController::currentChanged);
    QSignalSpy reason(&controller, &MusicAssistantSelectionController::reasonTextChanged);
    QSignalSpy outcomes(&controller, &MusicAssistantSelectionController::lastOutcomesChanged);
    store.save({kitchen, den}); // another list replaces the running resolution
    TaskProbe<SelectionConfig> replacing(controller.resolveNow());
    settle();
    ASSERT_TRUE(replaced.isDone());
    EXPECT_EQ(replaced.value(), kitchen);
    EXPECT_EQ(current.count(), 0);
    EXPECT_EQ(reason.count(), 0);
    EXPECT_EQ(outcomes.count(), 0);
    EXPECT_TRUE(controller.isResolving());
    settle(3s);
    ASSERT_TRUE(replacing.isDone());
    EXPECT_EQ(replacing.value(), den);
    EXPECT_FALSE(controller.isResolving());
}
