/*
 * Starts avahi-daemon once per process behind a private bus and stops it when the application
 * object goes. start() runs from the constructor and stops at the first missing requirement,
 * recording why in skipReason_. Only when the daemon runs does it point the test process's
 * DBUS_SYSTEM_BUS_ADDRESS at the private bus. The destructor undoes these steps in reverse: it
 * ends the daemon, restores the variable, then drops the bus.
 */
#include "TavlenTestSupport/AvahiTestDaemon.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

namespace TavlenTestSupport {

namespace {

// The one instance; shared() creates it, and avahiTestDaemonStop() deletes it.
AvahiTestDaemon* avahiTestDaemonShared = nullptr;

// Runs as a Qt post routine when QCoreApplication is destroyed; resetting the pointer lets a later
// shared() build a new daemon.
void avahiTestDaemonStop()
{
    delete avahiTestDaemonShared;
    avahiTestDaemonShared = nullptr;
}

const QByteArray avahiTestSystemBusVariable = "DBUS_SYSTEM_BUS_ADDRESS";

const QString avahiService = QStringLiteral("org.freedesktop.Avahi");
const QString avahiServerInterface = QStringLiteral("org.freedesktop.Avahi.Server");
constexpr int avahiServerRunning = 2; // AVAHI_SERVER_RUNNING

} // namespace

// Follows the daemon's server state: StateChanged from the start, then one GetState for the state
// it had before.
class AvahiServerState : public QObject {
    Q_OBJECT
public:
    // Subscribes to StateChanged before asking GetState, so a change between the two is not lost.
    // Both answers come only while the event loop runs.
    explicit AvahiServerState(QDBusConnection bus)
    {
        bus.connect(avahiService, QStringLiteral("/"), avahiServerInterface, QStringLiteral("StateChanged"), this,
                    SLOT(stateChanged(int, QString)));
        QDBusMessage ask = QDBusMessage::createMethodCall(avahiService, QStringLiteral("/"), avahiServerInterface,
                                                          QStringLiteral("GetState"));
        bus.callWithCallback(ask, this, SLOT(stateRead(int)));
    }
    bool running() const { return running_; }

private Q_SLOTS:
    // The state latches: once running has been seen, no later state clears it.
    void stateChanged(int state, const QString&) { running_ = running_ || state == avahiServerRunning; }
    void stateRead(int state) { running_ = running_ || state == avahiServerRunning; }

private:
    bool running_ = false;
};

namespace {

} // namespace

// The first call constructs, and so starts, the daemon synchronously; that may take tens of
// seconds.
AvahiTestDaemon& AvahiTestDaemon::shared()
{
    if (!avahiTestDaemonShared) {
        avahiTestDaemonShared = new AvahiTestDaemon;
        qAddPostRoutine(avahiTestDaemonStop);
    }
    return *avahiTestDaemonShared;
}

QString AvahiTestDaemon::hostName()
{
    return QStringLiteral("tavlen-avahi-test");
}

AvahiTestDaemon::AvahiTestDaemon()
{
    start();
}

// Asks the daemon to end, kills it after 5 s if it has not, then waits up to 5 s more. The
// variable is put back only when start() got far enough to change it.
AvahiTestDaemon::~AvahiTestDaemon()
{
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) {
            daemon_.kill();
            daemon_.waitForFinished(5000);
        }
    }
    if (setSystemBus_) {
        if (previousSystemBus_)
            qputenv(avahiTestSystemBusVariable.constData(), *previousSystemBus_);
        else
            qunsetenv(avahiTestSystemBusVariable.constData());
    }
    // The bus goes last, after the daemon that was registered on it has stopped.
    bus_.reset();
}

