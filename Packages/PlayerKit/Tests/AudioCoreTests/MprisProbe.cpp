/*
 * Drives the adapter from a second connection so every request really crosses the bus. Each call
 * is sent asynchronously and its reply is awaited by spinning this thread's event loop in
 * waitUntil, which is also what lets the adapter, serving on the same thread, answer at all.
 * Property reads and writes go through the standard Properties interface's Get and Set. The
 * constructor subscribes to PropertiesChanged and Seeked on the adapter's service and path, and
 * the two slots append what arrives, in arrival order, to changes and seeks.
 */
#include "MprisProbe.h"

#include "AudioCore/NowPlaying/MprisNowPlayingCenter.h"

#include <QDBusArgument>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

using AudioCore::MprisNowPlayingCenter;

namespace {
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
} // namespace

MprisProbe::MprisProbe(QDBusConnection client) : client_(std::move(client))
{
    client_.connect(MprisNowPlayingCenter::serviceName(), MprisNowPlayingCenter::objectPath(),
                    kProperties, QStringLiteral("PropertiesChanged"), this,
                    SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    client_.connect(MprisNowPlayingCenter::serviceName(), MprisNowPlayingCenter::objectPath(),
                    kPlayer, QStringLiteral("Seeked"), this, SLOT(onSeeked(qlonglong)));
}

// The 10 s watchdog timer matters because WaitForMoreEvents blocks until some event arrives; if
// nothing ever comes, its timeout is the event that wakes the loop so the deadline can be checked
// and false returned.
bool MprisProbe::waitUntil(const std::function<bool()>& done)
{
    // Waits for events, not for time: the watchdog only wakes the loop at the deadline.
    const QDeadlineTimer deadline(10000);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.start(10000);
    QEventLoop loop;
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

QDBusMessage MprisProbe::call(const QString& interface, const QString& method,
                              const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        MprisNowPlayingCenter::serviceName(), MprisNowPlayingCenter::objectPath(), interface,
        method);
    message.setArguments(arguments);
    // asyncCall rather than a blocking call, so the adapter can run and answer while waitUntil
    // processes events; on a timeout the watcher is unfinished and the reply returned is not a
    // ReplyMessage.
    QDBusPendingCallWatcher watcher(client_.asyncCall(message));
    waitUntil([&] { return watcher.isFinished(); });
    return watcher.reply();
}

QVariant MprisProbe::property(const QString& interface, const QString& name)
{
    const QDBusMessage reply = call(kProperties, QStringLiteral("Get"), {interface, name});
    // An error reply or an empty argument list yields an invalid QVariant, so comparisons in the
    // tests fail instead of indexing an empty list.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get answers with a D-Bus variant, which arrives wrapped in QDBusVariant and must be
    // unwrapped to reach the value.
    return reply.arguments().first().value<QDBusVariant>().variant();
}

QVariant MprisProbe::playerProperty(const QString& name)
{
    return property(kPlayer, name);
}

QVariantMap MprisProbe::metadata()
{
    const QVariant value = playerProperty(QStringLiteral("Metadata"));
    QVariantMap map;
    // Metadata is a string-to-variant map that arrives as a QDBusArgument and has to be
    // demarshalled into a QVariantMap before keys can be read.
    value.value<QDBusArgument>() >> map;
    return map;
}

QDBusMessage MprisProbe::setProperty(const QString& interface, const QString& name,
                                     const QVariant& value)
{
    // Set takes its value as a D-Bus variant, so the value is wrapped in QDBusVariant; sent bare
    // it would go out with its own type rather than as a variant.
    return call(kProperties, QStringLiteral("Set"),
                {interface, name, QVariant::fromValue(QDBusVariant(value))});
}

void MprisProbe::sync()
{
    playerProperty(QStringLiteral("PlaybackStatus"));
}

void MprisProbe::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                     const QStringList&)
{
    // Changes on other interfaces are dropped, so changes holds only player-interface signals.
    if (interface == kPlayer)
        changes.append(changed);
}

void MprisProbe::onSeeked(qlonglong position)
{
    seeks.append(position);
}
