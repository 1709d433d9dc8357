// The system adapters on the launch path and after a change, against FakeNetworkManager on a
// private bus with three devices, the associated Wi-Fi device last:
// - the construction of SystemWiFiNetwork, its one blocking read: the main thread's CPU time
//   ("mainThreadCpuMs", target at most 5 ms) beside the wall time;
// - a read triggered by the fake's change, from the signal to ssidChanged: wall time;
// - hosts() of SystemServiceBrowser on a bus without an Avahi daemon: the main thread's time in
//   the call (it must not wait on D-Bus), the session torn down between iterations.
#include "System/SystemServiceBrowser.h"
#include "System/SystemWiFiNetwork.h"

#include "DBusTestSupport/PrivateSessionBus.h"
#include "TavlenTestSupport/FakeNetworkManager.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include <QDBusObjectPath>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>

using Tavlen::SystemServiceBrowser;
using Tavlen::SystemWiFiNetwork;
using TavlenTestSupport::FakeNetworkManager;
using TavlenTestSupport::PlayerModelFixture;

namespace {

double systemBenchThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double systemBenchWallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Ethernet, an unassociated Wi-Fi device, then the Wi-Fi device on "Office".
QString systemBenchNetwork(FakeNetworkManager& nm)
{
    nm.addDevice(FakeNetworkManager::deviceTypeEthernet);
    nm.addDevice(FakeNetworkManager::deviceTypeWiFi, QStringLiteral("/"));
    return nm.addDevice(FakeNetworkManager::deviceTypeWiFi, nm.addAccessPoint("Office"));
}

void BM_WiFiConstruction(benchmark::State& state)
{
    FakeNetworkManager nm;
    systemBenchNetwork(nm);
    QDBusConnection client = nm.clientBus();
    double cpuMs = 0;
    double wallMs = 0;
    for (auto _ : state) {
        const double wallStart = systemBenchWallMs();
        const double cpuStart = systemBenchThreadCpuMs();
        SystemWiFiNetwork wifi(client);
        cpuMs += systemBenchThreadCpuMs() - cpuStart;
        wallMs += systemBenchWallMs() - wallStart;
        if (wifi.currentSSID() != QStringLiteral("Office"))
            state.SkipWithError("the name was not read");
    }
    state.counters["mainThreadCpuMs"] = cpuMs / double(state.iterations());
    state.counters["wallMs"] = wallMs / double(state.iterations());
}

void BM_WiFiSignalTriggeredRead(benchmark::State& state)
{
    FakeNetworkManager nm;
    const QString device = systemBenchNetwork(nm);
    const QString office = nm.addAccessPoint("Office");
    const QString lab = nm.addAccessPoint("Lab");
    QDBusConnection client = nm.clientBus();
    SystemWiFiNetwork wifi(client);
    nm.flush(client);
    int changes = 0;
    QObject::connect(&wifi, &SystemWiFiNetwork::ssidChanged, [&changes] { ++changes; });
    double wallMs = 0;
    bool onLab = false;
    for (auto _ : state) {
        onLab = !onLab;
        nm.setActiveAccessPoint(device, onLab ? lab : office);
        const int before = changes;
        const double start = systemBenchWallMs();
        nm.emitChanged(device, QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless"),
                       {{QStringLiteral("ActiveAccessPoint"), QVariant::fromValue(QDBusObjectPath(onLab ? lab : office))}});
        if (!PlayerModelFixture::waitUntil([&] { return changes > before; }))
            state.SkipWithError("no ssidChanged");
        wallMs += systemBenchWallMs() - start;
    }
    state.counters["wallMs"] = wallMs / double(state.iterations());
}

void BM_HostsWithoutDaemon(benchmark::State& state)
{
    QTemporaryDir folder;
    DBusTestSupport::PrivateSessionBus bus(folder.path());
    const QByteArray previous = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toUtf8());
    std::atomic<int> ended{0};
    SystemServiceBrowser browser(std::chrono::milliseconds(300),
                                 {{}, {}, [&ended] { ++ended; }});
    double cpuMs = 0;
    double wallMs = 0;
    int started = 0;
    for (auto _ : state) {
        const double wallStart = systemBenchWallMs();
        const double cpuStart = systemBenchThreadCpuMs();
        {
            Support::Channel<MusicAssistantKit::MusicAssistantDiscoveredHost> hosts = browser.hosts();
            cpuMs += systemBenchThreadCpuMs() - cpuStart;
            wallMs += systemBenchWallMs() - wallStart;
        }
        ++started;
        state.PauseTiming();
        PlayerModelFixture::waitUntil([&] { return ended.load() == started; });
        state.ResumeTiming();
    }
    state.counters["mainThreadCpuMs"] = cpuMs / double(state.iterations());
    state.counters["wallMs"] = wallMs / double(state.iterations());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", previous);
}

} // namespace

BENCHMARK(BM_WiFiConstruction)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_WiFiSignalTriggeredRead)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_HostsWithoutDaemon)->Unit(benchmark::kMillisecond)->Iterations(20);
