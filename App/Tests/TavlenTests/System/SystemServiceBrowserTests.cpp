// DNS-SD browsing against a real avahi-daemon confined to a network namespace of its own
// (AvahiTestDaemon), one table of live cases; ending a stream while resolutions are open; and a
// bus without a daemon.
#include "System/SystemServiceBrowser.h"

#include "DBusTestSupport/PrivateSessionBus.h"
#include "TavlenTestSupport/AvahiTestDaemon.h"
#include "TavlenTestSupport/AvahiTestPublisher.h"
#include "TavlenTestSupport/CrossThreadWait.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"

#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>

using MusicAssistantKit::MusicAssistantDiscoveredHost;
using Tavlen::AvahiBrowseSession;
using Tavlen::SystemServiceBrowser;
using TavlenTestSupport::AvahiTestPublisher;
using TavlenTestSupport::PlayerModelFixture;
using Reason = AvahiBrowseSession::FinishReason;

namespace {

// What the sessions of a browser reported, from the poll thread and the teardown worker.
struct ServiceBrowserRecord {
    // One lock guards all three fields, because the callbacks write them and the test reads them
    // on different threads.
    std::mutex mutex;
    QList<Reason> finished;
    int began = 0;
    int ended = 0;

    // The three callbacks, in this order, count a start, record a finish reason and count an end.
    // They capture this, and each test declares the record before the browser, so the record is
    // destroyed after the browser.
    AvahiBrowseSession::Observer observer()
    {
        return {[this] {
                    std::lock_guard lock(mutex);
                    ++began;
                },
                [this](Reason reason) {
                    std::lock_guard lock(mutex);
                    finished.append(reason);
                },
                [this] {
                    std::lock_guard lock(mutex);
                    ++ended;
                }};
    }
    // Returns a copy taken under the lock, so the caller can inspect it while callbacks keep
    // appending.
    QList<Reason> reasons()
    {
        std::lock_guard lock(mutex);
        return finished;
    }
    int beganCount()
    {
        std::lock_guard lock(mutex);
        return began;
    }
    int endedCount()
    {
        std::lock_guard lock(mutex);
        return ended;
    }
};

// Takes hosts as they come, on the consumer's thread.
struct ServiceBrowserHosts {
    QList<MusicAssistantDiscoveredHost> hosts;
    // Starts true and turns false for good as soon as any host is delivered on a thread other than
    // the consumer's.
    bool onConsumerThread = true;
};

QCoro::Task<void> serviceBrowserTake(Support::Channel<MusicAssistantDiscoveredHost> channel,
                                     std::shared_ptr<ServiceBrowserHosts> taken, Support::CancellationToken token)
{
    // The thread the coroutine starts on is recorded once, and every later host is compared
    // against it.
    QThread* const consumer = QThread::currentThread();
    try {
        for (;;) {
            auto taking = channel.next(token);
            const std::optional<MusicAssistantDiscoveredHost> host = co_await std::move(taking);
            if (!host)
                break;
            // The && keeps a single delivery on the wrong thread visible, even if every later host
            // arrives on the right one.
            taken->onConsumerThread = taken->onConsumerThread && QThread::currentThread() == consumer;
            // Hosts are appended in arrival order, and duplicates are kept.
            taken->hosts.append(*host);
        }
    } catch (...) {
    }
}

struct ServiceBrowserCase {
    const char* id;
    QList<AvahiTestPublisher::Service> services;
    QList<AvahiTestPublisher::Address> addresses;
    std::optional<MusicAssistantDiscoveredHost> expected; // none: nothing is found
    std::optional<Reason> awaited;                        // with none: the reason to wait for
};

// Gives gtest the case id, so a failing case is named instead of printed byte by byte.
void PrintTo(const ServiceBrowserCase& c, std::ostream* out)
{
    *out << c.id;
}

class SystemServiceBrowserLiveTest : public ::testing::TestWithParam<ServiceBrowserCase> {};

// These are the three service types the cases publish.
const QString serviceBrowserHA = QStringLiteral("_home-assistant._tcp");
const QString serviceBrowserMA = QStringLiteral("_music-assistant._tcp");
const QString serviceBrowserSendspin = QStringLiteral("_sendspin-server._tcp");

} // namespace

