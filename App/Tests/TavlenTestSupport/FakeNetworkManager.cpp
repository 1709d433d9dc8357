/*
 * Runs a scripted NetworkManager. FakeNetworkManagerService holds a property table keyed by object
 * path and interface, and answers Properties.Get and GetAll from it. FakeNetworkManager owns the
 * connection, the thread the service is moved to, and the helpers that fill the table. Writes from
 * the test and reads from the service meet under the service's mutex; the stall flag and the Get
 * counter are atomics used without it. flush() lets a test wait until the signals it emitted have
 * reached a client connection.
 */
#include "TavlenTestSupport/FakeNetworkManager.h"

#include "DBusTestSupport/PrivateSessionBus.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace TavlenTestSupport {

namespace {

const QString fakeNmService = QStringLiteral("org.freedesktop.NetworkManager");
const QString fakeNmManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString fakeNmManager = QStringLiteral("org.freedesktop.NetworkManager");
const QString fakeNmDevice = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString fakeNmWireless = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
const QString fakeNmAccessPoint = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
const QString fakeNmProperties = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

// The objects behind the name: a property table per (path, interface), read on the service's
// thread, written on the test's.
class FakeNetworkManagerService final : public QDBusVirtualObject {
public:
    // Creates the path and interface entries on first write and replaces any earlier value of the
    // property.
    void set(const QString& path, const QString& interface, const QString& property, const QVariant& value)
    {
        QMutexLocker lock(&mutex_);
        objects_[path][interface].insert(property, value);
    }
    void setStalled(bool stalled) { stalled_ = stalled; }
    int gets() const { return gets_; }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // Only Properties calls are handled; calls on any other interface are left to the
        // connection.
        if (message.interface() != fakeNmProperties)
            return false;
        const QList<QVariant> arguments = message.arguments();
        if (message.member() == QLatin1String("Get") && arguments.size() == 2) {
            // Counted before the stall check, so withheld Gets count too; GetAll is never counted.
            ++gets_;
            if (stalled_)
                return true; // no reply: the caller's timeout ends the call
            QMutexLocker lock(&mutex_);
            // value() yields an empty map for an unknown path or interface, so an unknown object,
            // interface or property all end in the same UnknownObject error.
            const QVariantMap properties = objects_.value(message.path()).value(arguments.at(0).toString());
            const QString property = arguments.at(1).toString();
            if (!properties.contains(property)) {
                connection.send(message.createErrorReply(QDBusError::UnknownObject, QStringLiteral("no such object")));
                return true;
            }
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(properties.value(property)))));
            return true;
        }
        if (message.member() == QLatin1String("GetAll") && arguments.size() == 1) {
            if (stalled_)
                return true;
            QMutexLocker lock(&mutex_);
            // An unknown path or interface is answered with an empty map, not an error.
            const QVariantMap properties = objects_.value(message.path()).value(arguments.at(0).toString());
            connection.send(message.createReply(QVariant::fromValue(properties)));
            return true;
        }
        return false;
    }

private:
    mutable QMutex mutex_;
    QHash<QString, QHash<QString, QVariantMap>> objects_;
    // Atomics because the test's thread sets the flag and reads the count while the service's
    // thread uses both.
    std::atomic<bool> stalled_{false};
    std::atomic<int> gets_{0};
};

FakeNetworkManager::FakeNetworkManager()
    : connection_(DBusTestSupport::PrivateSessionBus::shared().connect(QStringLiteral("fake-network-manager")))
{
    thread_.setObjectName(QStringLiteral("FakeNetworkManager"));
    // The service is moved to thread_ and the thread is started before the object is registered,
    // so the thread is running before any call can arrive.
    service_ = new FakeNetworkManagerService;
    service_->moveToThread(&thread_);
    thread_.start();
    // The manager starts with no devices and a State of 70, both set before the name is taken.
    service_->set(fakeNmManagerPath, fakeNmManager, QStringLiteral("Devices"),
                  QVariant::fromValue(QList<QDBusObjectPath>()));
    service_->set(fakeNmManagerPath, fakeNmManager, QStringLiteral("State"), QVariant::fromValue(uint(70)));
    // SubPath lets the one object answer for every path below the manager's, such as
    // /org/freedesktop/NetworkManager/Devices/2.
    connection_.registerVirtualObject(fakeNmManagerPath, service_, QDBusConnection::SubPath);
    connection_.registerService(fakeNmService);
}

FakeNetworkManager::~FakeNetworkManager()
{
    // The name and objects go first so no new call reaches the service. The thread is then stopped
    // and waited for before the service is deleted, so deletion cannot overlap a call on thread_.
    connection_.unregisterService(fakeNmService);
    connection_.unregisterObject(fakeNmManagerPath, QDBusConnection::UnregisterTree);
    thread_.quit();
    thread_.wait();
    delete service_;
}

