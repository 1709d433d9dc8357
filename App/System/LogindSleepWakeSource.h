// Sleep and wake from logind: PrepareForSleep(bool) of org.freedesktop.login1.Manager at
// /org/freedesktop/login1, true before the machine sleeps, false after it wakes. Observes only;
// takes no inhibitor lock. Without a connected bus it stays silent and logs one info line.
//
// Main thread; `bus` is the system bus in production, a private bus in tests.
#pragma once

#include "SleepWakeSource.h"

#include <QDBusConnection>

namespace Tavlen {

class LogindSleepWakeSource final : public SleepWakeSource {
    Q_OBJECT

public:
    explicit LogindSleepWakeSource(QDBusConnection bus, QObject* parent = nullptr);

private Q_SLOTS:
    void prepareForSleep(bool starting);

private:
    QDBusConnection bus_;
};

} // namespace Tavlen
