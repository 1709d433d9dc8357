// The Wi-Fi name from a scripted NetworkManager on the private bus: the priming read at
// construction (one table), following NetworkManager's signals afterwards, a service that stalls,
// and the authorization that is always granted.
#include "System/SystemWiFiNetwork.h"

#include "TavlenTestSupport/FakeNetworkManager.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using MusicAssistantKit::WiFiAuthorization;
using Tavlen::SystemWiFiNetwork;
using TavlenTestSupport::FakeNetworkManager;
using TavlenTestSupport::PlayerModelFixture;

namespace {

// These are the interfaces on whose objects the tests emit property changes.
const QString wifiTestWireless = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
const QString wifiTestAccessPoint = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
const QString wifiTestManager = QStringLiteral("org.freedesktop.NetworkManager");

struct WiFiNameCase {
    const char* id;
    // The script shapes the fake before SystemWiFiNetwork is built, since the name the test
    // expects is the one read at construction.
    std::function<void(FakeNetworkManager&)> script;
    std::optional<QString> expected;
};

void PrintTo(const WiFiNameCase& c, std::ostream* out)
{
    *out << c.id;
}

class SystemWiFiNetworkNameTest : public ::testing::TestWithParam<WiFiNameCase> {};

// Appends each byte as given, so an SSID can hold bytes that a string literal could not express.
QByteArray wifiTestBytes(std::initializer_list<unsigned char> bytes)
{
    QByteArray result;
    for (unsigned char byte : bytes)
        result.append(char(byte));
    return result;
}

} // namespace

TEST_P(SystemWiFiNetworkNameTest, PrimingReadGivesTheName)
{
    FakeNetworkManager nm;
    ASSERT_TRUE(nm.isRunning());
    GetParam().script(nm);
    // Nothing runs the event loop between construction and the check, so the constructor's read
    // alone must produce the name.
    SystemWiFiNetwork wifi(nm.clientBus());
    EXPECT_EQ(wifi.currentSSID(), GetParam().expected);
    // In every row, whether a name is found or not, the authorization is authorized.
    EXPECT_EQ(wifi.authorization(), WiFiAuthorization::authorized);
}

// A name counts only if it is 1 to 32 bytes and UTF-8, and it is kept untrimmed. A device that is
// not Wi-Fi gives none, as does an access point path of "/" or one naming no object. Devices are
// tried in turn, so an unassociated one is passed over for the next. A device whose type arrives
// as text is skipped even when it comes first.
INSTANTIATE_TEST_SUITE_P(
    SystemWiFiNetworkNames, SystemWiFiNetworkNameTest,
    ::testing::Values(
        WiFiNameCase{"office",
                     [](FakeNetworkManager& nm) { nm.addDevice(FakeNetworkManager::deviceTypeWiFi, nm.addAccessPoint("Office")); },
                     QStringLiteral("Office")},
        WiFiNameCase{"untrimmedUtf8",
                     [](FakeNetworkManager& nm) {
                         // The spaces and the accented letter come back unchanged, so the read
                         // neither trims nor mangles multibyte text.
                         nm.addDevice(FakeNetworkManager::deviceTypeWiFi, nm.addAccessPoint(QStringLiteral(" Café ").toUtf8()));
                     },
                     QStringLiteral(" Café ")},
        WiFiNameCase{"notUtf8",
                     [](FakeNetworkManager& nm) {
                         nm.addDevice(FakeNetworkManager::deviceTypeWiFi, nm.addAccessPoint(wifiTestBytes({0xFF, 0xFE})));
                     },
                     std::nullopt},
        WiFiNameCase{"empty",
                     [](FakeNetworkManager& nm) { nm.addDevice(FakeNetworkManager::deviceTypeWiFi, nm.addAccessPoint("")); },
                     std::nullopt},
        WiFiNameCase{"thirtyThreeBytes",
                     [](FakeNetworkManager& nm) {
                         // 33 bytes is one over the limit and gives none, while the 32-byte row
                         // below is accepted.
                         nm.addDevice(FakeNetworkManager::deviceTypeWiFi, nm.addAccessPoint(QByteArray(33, 'a')));
                     },
                     std::nullopt},
        WiFiNameCase{"thirtyTwoBytes",
                     [](FakeNetworkManager& nm) {
                         nm.addDevice(FakeNetworkManager::deviceTypeWiFi, nm.addAccessPoint(QByteArray(32, 'a')));
                     },
                     QString(32, u'a')},
        WiFiNameCase{"ethernetOnly",
                     [](FakeNetworkManager& nm) { nm.addDevice(FakeNetworkManager::deviceTypeEthernet); },
                     std::nullopt},
        WiFiNameCase{"wifiWithoutAccessPoint",
                     [](FakeNetworkManager& nm) { nm.addDevice(FakeNetworkManager::deviceTypeWiFi, QStringLiteral("/")); },
                     std::nullopt},
        WiFiNameCase{"unassociatedThenLab",
                     [](FakeNetworkManager& nm) {
                         nm.addDevice(FakeNetworkManager::deviceTypeWiFi, QStringLiteral("/"));
                         // The first Wi-Fi device has no access point, so the name comes from the
                         // second.
                         nm.addDevice(FakeNetworkManager::deviceTypeWiFi, nm.addAccessPoint("Lab"));
                     },
                     QStringLiteral("Lab")},
        WiFiNameCase{"deviceTypeAsTextIsSkipped",
                     [](FakeNetworkManager& nm) {
                         // The type is sent as the text "2" rather than a number. That device is
                         // skipped, so Office is not chosen although it comes first.
                         nm.addDevice(QStringLiteral("2"), nm.addAccessPoint("Office"));
                         nm.addDevice(FakeNetworkManager::deviceTypeWiFi, nm.addAccessPoint("Lab"));
                     },
                     QStringLiteral("Lab")},
        WiFiNameCase{"accessPointOfNoObject",
                     [](FakeNetworkManager& nm) {
                         // The path is well formed, but no object stands behind it, so the read
                         // gives none.
                         nm.addDevice(FakeNetworkManager::deviceTypeWiFi,
                                      QStringLiteral("/org/freedesktop/NetworkManager/AccessPoint/999"));
                     },
                     std::nullopt},
        WiFiNameCase{"noNetworkManager", [](FakeNetworkManager& nm) { nm.releaseName(); }, std::nullopt}),
    [](const ::testing::TestParamInfo<WiFiNameCase>& info) { return std::string(info.param.id); });

