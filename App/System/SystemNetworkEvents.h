// Network changes from NetworkManager's signals on the system bus and, in the application,
// QNetworkInformation's reachability and transport medium. Each changes() starts its own
// monitor (NetworkChangeMonitor) feeding a newest-1 channel, so a burst arrives as one element;
// the state at the call is not reported and the first real change is (these sources report
// changes only, so nothing is dropped at the start). When the consumer goes, the channel's
// termination ends that monitor on the GUI thread. Without a bus or NetworkManager the stream
// stays open and silent.
//
// One change reported by both sources may come as two elements; the buffer of one and the
// selection controller's quiet period fold them.
//
// Threads: the GUI thread; the termination may come from any thread.
#pragma once

#include "MusicAssistantKit/Discovery/NetworkChangeSource.h"

#include <QDBusConnection>
#include <QObject>

#include <memory>

namespace Tavlen {

class SystemNetworkEvents final : public MusicAssistantKit::NetworkChangeSource {
public:
    // QNetworkInformation needs NetworkManager on the system bus; tests pass false.
    explicit SystemNetworkEvents(QDBusConnection bus = QDBusConnection::systemBus(), bool useNetworkInformation = true);
    // Ends the monitors still running; their streams stay open and silent.
    ~SystemNetworkEvents() override;

    // NetworkChangeSource
    Support::Channel<std::monostate> changes() override;

    // Monitors alive in the process.
    static int liveMonitors();

private:
    QDBusConnection bus_;
    bool useNetworkInformation_;
    // The parent of every running monitor.
    std::unique_ptr<QObject> monitors_;
};

} // namespace Tavlen
