// Publishes DNS-SD services for the service browser's tests through a libavahi-client entry
// group on the daemon of DBUS_SYSTEM_BUS_ADDRESS (AvahiTestDaemon's): each service with its name,
// type, port, TXT entries and optional target host, and optional address records for a host.
// publish() commits the group and waits (bounded, 10 s) until it is established. The services go
// when the publisher does.
//
// Main thread; Avahi's own work runs on the publisher's poll thread.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>

typedef struct AvahiThreadedPoll AvahiThreadedPoll;
typedef struct AvahiClient AvahiClient;
typedef struct AvahiEntryGroup AvahiEntryGroup;

namespace TavlenTestSupport {

class AvahiTestPublisher {
public:
    struct Service {
        QString name;
        QString type;
        quint16 port = 0;
        QList<QByteArray> txt;
        QString host; // empty: the daemon's own host name
    };
    struct Address {
        QString host;    // e.g. "v6only.local"
        QString address; // e.g. "::1" or "127.0.0.9"
    };

    AvahiTestPublisher();
    ~AvahiTestPublisher();
    AvahiTestPublisher(const AvahiTestPublisher&) = delete;
    AvahiTestPublisher& operator=(const AvahiTestPublisher&) = delete;

    // True once every service and address is established.
    bool publish(const QList<Service>& services, const QList<Address>& addresses = {});

private:
    AvahiThreadedPoll* poll_ = nullptr;
    AvahiClient* client_ = nullptr;
    AvahiEntryGroup* group_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<bool> established_;

    friend struct AvahiTestPublisherCallbacks;
};

} // namespace TavlenTestSupport
