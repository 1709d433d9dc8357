/*
 * Gives each changes() caller its own channel, holding only the newest element, fed by a
 * NetworkChangeMonitor parented to monitors_; the monitor is deleted on the GUI thread once that
 * channel terminates. The reachability backend is loaded lazily, at most once per process, and
 * shared by every monitor.
 */
#include "System/SystemNetworkEvents.h"

#include "MusicAssistantKit/Discovery/MusicAssistantSelectionLog.h"
#include "System/NetworkChangeMonitor.h"

#include <QCoreApplication>
#include <QNetworkInformation>
#include <QPointer>

namespace Tavlen {

namespace {

// QNetworkInformation's backend, loaded once per process before the first subscription; null
// when none loads (no NetworkManager on the system bus).
QNetworkInformation* networkEventsInformation()
{
    // The static local's initializer runs once, on the first call, and C++ makes that
    // initialization thread-safe; a failed load is kept as null as well, so later calls neither
    // retry nor log again.
    static QNetworkInformation* const information = [] {
        if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
            qCInfo(MusicAssistantKit::lcMusicAssistantSelection) << "no network information backend";
            return static_cast<QNetworkInformation*>(nullptr);
        }
        return QNetworkInformation::instance();
    }();
    return information;
}

} // namespace

SystemNetworkEvents::SystemNetworkEvents(QDBusConnection bus, bool useNetworkInformation)
    : bus_(std::move(bus)), useNetworkInformation_(useNetworkInformation), monitors_(std::make_unique<QObject>())
{
}

SystemNetworkEvents::~SystemNetworkEvents() = default;

Support::Channel<std::monostate> SystemNetworkEvents::changes()
{
    auto [channel, sender] = Support::Channel<std::monostate>::make(Support::ChannelBuffering::newest(1));
    // With false no backend is ever loaded, so the monitor hears only the bus.
    QNetworkInformation* information = useNetworkInformation_ ? networkEventsInformation() : nullptr;
    const QPointer<NetworkChangeMonitor> monitor(new NetworkChangeMonitor(bus_, information, sender, monitors_.get()));
    // Deleting monitors_ deletes every child monitor, so a posted deletion that runs after the
    // destructor finds this pointer null and does nothing.
    const QPointer<QObject> context(monitors_.get());
    sender.onTermination([monitor, context](Support::ChannelTermination) {
        // Posted, so the monitor goes on the GUI thread and never inside a push.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [monitor, context] {
                // Checked when the posted call runs on the GUI thread, not when the termination
                // arrives.
                if (context && monitor)
                    delete monitor.data();
            },
            Qt::QueuedConnection);
    });
    return std::move(channel);
}

// Counted across every SystemNetworkEvents instance, since the count belongs to
// NetworkChangeMonitor.
int SystemNetworkEvents::liveMonitors()
{
    return NetworkChangeMonitor::liveCount();
}

} // namespace Tavlen
