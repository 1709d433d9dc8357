// What drives the visualizer's ticks in place of a display link: once started, it calls the
// handler on the main thread about once per frame with now (seconds on a monotonic clock) and the
// nominal frame duration (seconds), until stopped. A stopped ticker calls nothing and costs no
// wake-ups. TimerFrameTicker is the production one; tests drive a manual one.
#pragma once

#include <functional>

namespace Tavlen {

class FrameTicker {
public:
    using Handler = std::function<void(double nowSeconds, double nominalSeconds)>;

    virtual ~FrameTicker() = default;

    // Set once, before the first start().
    virtual void setHandler(Handler handler) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};

} // namespace Tavlen
