#include "LogindSleepWakeSource.h"

#include "SendspinKit/Session/SendspinLog.h"

namespace Tavlen {

LogindSleepWakeSource::LogindSleepWakeSource(QDBusConnection bus, QObject* parent)
    : SleepWakeSource(parent), bus_(std::move(bus))
{
    if (!bus_.isConnected()) {
        qCInfo(SendspinKit::lcSendspin) << "no system bus: sleep and wake are not followed";
        return;
    }
    // The slot's signature (bool) is matched against the signal's ("b"): any other signature,
    // interface or path is never delivered here.
    const bool connected = bus_.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                                        QStringLiteral("org.freedesktop.login1.Manager"),
                                        QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
    if (!connected)
        qCInfo(SendspinKit::lcSendspin) << "could not follow logind: sleep and wake are not followed";
}

void LogindSleepWakeSource::prepareForSleep(bool starting)
{
    if (starting)
        Q_EMIT willSleep();
    else
        Q_EMIT didWake();
}

} // namespace Tavlen
