// The frame ticker of the application: a precise QTimer every 17 ms (at most 60 ticks a second;
// the visualizer's step budget keeps its bars at 60 steps a second whatever the rate), now read
// from the injected clock, nominal 1/60 s. Qt Widgets has no display link, so this timer serves
// with or without a screen. Stopped, it has no timer running.
#pragma once

#include "Visualizer/FrameTicker.h"

#include <QTimer>

namespace Support {
class Clock;
}

namespace Tavlen {

class TimerFrameTicker : public FrameTicker {
public:
    static constexpr int intervalMillis = 17;
    static constexpr double nominalSeconds = 1.0 / 60;

    explicit TimerFrameTicker(const Support::Clock& clock);

    // FrameTicker
    void setHandler(Handler handler) override;
    void start() override;
    void stop() override;
    bool isRunning() const override;

private:
    const Support::Clock& clock_;
    QTimer timer_;
    Handler handler_;
};

} // namespace Tavlen