bool FakeNetworkManager::isRunning() const
{
    return connection_.isConnected();
}

QDBusConnection FakeNetworkManager::clientBus()
{
    return DBusTestSupport::PrivateSessionBus::shared().connect(QStringLiteral("network-manager-client"));
}

QString FakeNetworkManager::addAccessPoint(const QByteArray& ssid)
{
    // nextObject_ is shared with addDevice(): on a new fake, addAccessPoint() then addDevice()
    // yield .../AccessPoint/1 and .../Devices/2.
    const QString path = fakeNmManagerPath + QStringLiteral("/AccessPoint/") + QString::number(nextObject_++);
    service_->set(path, fakeNmAccessPoint, QStringLiteral("Ssid"), QVariant::fromValue(ssid));
    // Every new access point starts with Strength 70; only Ssid has a setter.
    service_->set(path, fakeNmAccessPoint, QStringLiteral("Strength"), QVariant::fromValue(uchar(70)));
    return path;
}

QString FakeNetworkManager::addDevice(const QVariant& deviceType, const QString& accessPoint)
{
    const QString path = fakeNmManagerPath + QStringLiteral("/Devices/") + QString::number(nextObject_++);
    service_->set(path, fakeNmDevice, QStringLiteral("DeviceType"), deviceType);
    service_->set(path, fakeNmWireless, QStringLiteral("ActiveAccessPoint"),
                  QVariant::fromValue(QDBusObjectPath(accessPoint)));
    // devices_ lists only devices added here. setDevices() does not change it, so the next
    // addDevice() rewrites "Devices" as devices_ plus the new device, dropping any list set
    // directly.
    devices_.append(path);
    setDevices(devices_);
    return path;
}

void FakeNetworkManager::setActiveAccessPoint(const QString& device, const QString& accessPoint)
{
    // No signal is sent; a client sees the change on its next read or after emitChanged().
    service_->set(device, fakeNmWireless, QStringLiteral("ActiveAccessPoint"),
                  QVariant::fromValue(QDBusObjectPath(accessPoint)));
}

void FakeNetworkManager::setSsid(const QString& accessPoint, const QByteArray& ssid)
{
    service_->set(accessPoint, fakeNmAccessPoint, QStringLiteral("Ssid"), QVariant::fromValue(ssid));
}

void FakeNetworkManager::setDevices(const QStringList& devices)
{
    QList<QDBusObjectPath> paths;
    for (const QString& device : devices)
        paths.append(QDBusObjectPath(device));
    service_->set(fakeNmManagerPath, fakeNmManager, QStringLiteral("Devices"), QVariant::fromValue(paths));
}

void FakeNetworkManager::emitChanged(const QString& path, const QString& interface, const QVariantMap& changed)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, fakeNmProperties, QStringLiteral("PropertiesChanged"));
    // The arguments follow PropertiesChanged's signature: the interface, the changed values and an
    // empty list of invalidated properties.
    signal << interface << changed << QStringList();
    connection_.send(signal);
}

bool FakeNetworkManager::flush(QDBusConnection client)
{
    // The marker uses its own interface and path, apart from every NetworkManager object.
    const QString interface = QStringLiteral("org.example.TavlenTest");
    const QString path = QStringLiteral("/org/example/TavlenTest");
    FakeNetworkManagerMarker marker;
    client.connect(QString(), path, interface, QStringLiteral("Marker"), &marker, SLOT(mark()));
    // The match is in place at the daemon once a round trip on `client` has returned.
    client.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                               QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    // Sent on connection_, the same connection emitChanged() uses, so the bus delivers it to
    // `client` after every signal emitted before.
    connection_.send(QDBusMessage::createSignal(path, interface, QStringLiteral("Marker")));
    QDeadlineTimer bound(10000);
    // Events are processed in slices of at most 50 ms so `client` can dispatch. The loop ends when
    // the marker arrives or after 10 s.
    while (!marker.received && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Disconnected before returning because `marker` lives in this stack frame.
    client.disconnect(QString(), path, interface, QStringLiteral("Marker"), &marker, SLOT(mark()));
    return marker.received;
}

void FakeNetworkManager::stall()
{
    // Gets and GetAlls that arrive while stalled are never answered, even after resume(); only
    // later calls get replies.
    service_->setStalled(true);
}

void FakeNetworkManager::resume()
{
    service_->setStalled(false);
}

void FakeNetworkManager::releaseName()
{
    // Only the name is dropped. The object stays registered on connection_, so takeName() alone
    // makes the service answer again.
    connection_.unregisterService(fakeNmService);
}

void FakeNetworkManager::takeName()
{
    connection_.registerService(fakeNmService);
}

int FakeNetworkManager::getCount() const
{
    return service_->gets();
}

} // namespace TavlenTestSupport
