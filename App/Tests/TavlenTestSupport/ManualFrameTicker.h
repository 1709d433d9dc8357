// A frame ticker that ticks only when the test says so: fire(now, nominal) calls the handler
// while running (and does nothing while stopped, as a stopped ticker would); starts and stops are
// counted.
#pragma once

#include "Visualizer/FrameTicker.h"

namespace TavlenTestSupport {

class ManualFrameTicker : public Tavlen::FrameTicker {
public:
    // FrameTicker
    void setHandler(Handler handler) override { handler_ = std::move(handler); }
    void start() override
    {
        running_ = true;
        ++starts;
    }
    void stop() override
    {
        if (running_)
            ++stops;
        running_ = false;
    }
    bool isRunning() const override { return running_; }

    // True when the handler ran.
    bool fire(double nowSeconds, double nominalSeconds = 1.0 / 60)
    {
        if (!running_ || !handler_)
            return false;
        handler_(nowSeconds, nominalSeconds);
        return true;
    }

    int starts = 0;
    int stops = 0;

private:
    Handler handler_;
    bool running_ = false;
};

} // namespace TavlenTestSupport
