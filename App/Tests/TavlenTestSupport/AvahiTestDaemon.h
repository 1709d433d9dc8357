// A real avahi-daemon for the service browser's tests, confined to a network namespace of its own
// so that no multicast leaves the machine: a private bus (DBusTestSupport's PrivateSessionBus,
// listening on a socket in a temporary folder, which a daemon in another network namespace can
// reach), then `unshare --net --mount` bringing the namespace's loopback up, a tmpfs over
// /run/avahi-daemon (its pid file and socket stay private) and avahi-daemon on `lo` only, with
// DBUS_SYSTEM_BUS_ADDRESS set to that bus. Once "org.freedesktop.Avahi" is owned there, the test
// process's DBUS_SYSTEM_BUS_ADDRESS points at the bus too (for libavahi-client), until the
// daemon goes.
//
// shared() starts it once per process, on first use; it stops when the application object goes.
// It needs root (for unshare) and avahi-daemon: skipReason() says what is missing, and
// requireOrSkip() turns that into a skip — or, with CI=true, a failure.
//
// Main thread.
#pragma once

#include "DBusTestSupport/PrivateSessionBus.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace TavlenTestSupport {

class AvahiTestDaemon {
public:
    static AvahiTestDaemon& shared();
    ~AvahiTestDaemon();
    AvahiTestDaemon(const AvahiTestDaemon&) = delete;
    AvahiTestDaemon& operator=(const AvahiTestDaemon&) = delete;

    // Why the daemon does not run; none when it does.
    const std::optional<QString>& skipReason() const { return skipReason_; }
    // The daemon's fixed host name ("tavlen-avahi-test").
    static QString hostName();

private:
    AvahiTestDaemon();
    void start();

    QTemporaryDir folder_;
    std::unique_ptr<DBusTestSupport::PrivateSessionBus> bus_;
    QProcess daemon_;
    std::optional<QString> skipReason_;
    std::optional<QByteArray> previousSystemBus_;
    bool setSystemBus_ = false;
};

} // namespace TavlenTestSupport

// In a test: ends it with a skip (or a failure under CI=true) when the daemon cannot run.
#define TAVLEN_REQUIRE_AVAHI_DAEMON()                                                              \
    do {                                                                                           \
        const auto& avahiSkip = TavlenTestSupport::AvahiTestDaemon::shared().skipReason();         \
        if (avahiSkip) {                                                                           \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                               \
                FAIL() << "avahi-daemon cannot run: " << avahiSkip->toStdString();                 \
            GTEST_SKIP() << "avahi-daemon cannot run: " << avahiSkip->toStdString();               \
        }                                                                                          \
    } while (false)
