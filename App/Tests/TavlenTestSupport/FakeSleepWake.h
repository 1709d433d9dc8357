// Sleep and wake for tests: emit willSleep() and didWake() directly.
#pragma once

#include "System/SleepWakeSource.h"

namespace TavlenTestSupport {

class FakeSleepWake final : public Tavlen::SleepWakeSource {
    Q_OBJECT

public:
    void sleep() { Q_EMIT willSleep(); }
    void wake() { Q_EMIT didWake(); }
};

} // namespace TavlenTestSupport
