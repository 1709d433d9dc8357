// NetworkManager on D-Bus as the system adapters read it: the service, object and interface
// names, and one property read bounded by a deadline, blocking or awaited. A broken or hostile
// service on the bus answers whatever it likes, so a read gives the value only when the call
// succeeded; the caller checks its type.
//
// Threads: the blocking read runs on the caller's thread without processing events
// (QDBus::Block); the awaited read resumes on the awaiting thread.
#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QString>
#include <QVariant>

#include <optional>

namespace Tavlen::NetworkManagerBus {

QString service();             // "org.freedesktop.NetworkManager"
QString managerPath();         // "/org/freedesktop/NetworkManager"
QString managerInterface();    // "org.freedesktop.NetworkManager"
QString deviceInterface();     // "org.freedesktop.NetworkManager.Device"
QString wirelessInterface();   // "org.freedesktop.NetworkManager.Device.Wireless"
QString accessPointInterface(); // "org.freedesktop.NetworkManager.AccessPoint"
QString propertiesInterface(); // "org.freedesktop.DBus.Properties"

// One property of an object of NetworkManager.
struct PropertyRead {
    QString path;
    QString interface;
    QString property;
};

// How a read ended.
struct PropertyAnswer {
    enum class Kind { value, error, timedOut };
    Kind kind = Kind::error;
    QVariant value; // the property's value, unwrapped from its variant, for `value`
};

// org.freedesktop.DBus.Properties.Get with what is left of `deadline` as the call's timeout. A
// deadline already passed gives timedOut without a call; an unconnected bus gives error.
PropertyAnswer getBlocking(const QDBusConnection& bus, const PropertyRead& read, const QDeadlineTimer& deadline);
QCoro::Task<PropertyAnswer> get(QDBusConnection bus, PropertyRead read, QDeadlineTimer deadline);

} // namespace Tavlen::NetworkManagerBus
