// Network changes from a scripted NetworkManager on the private bus (QNetworkInformation cannot
// run here: its backend needs NetworkManager on the system bus). Nothing is reported at the
// start, the first change is, bursts fold into one element, each stream has its own monitor, and
// a stream whose consumer went ends its monitor.
#include "System/SystemNetworkEvents.h"

#include "TavlenTestSupport/FakeNetworkManager.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

#include <memory>

using Tavlen::SystemNetworkEvents;
using TavlenTestSupport::FakeNetworkManager;
using TavlenTestSupport::PlayerModelFixture;

namespace {

// These are the root object path and interface of the NetworkManager on which the tests emit
// property changes; networkEventsChange uses them.
const QString networkEventsManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString networkEventsManager = QStringLiteral("org.freedesktop.NetworkManager");

// Counts the elements of a stream, taking each as it comes.
struct NetworkEventsCounter {
    // count and ended are written only by the counting coroutine. ended turns true once its loop
    // is left, whether by an empty element or by any exception.
    int count = 0;
    bool ended = false;
};

// The channel is a by-value parameter, so the coroutine holds its own stream for as long as it
// runs. The shared counter stays valid even though the returned task is never kept or awaited.
QCoro::Task<void> networkEventsCount(Support::Channel<std::monostate> changes, std::shared_ptr<NetworkEventsCounter> counter,
                                     Support::CancellationToken token)
{
    try {
        for (;;) {
            auto taking = changes.next(token);
            const std::optional<std::monostate> change = co_await std::move(taking);
            // An empty optional ends the stream, and the loop stops without an error.
            if (!change)
                break;
            // Each element adds one, however many property changes it stands for.
            ++counter->count;
        }
    } catch (...) {
    }
    // Reached after a normal end and after a swallowed exception alike. Cancellation therefore
    // also shows up as ended == true.
    counter->ended = true;
}

// Takes exactly one element without a cancellation token and reports whether one came. The channel
// is borrowed by reference, so the caller can pass it on afterwards.
QCoro::Task<bool> networkEventsTakeOne(Support::Channel<std::monostate>& changes)
{
    auto taking = changes.next();
    const std::optional<std::monostate> change = co_await std::move(taking);
    co_return change.has_value();
}

void networkEventsChange(FakeNetworkManager& nm, const QString& key)
{
    // Every key is sent with the same value, so only the key name distinguishes one change from
    // another.
    nm.emitChanged(networkEventsManagerPath, networkEventsManager, {{key, QVariant::fromValue(uint(1))}});
}

} // namespace

TEST(SystemNetworkEventsTest, FirstChangeIsReportedAndOtherKeysAreNot)
{
    FakeNetworkManager nm;
    QDBusConnection client = nm.clientBus();
    SystemNetworkEvents events(client, false);
    auto counter = std::make_shared<NetworkEventsCounter>();
    Support::CancellationSource source;
    // The task is started and dropped; the shared counter is the only way to see what it did.
    networkEventsCount(events.changes(), counter, source.token());
    // Flushing before any emit separates set-up traffic from the changes under test. A count of 0
    // afterwards shows that the start itself produces no element.
    ASSERT_TRUE(nm.flush(client));
    TestSupport::runPending();
    EXPECT_EQ(counter->count, 0);

    // WirelessEnabled is not one of the keys the stream reports, so the count stays at 0 even
    // after a flush and a full run.
    networkEventsChange(nm, QStringLiteral("WirelessEnabled"));
    ASSERT_TRUE(nm.flush(client));
    TestSupport::runPending();
    EXPECT_EQ(counter->count, 0);

    networkEventsChange(nm, QStringLiteral("PrimaryConnection"));
    // This uses waitUntil rather than runPending because the change crosses the bus and may arrive
    // on a later turn of the event loop.
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return counter->count == 1; }));

    // Each key a move between networks changes counts.
    for (const QString& key : {QStringLiteral("ActiveConnections"), QStringLiteral("State"), QStringLiteral("Connectivity")}) {
        // before is taken separately for each key, so each key must add exactly one element, not
        // merely keep the count rising.
        const int before = counter->count;
        networkEventsChange(nm, key);
        EXPECT_TRUE(PlayerModelFixture::waitUntil([&] { return counter->count == before + 1; })) << key.toStdString();
    }
    // Cancelling ends the counting task while the stream and the bus it waits on still exist.
    source.cancel();
    TestSupport::runPending();
}

