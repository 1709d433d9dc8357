// std::chrono::steady_clock (CLOCK_MONOTONIC, stopped during suspend) in whole µs, truncated:
// the clock the player's HostStreamRenderClock reads too (it rounds, so the two differ by at most
// 1 µs). Local instants computed on it are handed to the player's stream input unchanged; a
// second time base (the unslewed raw clock, say) would drift away from the player's by up to
// hundreds of ppm.
#pragma once

#include "SendspinKit/Clock/SendspinClock.h"

namespace SendspinKit {

class SystemSendspinClock final : public SendspinClock {
public:
    qint64 nowMicros() const override;
};

} // namespace SendspinKit
