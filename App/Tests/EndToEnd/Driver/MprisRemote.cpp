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

QVariant mprisRemoteProperty(const QString& name)
{
    QDBusMessage get = QDBusMessage::createMethodCall(mprisRemoteService, mprisRemotePath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << mprisRemotePlayer << name;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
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
    QDBusConnection::sessionBus().call(message, QDBus::Block, 5000);
}

} // namespace TavlenEndToEnd
