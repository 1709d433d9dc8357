/*
 * Serves a scripted logind Manager on a connection of its own. handleMessage() routes Inhibit and
 * Properties.Get to answerInhibit() and answerGet(), which may run on the bus's thread and share
 * one mutex with the test's accessors. Inhibit hands out pipe write ends and keeps the read ends
 * for held() to poll. Get answers PreparingForSleep from the scripted value, or holds the call
 * until the destructor fails it.
 */
#include "TavlenTestSupport/FakeLogind.h"

#include "DBusTestSupport/PrivateSessionBus.h"

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QMutexLocker>

#include <poll.h>
#include <unistd.h>

#include <utility>

namespace TavlenTestSupport {

FakeLogind::FakeLogind(bool refusesLocks)
    : bus_(DBusTestSupport::PrivateSessionBus::shared().connect(QStringLiteral("logind"))), refusesLocks_(refusesLocks)
{
    // The checks short-circuit: when the connection failed nothing is registered, and the name is
    // taken only after the object is in place.
    serving_ = bus_.isConnected() && bus_.registerVirtualObject(path(), this) && bus_.registerService(service());
}

FakeLogind::~FakeLogind()
{
    {
        QMutexLocker lock(&mutex_);
        // Each held Get gets a NoReply error here, so a caller waiting on one is answered before
        // the name goes.
        for (const QDBusMessage& call : std::as_const(unanswered_))
            bus_.send(call.createErrorReply(QDBusError::NoReply, QStringLiteral("logind went away")));
    }
    bus_.unregisterService(service());
    bus_.unregisterObject(path());
    for (int end : readEnds_)
        ::close(end);
}

void FakeLogind::prepareForSleep(bool starting)
{
    send(managerInterface(), {starting});
}

void FakeLogind::send(const QString& interface, const QVariantList& arguments)
{
    // The member is always PrepareForSleep; only interface and arguments vary.
    QDBusMessage message = QDBusMessage::createSignal(path(), interface, QStringLiteral("PrepareForSleep"));
    message.setArguments(arguments);
    bus_.send(message);
}

void FakeLogind::setPreparingForSleep(std::optional<bool> preparing)
{
    QMutexLocker lock(&mutex_);
    preparingForSleep_ = preparing;
}

void FakeLogind::setAnswersPreparingForSleep(bool answers)
{
    QMutexLocker lock(&mutex_);
    answersPreparingForSleep_ = answers;
}

int FakeLogind::preparingForSleepReads() const
{
    QMutexLocker lock(&mutex_);
    return preparingForSleepReads_;
}

int FakeLogind::unansweredPreparingForSleepReads() const
{
    QMutexLocker lock(&mutex_);
    // Held calls are never removed while the fake lives, so this count never drops.
    return int(unanswered_.size());
}

QList<QVariantList> FakeLogind::inhibitCalls() const
{
    QMutexLocker lock(&mutex_);
    return inhibitCalls_;
}

qsizetype FakeLogind::locks() const
{
    QMutexLocker lock(&mutex_);
    return readEnds_.size();
}

bool FakeLogind::held(qsizetype index) const
{
    QMutexLocker lock(&mutex_);
    // A zero timeout makes poll() a check. It returns 0 while nothing is readable, that is, while
    // some copy of the write end is still open; once all are closed the read end reports hang-up.
    // `index` must be below locks().
    pollfd end{readEnds_.at(index), POLLIN, 0};
    return ::poll(&end, 1, 0) == 0;
}

bool FakeLogind::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.interface() == managerInterface() && message.member() == QStringLiteral("Inhibit")) {
        answerInhibit(message, connection);
        return true;
    }
    if (message.interface() == QStringLiteral("org.freedesktop.DBus.Properties")
        && message.member() == QStringLiteral("Get")) {
        answerGet(message, connection);
        return true;
    }
    return false;
}

void FakeLogind::answerInhibit(const QDBusMessage& message, const QDBusConnection& connection)
{
    QMutexLocker lock(&mutex_);
    // Recorded before the refusal check, so refused calls also appear in inhibitCalls().
    inhibitCalls_.append(message.arguments());
    if (refusesLocks_) {
        connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                 QStringLiteral("not allowed")));
        return;
    }
    int ends[2];
    if (::pipe(ends) != 0) {
        connection.send(message.createErrorReply(QDBusError::Failed, QStringLiteral("no pipe")));
        return;
    }
    // Kept before the reply is sent, so locks() already counts the lock when the client sees it.
    readEnds_.append(ends[0]);
    // The reply carries its own copy of the descriptor; this one is closed at once.
    const QDBusUnixFileDescriptor lockEnd(ends[1]);
    ::close(ends[1]);
    connection.send(message.createReply(QVariant::fromValue(lockEnd)));
}

void FakeLogind::answerGet(const QDBusMessage& message, const QDBusConnection& connection)
{
    const QVariantList arguments = message.arguments();
    // Only a Get with exactly these two arguments counts as a PreparingForSleep read; any other
    // Get ends in UnknownProperty below.
    const bool preparingForSleep = arguments.size() == 2 && arguments.at(0).toString() == managerInterface()
        && arguments.at(1).toString() == QStringLiteral("PreparingForSleep");
    QMutexLocker lock(&mutex_);
    // Held calls get no reply and are not counted in preparingForSleepReads_.
    if (preparingForSleep && !answersPreparingForSleep_) {
        unanswered_.append(message);
        return;
    }
    if (preparingForSleep)
        ++preparingForSleepReads_;
    // Example: after setPreparingForSleep(std::nullopt) a read is counted and answered
    // UnknownProperty; after setPreparingForSleep(true) it is counted and answered true.
    if (!preparingForSleep || !preparingForSleep_) {
        connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                                                 QStringLiteral("no such property")));
        return;
    }
    connection.send(message.createReply(QVariant::fromValue(QDBusVariant(*preparingForSleep_))));
}

} // namespace TavlenTestSupport