TEST(SystemWiFiNetworkTest, WithoutABusTheNameIsNone)
{
    // A named connection that was never opened: construction still completes and the name is none.
    SystemWiFiNetwork wifi(QDBusConnection(QStringLiteral("wifiNoBus")));
    EXPECT_EQ(wifi.currentSSID(), std::nullopt);
    EXPECT_EQ(wifi.authorization(), WiFiAuthorization::authorized);
}

TEST(SystemWiFiNetworkTest, RequestingAuthorizationAnswersAtOnce)
{
    SystemWiFiNetwork wifi(QDBusConnection(QStringLiteral("wifiNoBusAuthorization")));
    // Eager coroutines that never suspend: both are done before any event runs.
    std::optional<WiFiAuthorization> first;
    std::optional<WiFiAuthorization> second;
    // Both .then callbacks have already run by the checks below, with no event-loop turn in
    // between, and two calls in a row give the same answer.
    wifi.requestAuthorization().then([&first](WiFiAuthorization value) { first = value; });
    wifi.requestAuthorization().then([&second](WiFiAuthorization value) { second = value; });
    EXPECT_EQ(first, WiFiAuthorization::authorized);
    EXPECT_EQ(second, WiFiAuthorization::authorized);
}

TEST(SystemWiFiNetworkTest, FollowsASwitchOfNetworkWithOneRead)
{
    FakeNetworkManager nm;
    const QString office = nm.addAccessPoint("Office");
    const QString device = nm.addDevice(FakeNetworkManager::deviceTypeWiFi, office);
    QDBusConnection client = nm.clientBus();
    SystemWiFiNetwork wifi(client);
    ASSERT_EQ(wifi.currentSSID(), QStringLiteral("Office"));
    ASSERT_TRUE(nm.flush(client));
    int changes = 0;
    // Counts ssidChanged, to show that a change of name is signalled once.
    QObject::connect(&wifi, &SystemWiFiNetwork::ssidChanged, [&changes] { ++changes; });

    // Signal strength alone reads nothing.
    nm.emitChanged(office, wifiTestAccessPoint, {{QStringLiteral("Strength"), QVariant::fromValue(uchar(40))}});
    ASSERT_TRUE(nm.flush(client));
    // The count is still only the priming read, since a Strength change on the access point starts
    // no new read.
    EXPECT_EQ(wifi.readCount(), 1);

    nm.setActiveAccessPoint(device, nm.addAccessPoint("Lab"));
    // The device's ActiveAccessPoint change starts exactly one further read, which takes the count
    // to 2.
    nm.emitChanged(device, wifiTestWireless, {{QStringLiteral("ActiveAccessPoint"), QVariant::fromValue(uint(1))}});
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return wifi.readCount() == 2; }));
    // Waiting for idle lets the second read's result be applied before the name and the signal
    // count are checked.
    TestSupport::runTask(wifi.waitForIdle());
    EXPECT_EQ(wifi.currentSSID(), QStringLiteral("Lab"));
    // Office to Lab is a single change of name, so ssidChanged fires once.
    EXPECT_EQ(changes, 1);
}

