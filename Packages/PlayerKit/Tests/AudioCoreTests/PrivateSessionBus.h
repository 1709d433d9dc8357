// A D-Bus daemon of the test's own, never the user's session bus: started on construction
// (dbus-daemon --session --nofork --print-address), killed on destruction. connect() opens a
// named connection to it; each is closed when the bus goes.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QStringList>

class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool isRunning() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }

    QDBusConnection connect(const QString& name);

private:
    QProcess daemon_;
    QString address_;
    QStringList connections_;
};