TEST_P(SystemServiceBrowserLiveTest, FindsTheAnnouncedHost)
{
    TAVLEN_REQUIRE_AVAHI_DAEMON();
    const ServiceBrowserCase& c = GetParam();
    AvahiTestPublisher publisher;
    ASSERT_TRUE(publisher.publish(c.services, c.addresses));

    ServiceBrowserRecord record;
    // The first argument is the resolution deadline. A short one lets the cases that find nothing
    // end by Reason::deadline well within the wait.
    SystemServiceBrowser browser(std::chrono::milliseconds(300), record.observer());
    auto taken = std::make_shared<ServiceBrowserHosts>();
    Support::CancellationSource source;
    serviceBrowserTake(browser.hosts(), taken, source.token());

    if (c.expected) {
        // contains rather than equality, so other hosts reported alongside the expected one do not
        // fail the case.
        ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return taken->hosts.contains(*c.expected); }))
            << "hosts: " << taken->hosts.size();
        EXPECT_TRUE(taken->onConsumerThread);
    } else {
        // When nothing should be found, the wait is on the finish reason written by the browser's
        // own threads; hence the cross-thread wait.
        ASSERT_TRUE(TavlenTestSupport::waitUntilAcrossThreads([&] { return record.reasons().contains(*c.awaited); }));
    }
    source.cancel();
    // Cancelling must end the whole session exactly once.
    ASSERT_TRUE(TavlenTestSupport::waitUntilAcrossThreads([&] { return record.endedCount() == 1; }));
    // Checked after the session has ended, so a host that arrived late would still be caught.
    if (!c.expected) {
        EXPECT_TRUE(taken->hosts.isEmpty());
        EXPECT_FALSE(record.reasons().contains(Reason::found));
    }
}

// Music Assistant yields the resolved address with its port, and Sendspin yields the address
// without a port. For Home Assistant, an internal_url naming a .local host is taken as is, and a
// public internal_url is passed over for an IP in base_url. With only public URLs, the resolved
// address is used instead. A host name with no address, or with only an IPv6 one, finds nothing
// and ends by the deadline.
INSTANTIATE_TEST_SUITE_P(
    SystemServiceBrowserLive, SystemServiceBrowserLiveTest,
    ::testing::Values(
        ServiceBrowserCase{"musicAssistantWithPort",
                           {{QStringLiteral("Music"), serviceBrowserMA, 18095, {}, {}}},
                           {},
                           MusicAssistantDiscoveredHost{QStringLiteral("127.0.0.1"), 18095},
                           std::nullopt},
        ServiceBrowserCase{"sendspinWithoutPort",
                           {{QStringLiteral("Speaker"), serviceBrowserSendspin, 8927, {}, {}}},
                           {},
                           MusicAssistantDiscoveredHost{QStringLiteral("127.0.0.1"), std::nullopt},
                           std::nullopt},
        ServiceBrowserCase{"homeAssistantLocalInternalURL",
                           {{QStringLiteral("Home"), serviceBrowserHA, 8123,
                             {"internal_url=http://homeassistant.local:8123"}, QStringLiteral("nowhere.local")}},
                           {},
                           MusicAssistantDiscoveredHost{QStringLiteral("homeassistant.local"), std::nullopt},
                           std::nullopt},
        ServiceBrowserCase{"homeAssistantBaseURLAfterAPublicOne",
                           {{QStringLiteral("Home"), serviceBrowserHA, 8123,
                             {"internal_url=https://ha.example.com", "base_url=http://127.0.0.9:8123"},
                             QStringLiteral("nowhere.local")}},
                           {},
                           MusicAssistantDiscoveredHost{QStringLiteral("127.0.0.9"), std::nullopt},
                           std::nullopt},
        ServiceBrowserCase{"homeAssistantPublicHostsOnlyIsResolved",
                           {{QStringLiteral("Home"), serviceBrowserHA, 8123,
                             {"internal_url=https://ha.example.com", "base_url=https://ha.example.org"}, {}}},
                           {},
                           MusicAssistantDiscoveredHost{QStringLiteral("127.0.0.1"), std::nullopt},
                           std::nullopt},
        ServiceBrowserCase{"hostWithoutAddressEndsByTheDeadline",
                           {{QStringLiteral("Music"), serviceBrowserMA, 18095, {}, QStringLiteral("nowhere.local")}},
                           {},
                           std::nullopt,
                           Reason::deadline},
        ServiceBrowserCase{"ipv6OnlyHostIsNotFound",
                           {{QStringLiteral("Music"), serviceBrowserMA, 18095, {}, QStringLiteral("v6only.local")}},
                           {{QStringLiteral("v6only.local"), QStringLiteral("::1")}},
                           std::nullopt,
                           Reason::deadline}),
    [](const ::testing::TestParamInfo<ServiceBrowserCase>& info) { return std::string(info.param.id); });

