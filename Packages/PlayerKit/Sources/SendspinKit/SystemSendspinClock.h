// The system's monotonic raw clock in microseconds: not slewed by time adjustments.
#pragma once

#include "SendspinKit/SendspinClock.h"

namespace SendspinKit {

class SystemSendspinClock final : public SendspinClock {
public:
    qint64 nowMicros() const override;
};

} // namespace SendspinKit
