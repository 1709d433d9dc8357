/*
 * Keeps the Wi-Fi name from NetworkManager in ssid_. It is read once, blocking, in the
 * constructor, and later by readLoop, an awaited coroutine that follows the same WiFiNameLookup
 * steps. PropertiesChanged signals and the service's registration call trigger(), which starts
 * readLoop or, while a read runs, sets readAgain_ so the loop goes round once more. idle_ is
 * replaced by a fresh completion each time a loop starts and is resolved when that loop stops.
 * serviceVanished() bumps generation_, so a read in flight then drops its result.
 */
#include "System/SystemWiFiNetwork.h"

#include "MusicAssistantKit/Discovery/MusicAssistantSelectionLog.h"
#include "System/WiFiNameLookup.h"

#include <QDBusServiceWatcher>

namespace Tavlen {

using MusicAssistantKit::lcMusicAssistantSelection;
using MusicAssistantKit::WiFiAuthorization;

namespace {

void wifiLogReadFailed()
{
    qCInfo(lcMusicAssistantSelection) << "wifi name read failed";
}

// Whether a PropertiesChanged of `interface` with these keys may change the name.
bool wifiChangeMatters(const QString& interface, const QStringList& keys)
{
    // The manager keys that may change which device or access point is active.
    static const QStringList managerKeys{QStringLiteral("Devices"), QStringLiteral("PrimaryConnection"),
                                         QStringLiteral("ActiveConnections"), QStringLiteral("State")};
    // An interface not listed leaves this empty, so no key matches and the signal is ignored.
    QStringList wanted;
    if (interface == NetworkManagerBus::managerInterface())
        wanted = managerKeys;
    else if (interface == NetworkManagerBus::wirelessInterface())
        wanted = {QStringLiteral("ActiveAccessPoint")};
    else if (interface == NetworkManagerBus::accessPointInterface())
        wanted = {QStringLiteral("Ssid")};
    for (const QString& key : keys) {
        if (wanted.contains(key))
            return true;
    }
    return false;
}

} // namespace

SystemWiFiNetwork::SystemWiFiNetwork(QDBusConnection bus, std::chrono::milliseconds readTimeout, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), readTimeout_(readTimeout)
{
    // Resolved at once, so waitForIdle() returns straight away when no read has ever started,
    // including without a bus.
    idle_.resolve();
    // Without a connection no read, signal or watcher is set up: the name stays none and
    // readCount() stays zero.
    if (!bus_.isConnected())
        return;

    // The priming read, blocking: no events are processed, so nothing re-enters here.
    ++readCount_;
    // One deadline covers every step of the lookup, so the whole read, not each property, is
    // bounded by readTimeout_.
    const QDeadlineTimer deadline(readTimeout_);
    WiFiNameLookup lookup;
    while (const std::optional<NetworkManagerBus::PropertyRead> read = lookup.next())
        lookup.answer(NetworkManagerBus::getBlocking(bus_, *read, deadline));
    // Only a timeout is logged; a missing or malformed property just gives none.
    if (lookup.timedOut())
        wifiLogReadFailed();
    ssid_ = lookup.result();

    // Any path of the service: the manager, its devices and their access points.
    bus_.connect(NetworkManagerBus::service(), QString(), NetworkManagerBus::propertiesInterface(),
                 QStringLiteral("PropertiesChanged"), this,
                 SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    // Registration, such as NetworkManager restarting, triggers a fresh read; unregistration
    // clears the name at once.
    watcher_ = new QDBusServiceWatcher(NetworkManagerBus::service(), bus_,
                                       QDBusServiceWatcher::WatchForRegistration |
                                           QDBusServiceWatcher::WatchForUnregistration,
                                       this);
    connect(watcher_, &QDBusServiceWatcher::serviceRegistered, this, &SystemWiFiNetwork::trigger);
    connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, &SystemWiFiNetwork::serviceVanished);
}

SystemWiFiNetwork::~SystemWiFiNetwork()
{
    if (bus_.isConnected())
        bus_.disconnect(NetworkManagerBus::service(), QString(), NetworkManagerBus::propertiesInterface(),
                        QStringLiteral("PropertiesChanged"), this,
                        SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

WiFiAuthorization SystemWiFiNetwork::authorization() const
{
    return WiFiAuthorization::authorized;
}

std::optional<QString> SystemWiFiNetwork::currentSSID() const
{
    return ssid_;
}

QCoro::Task<WiFiAuthorization> SystemWiFiNetwork::requestAuthorization()
{
    co_return WiFiAuthorization::authorized;
}

QCoro::Task<void> SystemWiFiNetwork::waitForIdle()
{
    auto waiting = idle_.wait();
    co_await std::move(waiting);
}

void SystemWiFiNetwork::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                          const QStringList& invalidated)
{
    // Invalidated keys count too: they carry no value but the property may still have changed.
    if (wifiChangeMatters(interface, changed.keys()) || wifiChangeMatters(interface, invalidated))
        trigger();
}

void SystemWiFiNetwork::trigger()
{
    // Any number of triggers during one read queue a single further round.
    if (reading_) {
        readAgain_ = true;
        return;
    }
    reading_ = true;
    // A new, unresolved completion, so callers of waitForIdle() from now on wait for this loop to
    // end.
    idle_ = Support::SharedCompletion<void>();
    // Started and not awaited; it gets a QPointer because the object may be deleted while the loop
    // is suspended on a reply.
    readLoop(QPointer<SystemWiFiNetwork>(this));
}

void SystemWiFiNetwork::serviceVanished()
{
    // A queued read is dropped; a read in flight still finishes, but its name is discarded and
    // reading_ stays true until it ends.
    ++generation_;
    readAgain_ = false;
    setSSID(std::nullopt);
}

void SystemWiFiNetwork::setSSID(std::optional<QString> ssid)
{
    // Equal values, none included, emit nothing.
    if (ssid == ssid_)
        return;
    ssid_ = std::move(ssid);
    Q_EMIT ssidChanged();
}

QCoro::Task<void> SystemWiFiNetwork::readLoop(QPointer<SystemWiFiNetwork> self)
{
    while (self) {
        // Cleared before this round's awaits, so a trigger arriving during them asks for exactly
        // one more round.
        self->readAgain_ = false;
        ++self->readCount_;
        // Taken before the first await: if the service vanishes meanwhile, generation_ moves on
        // and this result fails the comparison below.
        const quint64 generation = self->generation_;
        // Held in locals so the steps below need nothing from self, which may become null across
        // the awaits.
        const QDBusConnection bus = self->bus_;
        const QDeadlineTimer deadline(self->readTimeout_);
        WiFiNameLookup lookup;
        while (const std::optional<NetworkManagerBus::PropertyRead> read = lookup.next()) {
            auto getting = NetworkManagerBus::get(bus, *read, deadline);
            const NetworkManagerBus::PropertyAnswer answer = co_await std::move(getting);
            lookup.answer(answer);
        }
        // The object was deleted during an await; nothing of it may be touched, so idle_ is left
        // as it was.
        if (!self)
            co_return;
        if (lookup.timedOut())
            wifiLogReadFailed();
        if (generation == self->generation_)
            self->setSSID(lookup.result());
        // setSSID() emits ssidChanged, whose handlers may delete the object, so self is checked
        // again.
        if (!self || !self->readAgain_)
            break;
    }
    if (!self)
        co_return;
    // Reached only with the object alive and no round queued: every waiter on idle_ now resumes.
    self->reading_ = false;
    self->idle_.resolve();
}

} // namespace Tavlen
