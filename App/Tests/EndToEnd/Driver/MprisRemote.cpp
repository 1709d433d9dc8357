/*
 * Talks to the player's MPRIS object over the session bus with blocking calls, each bounded at 5
 * s. All reads go through one helper that calls Properties.Get and unwraps the QDBusVariant. A
 * missing name or an error reply yields an invalid QVariant, which the getters turn into an empty
 * string, false or no value. Commands are plain method calls whose replies are discarded.
 */
#include "MprisRemote.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariantMap>

namespace TavlenEndToEnd {

namespace {

const QString mprisRemoteService = QStringLiteral("org.mpris.MediaPlayer2.tavlen");
const QString mprisRemotePath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString mprisRemotePlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

const QString mprisRemoteRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString mprisRemoteProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// interface defaults to the Player interface; only canRaise() reads from the root
// org.mpris.MediaPlayer2 interface.
QVariant mprisRemoteProperty(const QString& name, const QString& interface = mprisRemotePlayer)
{
    QDBusMessage get = QDBusMessage::createMethodCall(mprisRemoteService, mprisRemotePath, mprisRemoteProperties,
                                                      QStringLiteral("Get"));
    get << interface << name;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get replies with one variant argument, and the caller wants the value inside it.
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

} // namespace

QString MprisRemote::playbackStatus()
{
    return mprisRemoteProperty(QStringLiteral("PlaybackStatus")).toString();
}

QString MprisRemote::title()
{
    const QVariant metadata = mprisRemoteProperty(QStringLiteral("Metadata"));
    QVariantMap map;
    // Metadata is an a{sv} map that may arrive still marshalled as a QDBusArgument, in which case
    // it is streamed into the map; otherwise toMap() converts it.
    if (metadata.canConvert<QDBusArgument>())
        metadata.value<QDBusArgument>() >> map;
    else
        map = metadata.toMap();
    return map.value(QStringLiteral("xesam:title")).toString();
}

void MprisRemote::call(const QString& method)
{
    const QDBusMessage message =
        QDBusMessage::createMethodCall(mprisRemoteService, mprisRemotePath, mprisRemotePlayer, method);
    // The reply is ignored, errors included; tests observe the effect through the properties.
    QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
}

void MprisRemote::raise()
{
    const QDBusMessage message = QDBusMessage::createMethodCall(mprisRemoteService, mprisRemotePath, mprisRemoteRoot,
                                                                QStringLiteral("Raise"));
    QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
}

bool MprisRemote::canRaise()
{
    return mprisRemoteProperty(QStringLiteral("CanRaise"), mprisRemoteRoot).toBool();
}

std::optional<qint64> MprisRemote::position()
{
    const QVariant value = mprisRemoteProperty(QStringLiteral("Position"));
    // An invalid value means no reply, so a real position of 0 stays distinct from an absent
    // player.
    if (!value.isValid())
        return std::nullopt;
    return value.toLongLong();
}

bool MprisRemote::canSeek()
{
    return mprisRemoteProperty(QStringLiteral("CanSeek")).toBool();
}

void MprisRemote::seek(qint64 offset)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(mprisRemoteService, mprisRemotePath, mprisRemotePlayer, QStringLiteral("Seek"));
    message << offset;
    QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
}

std::optional<double> MprisRemote::volume()
{
    const QVariant value = mprisRemoteProperty(QStringLiteral("Volume"));
    if (!value.isValid())
        return std::nullopt;
    return value.toDouble();
}

void MprisRemote::setVolume(double volume)
{
    QDBusMessage set = QDBusMessage::createMethodCall(mprisRemoteService, mprisRemotePath, mprisRemoteProperties,
                                                      QStringLiteral("Set"));
    // Set expects the value as a D-Bus variant, so the double is wrapped in a QDBusVariant instead
    // of being sent bare.
    set << mprisRemotePlayer << QStringLiteral("Volume") << QVariant::fromValue(QDBusVariant(volume));
    QDBusConnection::sessionBus().call(set, QDBus::Block, 5000);
}

} // namespace TavlenEndToEnd
