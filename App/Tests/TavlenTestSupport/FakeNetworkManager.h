// NetworkManager for tests, on the process's private bus (DBusTestSupport's shared bus, started
// on first use): it owns "org.freedesktop.NetworkManager" on a connection of its own and answers
// org.freedesktop.DBus.Properties.Get and GetAll for the manager, its devices and their access
// points from a scriptable model. It answers on a thread of its own, so it replies while an
// adapter's blocking call holds the test's main thread.
//
//   FakeNetworkManager nm;
//   const QString ap = nm.addAccessPoint("Office");
//   nm.addDevice(2, ap);                          // a Wi-Fi device on "Office"
//   SystemWiFiNetwork wifi(nm.clientBus());
//
// Values are stored as the QVariant to send, so a test can answer with a wrong type (a string
// for "DeviceType"). stall() withholds every reply until resume(); releaseName()/takeName() give
// up and take the service's name again. Every member is called on the test's main thread.
#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace TavlenTestSupport {

class FakeNetworkManagerService;

// Receives the marker signal of FakeNetworkManager::flush.
class FakeNetworkManagerMarker final : public QObject {
    Q_OBJECT

public:
    bool received = false;

public Q_SLOTS:
    void mark() { received = true; }
};

class FakeNetworkManager {
public:
    static constexpr uint deviceTypeEthernet = 1;
    static constexpr uint deviceTypeWiFi = 2;

    FakeNetworkManager();
    ~FakeNetworkManager();
    FakeNetworkManager(const FakeNetworkManager&) = delete;
    FakeNetworkManager& operator=(const FakeNetworkManager&) = delete;

    // False when the private bus could not start.
    bool isRunning() const;
    // A new connection to the same bus, for the adapter under test.
    QDBusConnection clientBus();

    // The model. Paths are made up as NetworkManager makes them.
    QString addAccessPoint(const QByteArray& ssid);
    // A device of `deviceType` (a uint as NetworkManager sends, or any value to send instead)
    // whose active access point is `accessPoint` ("/" for none).
    QString addDevice(const QVariant& deviceType, const QString& accessPoint = QStringLiteral("/"));
    void setActiveAccessPoint(const QString& device, const QString& accessPoint);
    void setSsid(const QString& accessPoint, const QByteArray& ssid);
    // Sets "Devices" to exactly these paths (also to paths of no object).
    void setDevices(const QStringList& devices);

    // Emits PropertiesChanged from `path` for `interface` with `changed`.
    void emitChanged(const QString& path, const QString& interface, const QVariantMap& changed);
    // Returns once `client` has dispatched every signal emitted before (a marker signal sent
    // after them has arrived there); false when it did not arrive within 10 s.
    bool flush(QDBusConnection client);

    void stall();
    void resume();
    void releaseName();
    void takeName();
    // Properties.Get calls answered or withheld so far.
    int getCount() const;

private:
    QDBusConnection connection_;
    QThread thread_;
    FakeNetworkManagerService* service_ = nullptr; // lives on thread_
    int nextObject_ = 1;
    QStringList devices_;
};

} // namespace TavlenTestSupport
