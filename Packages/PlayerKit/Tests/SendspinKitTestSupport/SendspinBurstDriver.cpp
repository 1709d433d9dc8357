/*
 * Builds each burst only when needed, chaining exchanges so that each one starts at the previous
 * t4. A burst reaches the clock state once the requested local time is at or past its last t4. The
 * next burst starts at that end, or burstIntervalMicros later once the state has converged.
 */
#include "SendspinKitTestSupport/SendspinBurstDriver.h"

namespace SendspinKitTestSupport {

SendspinBurstDriver::SendspinBurstDriver(SendspinExchangeModel& model,
                                         SendspinKit::SendspinClockState& state, qint64 startMicros)
    : model_(model), state_(state), nextStart_(startMicros)
{
}

void SendspinBurstDriver::prepareBurst()
{
    SendspinKit::SendspinClockBurst burst;
    qint64 t1 = nextStart_;
    while (!burst.isComplete()) {
        const SendspinKit::SendspinClockSample sample = model_.exchange(t1);
        burst.add(sample);
        t1 = sample.t4;
    }
    pending_ = burst;
}

void SendspinBurstDriver::advanceTo(qint64 localMicros)
{
    for (;;) {
        if (!pending_)
            prepareBurst();
        const qint64 end = pending_->samples.last().t4;
        // A burst ending exactly at localMicros is finished in this call.
        if (end > localMicros)
            return;
        state_.finish(*pending_);
        pending_.reset();
        ++finished_;
        nextStart_ = state_.isConverged() ? end + burstIntervalMicros : end;
    }
}

} // namespace SendspinKitTestSupport
