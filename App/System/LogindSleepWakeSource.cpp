#include "LogindSleepWakeSource.h"

#include "SendspinKit/Session/SendspinLog.h"
#include "Support/ClockTimer.h"
#include "Support/Completion.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>
#include <qcorodbuspendingcall.h>

namespace Tavlen {

namespace {

const QString logindService = QStringLiteral("org.freedesktop.login1");
const QString logindPath = QStringLiteral("/org/freedesktop/login1");
const QString logindManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString busProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// The boolean a Properties.Get reply carries; none for an error or any other value.
std::optional<bool> logindBoolean(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return std::nullopt;
    const QVariant argument = reply.arguments().constFirst();
    if (argument.metaType() != QMetaType::fromType<QDBusVariant>())
        return std::nullopt;
    const QVariant value = qvariant_cast<QDBusVariant>(argument).variant();
    if (value.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return value.toBool();
}

// Hands the reply of `call` to `answered` once it comes (an error once the bus gives up on it).
QCoro::Task<void> handReplyOn(QDBusPendingCall call, Support::Completion<std::optional<QDBusMessage>> answered)
{
    auto waiting = qCoro(call).waitForFinished();
    const QDBusMessage reply = co_await std::move(waiting);
    answered.resolve(reply);
}

} // namespace

LogindSleepWakeSource::LogindSleepWakeSource(QDBusConnection bus, Support::Sleeper& clock, QObject* parent)
    : SleepWakeSource(parent), bus_(std::move(bus)), clock_(clock)
{
    if (!bus_.isConnected()) {
        qCInfo(SendspinKit::lcSendspin) << "no system bus: sleep and wake are not followed";
        return;
    }
    // The slot's signature (bool) is matched against the signal's ("b"): any other signature,
    // interface or path is never delivered here.
    const bool connected = bus_.connect(logindService, logindPath, logindManager, QStringLiteral("PrepareForSleep"),
                                        this, SLOT(prepareForSleep(bool)));
    if (!connected) {
        qCInfo(SendspinKit::lcSendspin) << "could not follow logind: sleep and wake are not followed";
        return;
    }
    takeDelayLock();
}

void LogindSleepWakeSource::readyForSleep()
{
    if (sleepsNotReady_ > 0)
        --sleepsNotReady_;
    // A halt that finishes after the wake keeps the wake's lock; one that finishes while a later
    // sleep still waits for its own halt keeps that sleep's.
    if (!asleep_ || sleepsNotReady_ > 0)
        return;
    // Closing the last copy of the descriptor releases the lock.
    delayLock_.reset();
}

QCoro::Task<std::optional<bool>> LogindSleepWakeSource::sleepPending()
{
    if (!bus_.isConnected())
        co_return std::nullopt;
    QDBusMessage get = QDBusMessage::createMethodCall(logindService, logindPath, busProperties, QStringLiteral("Get"));
    get << logindManager << QStringLiteral("PreparingForSleep");
    // The bus gives up on the call after the bound in real time; the answer is awaited no longer
    // than the bound on the clock.
    const QDBusPendingCall call = bus_.asyncCall(get, int(sleepPendingBound.count()));
    Support::Completion<std::optional<QDBusMessage>> answered;
    handReplyOn(call, answered);
    Support::ClockTimer bound;
    bound.start(clock_, sleepPendingBound, [answered] { answered.resolve(std::nullopt); });
    QPointer self(this);
    auto waiting = answered.wait();
    const std::optional<QDBusMessage> reply = co_await std::move(waiting);
    bound.cancel();
    const std::optional<bool> pending = reply ? logindBoolean(*reply) : std::nullopt;
    if (!pending && self && !std::exchange(self->sleepPendingUnknownLogged_, true)) {
        QString reason = QStringLiteral("not a boolean");
        if (!reply)
            reason = QStringLiteral("no answer in time");
        else if (reply->type() == QDBusMessage::ErrorMessage)
            reason = reply->errorName();
        qCInfo(SendspinKit::lcSendspin) << "logind does not say whether a sleep is pending:" << reason;
    }
    co_return pending;
}

void LogindSleepWakeSource::prepareForSleep(bool starting)
{
    asleep_ = starting;
    if (starting) {
        ++sleepsNotReady_;
        Q_EMIT willSleep();
        return;
    }
    Q_EMIT didWake();
    takeDelayLock();
}

void LogindSleepWakeSource::takeDelayLock()
{
    if (delayLock_ || asleep_)
        return;
    QDBusMessage inhibit = QDBusMessage::createMethodCall(logindService, logindPath, logindManager,
                                                          QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("sleep") << QStringLiteral("Tavlen")
            << QStringLiteral("Stops the Sendspin player before the computer sleeps") << QStringLiteral("delay");
    const quint64 request = ++lockRequests_;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(inhibit), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, request] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
        if (reply.isError()) {
            if (!std::exchange(refusalLogged_, true))
                qCInfo(SendspinKit::lcSendspin) << "logind does not delay sleep for Tavlen:" << reply.error().name();
            return;
        }
        // A lock that comes back after a newer request, or into a sleep, is dropped (closed).
        if (request != lockRequests_ || asleep_ || delayLock_ || !reply.value().isValid())
            return;
        delayLock_ = reply.value();
    });
}

} // namespace Tavlen
