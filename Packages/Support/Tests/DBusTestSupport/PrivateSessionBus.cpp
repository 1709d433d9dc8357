#include "DBusTestSupport/PrivateSessionBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QUuid>

namespace DBusTestSupport {

namespace {

PrivateSessionBus* sharedBus = nullptr;

void stopSharedBus()
{
    delete sharedBus;
    sharedBus = nullptr;
}

} // namespace

PrivateSessionBus::PrivateSessionBus(const QString& socketFolder)
{
    QStringList arguments{QStringLiteral("--session"), QStringLiteral("--nofork"),
                          QStringLiteral("--print-address")};
    if (!socketFolder.isEmpty())
        arguments.append(QStringLiteral("--address=unix:path=")
                         + QDir(socketFolder).absoluteFilePath(QStringLiteral("bus")));
    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    daemon_.setArguments(arguments);
    daemon_.start(QIODevice::ReadOnly);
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

PrivateSessionBus& PrivateSessionBus::shared()
{
    if (!sharedBus) {
        sharedBus = new PrivateSessionBus;
        // Stopped while the application object still exists, not among the static destructors
        // that run after Qt D-Bus has gone.
        qAddPostRoutine(stopSharedBus);
    }
    return *sharedBus;
}

QDBusConnection PrivateSessionBus::connect(const QString& name)
{
    const QString unique = name + u'-' + QUuid::createUuid().toString(QUuid::Id128);
    connections_.append(unique);
    return QDBusConnection::connectToBus(address_, unique);
}

} // namespace DBusTestSupport
