// One running follower of network changes, for one stream of SystemNetworkEvents: connections
// to NetworkManager's PropertiesChanged on its manager object (the keys that a move between
// networks changes) and, when given, to QNetworkInformation's reachability and medium. Each
// change pushes one empty element into the stream's newest-1 buffer. Destroying the monitor
// drops its match and connections; nothing is pushed afterwards.
//
// Threads: the GUI thread.
#pragma once

#include "Support/Channel.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <variant>

class QNetworkInformation;

namespace Tavlen {

class NetworkChangeMonitor final : public QObject {
    Q_OBJECT

public:
    // Follows `bus` and, when not null, `information`.
    NetworkChangeMonitor(QDBusConnection bus, QNetworkInformation* information,
                         Support::ChannelSender<std::monostate> sender, QObject* parent = nullptr);
    ~NetworkChangeMonitor() override;

    // Monitors alive in the process (tests follow their teardown).
    static int liveCount();

private Q_SLOTS:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void push();
    void checkService();

    QDBusConnection bus_;
    bool followsBus_ = false;
    Support::ChannelSender<std::monostate> sender_;
};

} // namespace Tavlen
