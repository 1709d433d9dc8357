/*
 * Turns network changes from two sources into one empty push each on the channel sender:
 * QNetworkInformation's reachability and medium signals, and NetworkManager's PropertiesChanged on
 * its manager object, kept only for the manager interface and a few keys. The constructor wires
 * the Qt signals before it looks at the bus, so they still push when the system bus is absent or
 * the match fails. A process-wide counter rises in the constructor and falls in the destructor,
 * and the bus match is dropped on destruction only when it was made.
 */
#include "System/NetworkChangeMonitor.h"

#include "MusicAssistantKit/Discovery/MusicAssistantSelectionLog.h"
#include "System/NetworkManagerBus.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QNetworkInformation>

#include <atomic>

namespace Tavlen {

using MusicAssistantKit::lcMusicAssistantSelection;

namespace {

// Monitors constructed and not yet destroyed; liveCount() reads it.
std::atomic<int> networkMonitorsAlive{0};

// Each monitor logs this at most once: the constructor returns after either early log, and
// checkService() runs only once the match is made.
void networkMonitorLogUnavailable()
{
    qCInfo(lcMusicAssistantSelection) << "network change events unavailable";
}

} // namespace

NetworkChangeMonitor::NetworkChangeMonitor(QDBusConnection bus, QNetworkInformation* information,
                                           Support::ChannelSender<std::monostate> sender, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), sender_(std::move(sender))
{
    ++networkMonitorsAlive;
    // A null `information` leaves the bus as the only source of pushes.
    if (information) {
        connect(information, &QNetworkInformation::reachabilityChanged, this, &NetworkChangeMonitor::push);
        connect(information, &QNetworkInformation::transportMediumChanged, this, &NetworkChangeMonitor::push);
    }
    if (!bus_.isConnected()) {
        networkMonitorLogUnavailable();
        return;
    }
    // Remembered so the destructor removes the match only when it exists.
    followsBus_ = bus_.connect(NetworkManagerBus::service(), NetworkManagerBus::managerPath(),
                               NetworkManagerBus::propertiesInterface(), QStringLiteral("PropertiesChanged"), this,
                               SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    if (!followsBus_) {
        networkMonitorLogUnavailable();
        return;
    }
    checkService();
}

NetworkChangeMonitor::~NetworkChangeMonitor()
{
    // The arguments repeat the connect() call exactly, since only an identical service, path,
    // interface, name, receiver and slot removes the match.
    if (followsBus_)
        bus_.disconnect(NetworkManagerBus::service(), NetworkManagerBus::managerPath(),
                        NetworkManagerBus::propertiesInterface(), QStringLiteral("PropertiesChanged"), this,
                        SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    --networkMonitorsAlive;
}

int NetworkChangeMonitor::liveCount()
{
    return networkMonitorsAlive.load();
}

void NetworkChangeMonitor::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                             const QStringList& invalidated)
{
    // Moving from one Wi-Fi network to another changes neither reachability nor the medium;
    // these keys change with it.
    static const QStringList keys{QStringLiteral("PrimaryConnection"), QStringLiteral("ActiveConnections"),
                                  QStringLiteral("State"), QStringLiteral("Connectivity")};
    // PropertiesChanged names the interface whose properties changed; changes of any other
    // interface on the manager object push nothing.
    if (interface != NetworkManagerBus::managerInterface())
        return;
    for (const QString& key : keys) {
        // The first listed key found pushes once and returns, so a signal carrying both State and
        // Connectivity yields one element, not two.
        if (changed.contains(key) || invalidated.contains(key)) {
            push();
            return;
        }
    }
}

void NetworkChangeMonitor::push()
{
    sender_.push(std::monostate{});
}

// Whether NetworkManager is on the bus, asked without waiting: the stream stays open either way
// (the match follows the name should the service start later).
void NetworkChangeMonitor::checkService()
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    message << NetworkManagerBus::service();
    // The watcher is a child of the monitor, so destroying the monitor before the answer comes
    // deletes the watcher along with it.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [watcher] {
        const QDBusPendingReply<bool> reply = *watcher;
        // An error reply and a "no owner" answer both mean NetworkManager is not on the bus now,
        // and log the same line.
        if (reply.isError() || !reply.value())
            networkMonitorLogUnavailable();
        watcher->deleteLater();
    });
}

} // namespace Tavlen
