/*
 * Drives frame ticks from a QTimer. Each timeout reads the injected clock and passes now and the
 * nominal 1/60 s to the handler.
 */
#include "Visualizer/TimerFrameTicker.h"

#include "Support/Clock.h"

#include <chrono>

namespace Tavlen {

TimerFrameTicker::TimerFrameTicker(const Support::Clock& clock) : clock_(clock)
{
    // A precise timer keeps ticks close to 17 ms apart.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(intervalMillis);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        // Without a handler, timeouts are swallowed.
        if (!handler_)
            return;
        // Gives seconds since the clock's epoch; the model only ever uses differences of these
        // values.
        const std::chrono::duration<double> now = clock_.now().time_since_epoch();
        handler_(now.count(), nominalSeconds);
    });
}

void TimerFrameTicker::setHandler(Handler handler)
{
    handler_ = std::move(handler);
}

void TimerFrameTicker::start()
{
    timer_.start();
}

void TimerFrameTicker::stop()
{
    timer_.stop();
}

bool TimerFrameTicker::isRunning() const
{
    return timer_.isActive();
}

} // namespace Tavlen
