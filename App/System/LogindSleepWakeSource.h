// Sleep and wake from logind: PrepareForSleep(bool) of org.freedesktop.login1.Manager at
// /org/freedesktop/login1, true before the machine sleeps, false after it wakes.
//
// While awake the source holds a "delay" inhibitor lock on sleep (Manager.Inhibit("sleep", …,
// "delay"), a file descriptor that holds the lock until it is closed): logind then announces a
// sleep and waits, up to its own bound (InhibitDelayMaxSec, 5 s by default), until the lock is
// released. readyForSleep() releases it once every announced sleep has been answered, and only
// while the machine is going to sleep: an answer that comes after the wake keeps the wake's lock.
// The wake takes a new one.
//
//   awake, lock held ──PrepareForSleep(true)──▶ willSleep() ──readyForSleep()──▶ lock released
//        ▲                                                                            │
//        └─────────────── take a new lock ◀── didWake() ◀──PrepareForSleep(false)─────┘
//
// Without a connected bus it stays silent and logs one info line; a lock logind refuses is
// logged once, and sleep and wake are still followed.
//
// sleepPending() reads the Manager's PreparingForSleep (true from the sleep's announcement until
// the sleep is over or has failed) with Properties.Get, an asynchronous call bounded by
// sleepPendingBound on the given clock; no answer in time, an error or a value that is not a
// boolean cannot tell (logged once).
//
// Main thread; `bus` is the system bus in production, a private bus in tests.
#pragma once

#include "SleepWakeSource.h"

#include "Support/SystemClock.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

#include <chrono>
#include <optional>

namespace Tavlen {

class LogindSleepWakeSource final : public SleepWakeSource {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds sleepPendingBound{5000};

    explicit LogindSleepWakeSource(QDBusConnection bus, Support::Sleeper& clock = Support::SystemClock::shared(),
                                   QObject* parent = nullptr);

    // SleepWakeSource
    void readyForSleep() override;
    QCoro::Task<std::optional<bool>> sleepPending() override;

    // Whether the delay lock is held now.
    bool holdsSleepDelay() const { return delayLock_.has_value(); }

private Q_SLOTS:
    void prepareForSleep(bool starting);

private:
    void takeDelayLock();

    QDBusConnection bus_;
    Support::Sleeper& clock_;
    std::optional<QDBusUnixFileDescriptor> delayLock_;
    bool asleep_ = false;      // between PrepareForSleep(true) and (false): no new lock
    int sleepsNotReady_ = 0;   // willSleep() emitted, readyForSleep() not yet called for it
    quint64 lockRequests_ = 0; // a reply to an older request than the newest is dropped
    bool refusalLogged_ = false;
    bool sleepPendingUnknownLogged_ = false;
};

} // namespace Tavlen
