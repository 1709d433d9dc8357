// The local time a Sendspin session synchronises against, in microseconds. Any thread.
#pragma once

#include <QtGlobal>

namespace SendspinKit {

class SendspinClock {
public:
    virtual ~SendspinClock() = default;
    // Never decreases between two calls.
    virtual qint64 nowMicros() const = 0;
};

} // namespace SendspinKit
