// Sleep and wake for tests: emit willSleep() and didWake() directly, and count the times the
// machine was let go to sleep.
#pragma once

#include "System/SleepWakeSource.h"

namespace TavlenTestSupport {

class FakeSleepWake final : public Tavlen::SleepWakeSource {
    Q_OBJECT

public:
    void sleep() { Q_EMIT willSleep(); }
    void wake() { Q_EMIT didWake(); }

    // Tavlen::SleepWakeSource
    void readyForSleep() override { ++readyForSleepCalls; }

    int readyForSleepCalls = 0;
};

} // namespace TavlenTestSupport