TEST(SystemServiceBrowserTest, EndingTheStreamFreesOpenResolutions)
{
    TAVLEN_REQUIRE_AVAHI_DAEMON();
    AvahiTestPublisher publisher;
    // Both services point at a host name that never resolves, so each resolution stays open once
    // it has begun.
    ASSERT_TRUE(publisher.publish({{QStringLiteral("Music"), serviceBrowserMA, 18095, {}, QStringLiteral("nowhere.local")},
                                   {QStringLiteral("Speaker"), serviceBrowserSendspin, 8927, {},
                                    QStringLiteral("nowhere.local")}}));
    ServiceBrowserRecord record;
    // A deadline that never comes within the test: the resolutions stay open until the end.
    SystemServiceBrowser browser(std::chrono::hours(1), record.observer());
    auto taken = std::make_shared<ServiceBrowserHosts>();
    Support::CancellationSource source;
    serviceBrowserTake(browser.hosts(), taken, source.token());
    // At least one start per published service is awaited before cancelling, so open resolutions
    // exist when the stream ends.
    ASSERT_TRUE(TavlenTestSupport::waitUntilAcrossThreads([&] { return record.beganCount() >= 2; }));
    source.cancel();
    ASSERT_TRUE(TavlenTestSupport::waitUntilAcrossThreads([&] { return record.endedCount() == 1; }));
    // Every resolution that began ended by the cancellation, none by anything else.
    EXPECT_EQ(record.reasons().size(), record.beganCount());
    for (const Reason reason : record.reasons())
        EXPECT_EQ(reason, Reason::cancelled);
    // Queued deliveries get a run before the check, so a host sent just before the end would still
    // appear.
    TestSupport::runPending();
    EXPECT_TRUE(taken->hosts.isEmpty());
}

// libdbus reads the system bus's address once per process, so the bus without a daemon is
// checked in a process of its own: one that has met the test daemon would keep reaching it.
static bool serviceBrowserFailsOnABusWithoutADaemon()
{
    // A bus of its own with no Avahi on it stands for the system bus.
    QTemporaryDir folder;
    DBusTestSupport::PrivateSessionBus bus(folder.path());
    // If the temporary folder or the private bus cannot be set up, false is returned and the exit
    // code reports a failure.
    if (!folder.isValid() || !bus.isRunning())
        return false;
    // The address is set before the browser is built, so its system-bus connection reaches the
    // private bus with no Avahi on it.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toUtf8());
    TestSupport::LogCapture log;
    ServiceBrowserRecord record;
    SystemServiceBrowser browser(std::chrono::milliseconds(300), record.observer());
    auto taken = std::make_shared<ServiceBrowserHosts>();
    Support::CancellationSource source;
    serviceBrowserTake(browser.hosts(), taken, source.token());
    const bool eachFailed = TavlenTestSupport::waitUntilAcrossThreads(
        [&] { return log.lines().filter(QStringLiteral("browser failed")).size() == 3; });
    TestSupport::runPending();
    // The failures neither delivered a host nor ended the session; ended is still 0 before the
    // cancel.
    const bool openAndEmpty = taken->hosts.isEmpty() && record.endedCount() == 0;
    source.cancel();
    const bool endedOnCancel = TavlenTestSupport::waitUntilAcrossThreads([&] { return record.endedCount() == 1; });
    // All three checks are folded into one value, because the child process can report only its
    // exit code.
    return eachFailed && openAndEmpty && endedOnCancel;
}

TEST(SystemServiceBrowserTest, WithoutADaemonEachBrowserFailsAndTheStreamStaysOpen)
{
    // The threadsafe style runs the test in a freshly started copy of the binary rather than a
    // fork, so libdbus there has not yet read a system-bus address.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _Exit ends the child at once with 0 for success, skipping destructors and exit handlers. The
    // empty pattern accepts any output.
    EXPECT_EXIT(std::_Exit(serviceBrowserFailsOnABusWithoutADaemon() ? 0 : 1), testing::ExitedWithCode(0), "");
}
