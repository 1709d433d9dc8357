// Runs bursts of time exchanges against an exchange model into a clock state, on the session's
// schedule: 8 exchanges back to back (each starts when the previous reply is handled), the next
// burst at once while the state has not converged, then 10 s after each burst ends.
//
// A burst reaches the state only once local time has passed its end, so between calls the state
// is exactly what a session would hold at the time given.
#pragma once

#include "SendspinKit/Clock/SendspinClockBurst.h"
#include "SendspinKit/Clock/SendspinClockState.h"
#include "SendspinKitTestSupport/SendspinExchangeModel.h"

#include <optional>

namespace SendspinKitTestSupport {

class SendspinBurstDriver {
public:
    static constexpr qint64 burstIntervalMicros = 10'000'000;

    // The first burst starts at local `startMicros`. Both must outlive the driver.
    SendspinBurstDriver(SendspinExchangeModel& model, SendspinKit::SendspinClockState& state,
                        qint64 startMicros);

    // Finishes every burst that ends at or before local `localMicros`.
    void advanceTo(qint64 localMicros);

    int finishedBursts() const { return finished_; }

private:
    void prepareBurst();

    SendspinExchangeModel& model_;
    SendspinKit::SendspinClockState& state_;
    qint64 nextStart_;
    std::optional<SendspinKit::SendspinClockBurst> pending_;
    int finished_ = 0;
};

} // namespace SendspinKitTestSupport
