// The stream clock of tests: the host clock's arithmetic over an injected clock, the same one
// the manual-render output stamps its blocks with, so presentation times, render times and the
// node's timed starts share one virtual time base that the test advances.
#pragma once

#include "AudioCore/Engine/AudioTime.h"
#include "AudioCore/Stream/HostStreamRenderClock.h"
#include "Support/Clock.h"

namespace AudioCoreTestSupport {

class ManualStreamRenderClock final : public AudioCore::HostStreamRenderClock {
public:
    explicit ManualStreamRenderClock(const Support::Clock& clock) : clock_(clock) {}

    int64_t nowMicros() const override
    {
        return AudioCore::microsOfHostTime(AudioCore::AudioTime::hostTimeOf(clock_.now()));
    }

private:
    const Support::Clock& clock_;
};

} // namespace AudioCoreTestSupport
