/*
 * Runs a private dbus-daemon for tests. The constructor starts it and reads the bus address it
 * prints. connect() opens uniquely named connections to that address. The destructor disconnects
 * each connection before killing the daemon.
 */
#include "PrivateSessionBus.h"

#include <QUuid>

PrivateSessionBus::PrivateSessionBus()
{
    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                          QStringLiteral("--print-address")});
    daemon_.start(QIODevice::ReadOnly);
    // If the daemon fails to start, the address stays empty and isRunning() reports false.
    if (!daemon_.waitForStarted(10000))
        return;
    // The daemon prints its address once it listens; wait for the whole line.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10000)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus()
{
    for (const QString& name : std::as_const(connections_))
        QDBusConnection::disconnectFromBus(name);
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.kill();
        daemon_.waitForFinished(10000);
    }
}

QDBusConnection PrivateSessionBus::connect(const QString& name)
{
    // Qt hands back the existing connection for a name it already knows, so a UUID suffix makes
    // each call open a new one.
    const QString unique = name + u'-' + QUuid::createUuid().toString(QUuid::Id128);
    connections_.append(unique);
    return QDBusConnection::connectToBus(address_, unique);
}
