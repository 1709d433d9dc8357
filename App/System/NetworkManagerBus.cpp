/*
 * Builds Properties.Get calls on NetworkManager's objects and turns their replies into a
 * PropertyAnswer. Both reads take the same steps: an unconnected bus gives error, a deadline
 * already passed gives timedOut without any call, and otherwise the message goes out with the
 * remaining time as its D-Bus timeout. They differ only in whether the calling thread blocks or
 * the coroutine suspends. networkManagerAnswer() then sorts the reply into a value, a timeout or
 * an error.
 */
#include "System/NetworkManagerBus.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <qcorodbuspendingcall.h>

#include <algorithm>
#include <limits>

namespace Tavlen::NetworkManagerBus {

namespace {

QDBusMessage networkManagerGetMessage(const PropertyRead& read)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(service(), read.path, propertiesInterface(), QStringLiteral("Get"));
    message << read.interface << read.property;
    return message;
}

// At least 1 ms: QtDBus reads 0 and below as "the default of 25 s".
int networkManagerTimeoutMs(const QDeadlineTimer& deadline)
{
    // With 1500 ms left the timeout is 1500. A deadline that passed between the caller's
    // hasExpired() check and here gives 0, which becomes 1. Remaining time above INT_MAX is cut to
    // INT_MAX.
    return int(std::clamp<qint64>(deadline.remainingTime(), 1, std::numeric_limits<int>::max()));
}

PropertyAnswer networkManagerAnswer(const QDBusMessage& reply)
{
    // NoReply, Timeout and TimedOut all become timedOut, so a call the bus gave up on reads the
    // same as a deadline already passed. Every other error name is error.
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QDBusError::ErrorType error = QDBusError(reply).type();
        const bool timedOut = error == QDBusError::NoReply || error == QDBusError::Timeout ||
                              error == QDBusError::TimedOut;
        return {timedOut ? PropertyAnswer::Kind::timedOut : PropertyAnswer::Kind::error, {}};
    }
    // Get answers with exactly one argument. A reply with none or several, or any message type
    // other than a reply, is error.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return {PropertyAnswer::Kind::error, {}};
    const QVariant argument = reply.arguments().constFirst();
    // Get wraps the value in a variant. A bare value in its place is error rather than being taken
    // as the value.
    if (argument.metaType() != QMetaType::fromType<QDBusVariant>())
        return {PropertyAnswer::Kind::error, {}};
    // The inner value is passed on unchecked; its type is for the caller to test.
    return {PropertyAnswer::Kind::value, qvariant_cast<QDBusVariant>(argument).variant()};
}

} // namespace

QString service() { return QStringLiteral("org.freedesktop.NetworkManager"); }
QString managerPath() { return QStringLiteral("/org/freedesktop/NetworkManager"); }
QString managerInterface() { return QStringLiteral("org.freedesktop.NetworkManager"); }
QString deviceInterface() { return QStringLiteral("org.freedesktop.NetworkManager.Device"); }
QString wirelessInterface() { return QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless"); }
QString accessPointInterface() { return QStringLiteral("org.freedesktop.NetworkManager.AccessPoint"); }
QString propertiesInterface() { return QStringLiteral("org.freedesktop.DBus.Properties"); }

PropertyAnswer getBlocking(const QDBusConnection& bus, const PropertyRead& read, const QDeadlineTimer& deadline)
{
    if (!bus.isConnected())
        return {PropertyAnswer::Kind::error, {}};
    // Checked before building a call, so an expired deadline never sends a message that would run
    // with the 1 ms minimum timeout.
    if (deadline.hasExpired())
        return {PropertyAnswer::Kind::timedOut, {}};
    return networkManagerAnswer(bus.call(networkManagerGetMessage(read), QDBus::Block, networkManagerTimeoutMs(deadline)));
}

QCoro::Task<PropertyAnswer> get(QDBusConnection bus, PropertyRead read, QDeadlineTimer deadline)
{
    if (!bus.isConnected())
        co_return PropertyAnswer{PropertyAnswer::Kind::error, {}};
    if (deadline.hasExpired())
        co_return PropertyAnswer{PropertyAnswer::Kind::timedOut, {}};
    const QDBusPendingCall call = bus.asyncCall(networkManagerGetMessage(read), networkManagerTimeoutMs(deadline));
    auto waiting = qCoro(call).waitForFinished();
    // Resumes with the reply, or with an error message once the bus timeout set above has run out.
    const QDBusMessage reply = co_await std::move(waiting);
    co_return networkManagerAnswer(reply);
}

} // namespace Tavlen::NetworkManagerBus
