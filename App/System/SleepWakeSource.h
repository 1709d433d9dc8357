// The machine going to sleep and waking up, as signals on the main thread.
//
// A source may hold the sleep back for a moment after willSleep(), so that what must not outlive
// the network (a session that would send a secret to whatever answers after the wake) can end
// first: the one who handles willSleep() calls readyForSleep() once that is done.
#pragma once

#include <QObject>

namespace Tavlen {

class SleepWakeSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~SleepWakeSource() override = default;

    // What willSleep() asked to finish has finished: the machine may sleep now. Nothing for a
    // source that does not hold the sleep back.
    virtual void readyForSleep() {}

Q_SIGNALS:
    void willSleep();
    void didWake();
};

} // namespace Tavlen