TEST(SystemNetworkEventsTest, ABurstBeforeTheConsumerAsksIsOneElement)
{
    FakeNetworkManager nm;
    QDBusConnection client = nm.clientBus();
    SystemNetworkEvents events(client, false);
    // The stream is taken but not read yet, so the three changes below arrive while no consumer is
    // waiting.
    Support::Channel<std::monostate> changes = events.changes();
    ASSERT_TRUE(nm.flush(client));
    for (int i = 0; i < 3; ++i)
        networkEventsChange(nm, QStringLiteral("PrimaryConnection"));
    ASSERT_TRUE(nm.flush(client));

    // A single take returns true for all three changes together.
    EXPECT_TRUE(TestSupport::runTask(networkEventsTakeOne(changes)));
    // Nothing more is buffered: a consumer waiting now gets only the next change.
    auto counter = std::make_shared<NetworkEventsCounter>();
    Support::CancellationSource source;
    // The counter takes over the same stream. It is still 0 after a run, so the burst left nothing
    // behind.
    networkEventsCount(std::move(changes), counter, source.token());
    TestSupport::runPending();
    EXPECT_EQ(counter->count, 0);
    source.cancel();
    TestSupport::runPending();
}

TEST(SystemNetworkEventsTest, EachStreamHasItsOwnMonitorUntilItsConsumerGoes)
{
    FakeNetworkManager nm;
    QDBusConnection client = nm.clientBus();
    SystemNetworkEvents events(client, false);
    // liveMonitors is static and counts across the whole process. The test therefore compares
    // against its value at the start, not against zero.
    const int alive = SystemNetworkEvents::liveMonitors();
    auto first = std::make_shared<NetworkEventsCounter>();
    auto second = std::make_shared<NetworkEventsCounter>();
    Support::CancellationSource firstSource;
    Support::CancellationSource secondSource;
    networkEventsCount(events.changes(), first, firstSource.token());
    networkEventsCount(events.changes(), second, secondSource.token());
    // Each changes() call creates its own stream, and each stream adds one live monitor straight
    // away.
    EXPECT_EQ(SystemNetworkEvents::liveMonitors(), alive + 2);
    ASSERT_TRUE(nm.flush(client));

    networkEventsChange(nm, QStringLiteral("State"));
    // A single change reaches both streams.
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return first->count == 1 && second->count == 1; }));

    firstSource.cancel();
    // Once its consumer is cancelled, the first stream's monitor goes. The drop is waited for
    // because it may happen on a later turn.
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return SystemNetworkEvents::liveMonitors() == alive + 1; }));
    EXPECT_TRUE(first->ended);

    auto third = std::make_shared<NetworkEventsCounter>();
    Support::CancellationSource thirdSource;
    // A stream opened after the first one ended gets a monitor of its own. The next change counts
    // for the second and third streams, while the first stays at 1.
    networkEventsCount(events.changes(), third, thirdSource.token());
    ASSERT_TRUE(nm.flush(client));
    networkEventsChange(nm, QStringLiteral("State"));
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return third->count == 1 && second->count == 2; }));
    EXPECT_EQ(first->count, 1);
    secondSource.cancel();
    thirdSource.cancel();
    // With every consumer gone, the count is back where it started.
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return SystemNetworkEvents::liveMonitors() == alive; }));
}

TEST(SystemNetworkEventsTest, WithoutABusOrNetworkManagerTheStreamStaysSilent)
{
    // The first pass uses a named connection that was never opened. The second uses a bus on which
    // the NetworkManager name has been released.
    for (const bool withBus : {false, true}) {
        std::unique_ptr<FakeNetworkManager> nm;
        QDBusConnection bus(QStringLiteral("networkEventsNoBus"));
        if (withBus) {
            nm = std::make_unique<FakeNetworkManager>();
            nm->releaseName();
            bus = nm->clientBus();
        }
        TestSupport::LogCapture log;
        SystemNetworkEvents events(bus, false);
        auto counter = std::make_shared<NetworkEventsCounter>();
        Support::CancellationSource source;
        networkEventsCount(events.changes(), counter, source.token());
        // Exactly one "unavailable" line is expected in each pass, and the log capture is created
        // afresh for each pass.
        EXPECT_TRUE(PlayerModelFixture::waitUntil(
            [&] { return log.lines().filter(QStringLiteral("network change events unavailable")).size() == 1; }))
            << withBus;
        if (nm) {
            ASSERT_TRUE(nm->flush(bus));
        }
        TestSupport::runPending();
        EXPECT_EQ(counter->count, 0);
        // The failure leaves the stream open but silent rather than ended; only the cancel below
        // releases the counter.
        EXPECT_FALSE(counter->ended);
        source.cancel();
        TestSupport::runPending();
    }
}
