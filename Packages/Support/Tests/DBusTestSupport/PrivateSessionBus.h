// A D-Bus daemon of the tests' own, never the user's session bus (dbus-daemon --session --nofork
// --print-address): started on construction, killed on destruction. connect() opens a named
// connection to it; each is closed when the bus goes.
//
// shared() is the one bus of a test process, started on first use and stopped when the
// application object goes; a test that needs the bus at a known place makes its own, listening
// on a socket in a folder it chose.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace DBusTestSupport {

class PrivateSessionBus {
public:
    // Listens where the session configuration says, or on "<socketFolder>/bus" when a folder is
    // given (the folder must exist).
    explicit PrivateSessionBus(const QString& socketFolder = QString());
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // The process's one bus; call on the main thread.
    static PrivateSessionBus& shared();

    bool isRunning() const { return !address_.isEmpty(); }
    // The bus address, as DBUS_SESSION_BUS_ADDRESS would hold it; empty when the daemon did not
    // start.
    const QString& address() const { return address_; }

    // A new connection whose name starts with `name` (made unique).
    QDBusConnection connect(const QString& name);

private:
    QProcess daemon_;
    QString address_;
    QStringList connections_;
};

} // namespace DBusTestSupport
