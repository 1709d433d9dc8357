// The machine going to sleep and waking up, as signals on the main thread.
#pragma once

#include <QObject>

namespace Tavlen {

class SleepWakeSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~SleepWakeSource() override = default;

Q_SIGNALS:
    void willSleep();
    void didWake();
};

} // namespace Tavlen
