#include "SkinKit/Tooling/CorpusClock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace SkinKit {

namespace {

class SystemCorpusClock final : public CorpusClock {
public:
    double monotonicSeconds() override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    double wallSeconds() override
    {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    void sleep(double seconds) override
    {
        // A day bounds the wait, so an absurd poll interval cannot overflow the duration.
        if (seconds > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(std::min(seconds, 86400.0)));
    }
};

} // namespace

std::shared_ptr<CorpusClock> CorpusClock::system()
{
    return std::make_shared<SystemCorpusClock>();
}

} // namespace SkinKit