void AvahiTestDaemon::start()
{
    if (geteuid() != 0) {
        skipReason_ = QStringLiteral("not root: unshare --net --mount needs root");
        return;
    }
    // The tools are looked up in these folders only, not in PATH.
    const QStringList system{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"),
                             QStringLiteral("/bin")};
    const QString avahi = QStandardPaths::findExecutable(QStringLiteral("avahi-daemon"), system);
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"), system);
    const QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"), system);
    if (avahi.isEmpty() || unshare.isEmpty() || ip.isEmpty()) {
        skipReason_ = QStringLiteral("avahi-daemon, unshare or ip is missing (scripts/setup installs them)");
        return;
    }
    if (!folder_.isValid()) {
        skipReason_ = QStringLiteral("no temporary folder");
        return;
    }
    // The bus listens on a socket in the temporary folder, which the daemon in its own network
    // namespace can still reach.
    bus_ = std::make_unique<DBusTestSupport::PrivateSessionBus>(folder_.path());
    if (!bus_->isRunning()) {
        skipReason_ = QStringLiteral("the private bus did not start");
        return;
    }

    const QString configuration = QDir(folder_.path()).absoluteFilePath(QStringLiteral("avahi-daemon.conf"));
    QFile file(configuration);
    if (!file.open(QIODevice::WriteOnly)) {
        skipReason_ = QStringLiteral("cannot write the daemon's configuration");
        return;
    }
    // Confines the daemon to lo, turns rate limiting off and publishes address records, but no
    // workstation or hardware records.
    file.write(QStringLiteral("[server]\nhost-name=%1\nuse-ipv4=yes\nuse-ipv6=yes\nallow-interfaces=lo\n"
                              "enable-dbus=yes\nratelimit-interval-usec=0\n"
                              "[wide-area]\nenable-wide-area=no\n"
                              "[publish]\npublish-workstation=no\npublish-hinfo=no\npublish-addresses=yes\n"
                              "publish-domain=no\n")
                   .arg(hostName())
                   .toUtf8());
    file.close();

    // The daemon sees only the namespace's own loopback; its runtime folder is a private tmpfs.
    const QString script = QStringLiteral("%1 link set lo up && %1 link set lo multicast on && "
                                          "mkdir -p /run/avahi-daemon && mount -t tmpfs tmpfs /run/avahi-daemon && "
                                          "exec %2 -f %3 --no-chroot --no-drop-root --no-rlimits")
                               .arg(ip, avahi, configuration);
    // Only the child sees the private bus as its system bus; the test process's own variable
    // changes only after the daemon runs.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(avahiTestSystemBusVariable), bus_->address());
    daemon_.setProcessEnvironment(environment);
    // The daemon's errors reach the test's output; its standard output is discarded.
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_.setStandardOutputFile(QProcess::nullDevice());
    daemon_.start(unshare, {QStringLiteral("--net"), QStringLiteral("--mount"), QStringLiteral("sh"),
                            QStringLiteral("-c"), script});
    if (!daemon_.waitForStarted(10000)) {
        skipReason_ = QStringLiteral("unshare did not start");
        return;
    }

    // Wait for the daemon's name on the bus (an event, bounded), or for the process to end.
    QDBusConnection watcherBus = bus_->connect(QStringLiteral("avahi-watch"));
    QDBusServiceWatcher watcher(QStringLiteral("org.freedesktop.Avahi"), watcherBus,
                                QDBusServiceWatcher::WatchForRegistration);
    bool registered = false;
    // The signal is connected before the query, so a registration in between is caught. The query
    // covers a daemon that registered before the watcher existed.
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, [&registered] { registered = true; });
    registered = watcherBus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Avahi"));
    const QDeadlineTimer bound(10000);
    // Ends on registration, when the process ends, or after 10 s; each pass sleeps at most 50 ms
    // waiting for events.
    while (!registered && daemon_.state() == QProcess::Running && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!registered) {
        // The exit code is read only when the process is no longer running.
        skipReason_ = daemon_.state() == QProcess::Running
                          ? QStringLiteral("avahi-daemon did not appear on the bus within 10 s")
                          : QStringLiteral("unshare or avahi-daemon was refused (exit %1)").arg(daemon_.exitCode());
        return;
    }

    // On the bus the daemon still probes its host name; until it runs, a group it is given fails.
    // Wait for the running state (an event, bounded: probing is slow on a loaded machine).
    AvahiServerState serverState(watcherBus);
    const QDeadlineTimer runningBound(30000);
    while (!serverState.running() && daemon_.state() == QProcess::Running && !runningBound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!serverState.running()) {
        skipReason_ = QStringLiteral("avahi-daemon did not finish starting within 30 s");
        return;
    }
    // The previous value, if any, is kept so the destructor can restore it, and an unset variable
    // stays unset.
    if (qEnvironmentVariableIsSet(avahiTestSystemBusVariable.constData()))
        previousSystemBus_ = qgetenv(avahiTestSystemBusVariable.constData());
    qputenv(avahiTestSystemBusVariable.constData(), bus_->address().toUtf8());
    // The flag is set only here, at the end of a full start, so a failed start leaves the
    // environment alone.
    setSystemBus_ = true;
}

} // namespace TavlenTestSupport

#include "AvahiTestDaemon.moc"