TEST(SystemWiFiNetworkTest, NameGoesWithTheServiceAndIsReadWhenItReturns)
{
    FakeNetworkManager nm;
    nm.addDevice(FakeNetworkManager::deviceTypeWiFi, nm.addAccessPoint("Office"));
    QDBusConnection client = nm.clientBus();
    SystemWiFiNetwork wifi(client);
    ASSERT_EQ(wifi.currentSSID(), QStringLiteral("Office"));
    ASSERT_TRUE(nm.flush(client));

    nm.releaseName();
    // Losing the service empties the name. readsBefore is taken afterwards, so only reads caused
    // by the service's return are counted.
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return !wifi.currentSSID(); }));
    const qint64 readsBefore = wifi.readCount();

    nm.takeName();
    // Taking the name back starts a new read, which restores Office.
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return wifi.currentSSID().has_value(); }));
    EXPECT_EQ(wifi.currentSSID(), QStringLiteral("Office"));
    EXPECT_GT(wifi.readCount(), readsBefore);
}

TEST(SystemWiFiNetworkTest, StalledServiceEndsThePrimingReadByItsTimeout)
{
    FakeNetworkManager nm;
    nm.addDevice(FakeNetworkManager::deviceTypeWiFi, nm.addAccessPoint("Office"));
    QDBusConnection client = nm.clientBus();
    TestSupport::LogCapture log;
    // The fake stalls before construction, so the priming read gets no answer.
    nm.stall();

    // Construction ends by the read timeout, not by D-Bus's 25 s default.
    QElapsedTimer construction;
    construction.start();
    // A 50 ms read timeout. The 10 s bound leaves ample margin while still catching a wait for the
    // D-Bus default.
    SystemWiFiNetwork wifi(client, std::chrono::milliseconds(50));
    EXPECT_LT(construction.elapsed(), 10000);
    EXPECT_EQ(wifi.currentSSID(), std::nullopt);
    // A stalled read logs exactly one failure line, and the loop below checks that no line holds
    // the network's name.
    EXPECT_EQ(log.lines().filter(QStringLiteral("wifi name read failed")).size(), 1);
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("Office"))) << line.toStdString();
    nm.resume();
}

TEST(SystemWiFiNetworkTest, StalledLaterReadKeepsTheGuiThreadRunningAndEndsWithNone)
{
    FakeNetworkManager nm;
    nm.addDevice(FakeNetworkManager::deviceTypeWiFi, nm.addAccessPoint("Office"));
    QDBusConnection client = nm.clientBus();
    // Long enough that the timer below fires well inside the stalled read.
    SystemWiFiNetwork wifi(client, std::chrono::milliseconds(2000));
    ASSERT_EQ(wifi.currentSSID(), QStringLiteral("Office"));
    ASSERT_TRUE(nm.flush(client));
    // The capture starts after construction, so only lines from the later read are counted.
    TestSupport::LogCapture log;
    nm.stall();

    nm.emitChanged(QStringLiteral("/org/freedesktop/NetworkManager"), wifiTestManager,
                   {{QStringLiteral("PrimaryConnection"), QVariant::fromValue(uint(1))}});
    // The PrimaryConnection change starts read number 2, which stalls.
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return wifi.readCount() == 2; }));
    ASSERT_TRUE(wifi.isReading());
    bool timerFired = false;
    // A zero-delay timer posted during the stalled read. It fires while isReading is still true,
    // showing that the GUI thread keeps running events instead of blocking in the read.
    QTimer::singleShot(0, [&timerFired] { timerFired = true; });
    EXPECT_TRUE(PlayerModelFixture::waitUntil([&] { return timerFired || !wifi.isReading(); }));
    EXPECT_TRUE(timerFired);
    EXPECT_TRUE(wifi.isReading());
    // The wait lasts until the 2 s timeout ends the stalled read, after which the name is none.
    TestSupport::runTask(wifi.waitForIdle());
    EXPECT_EQ(wifi.currentSSID(), std::nullopt);
    EXPECT_EQ(log.lines().filter(QStringLiteral("wifi name read failed")).size(), 1);
    // No line holds the name.
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("Office"))) << line.toStdString();
    nm.resume();
}
