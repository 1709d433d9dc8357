// The Sendspin clock of tests: a Support::Clock (a ManualClock, as a rule) read in whole µs,
// truncated as the system clock does. One virtual clock then drives the session's clock, its
// timers and the player's stream clock.
#pragma once

#include "SendspinKit/Clock/SendspinClock.h"
#include "Support/Clock.h"

#include <chrono>

namespace SendspinKitTestSupport {

class ManualSendspinClock final : public SendspinKit::SendspinClock {
public:
    // `clock` must outlive this.
    explicit ManualSendspinClock(const Support::Clock& clock) : clock_(clock) {}

    qint64 nowMicros() const override
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(clock_.now().time_since_epoch())
            .count();
    }

private:
    const Support::Clock& clock_;
};

} // namespace SendspinKitTestSupport
