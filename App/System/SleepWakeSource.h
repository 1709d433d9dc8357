// The machine going to sleep and waking up, as signals on the main thread.
//
// A source may hold the sleep back for a moment after willSleep(), so that what must not outlive
// the network (a session that would send a secret to whatever answers after the wake) can end
// first: the one who handles willSleep() calls readyForSleep() once that is done.
//
// Between willSleep() and the freeze the machine may stay awake for a while (the sleep hooks run
// and the filesystems sync after the delay is released), or the sleep may be called off:
// sleepPending() says which, where the source can tell.
#pragma once

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace Tavlen {

class SleepWakeSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~SleepWakeSource() override = default;

    // What willSleep() asked to finish has finished: the machine may sleep now. Nothing for a
    // source that does not hold the sleep back.
    virtual void readyForSleep() {}

    // Whether a sleep announced by willSleep() is still to come: true until it is over or called
    // off, false then; none when the source cannot tell (the default). Answers within a bound,
    // resuming on the caller's thread; never throws.
    virtual QCoro::Task<std::optional<bool>> sleepPending() { co_return std::nullopt; }

Q_SIGNALS:
    void willSleep();
    void didWake();
};

} // namespace Tavlen
