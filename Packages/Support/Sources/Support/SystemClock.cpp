#include "Support/SystemClock.h"
#include "Support/Completion.h"

#include <QTimer>

namespace Support {

namespace {

std::chrono::milliseconds wholeMillisecondsAtLeast(std::chrono::nanoseconds duration)
{
    return std::chrono::ceil<std::chrono::milliseconds>(duration);
}

} // namespace

SystemClock& SystemClock::shared()
{
    static SystemClock clock;
    return clock;
}

Clock::TimePoint SystemClock::now() const
{
    return std::chrono::steady_clock::now();
}

QCoro::Task<void> SystemClock::sleep(std::chrono::nanoseconds duration, CancellationToken token)
{
    token.throwIfCancelled();
    if (duration <= std::chrono::nanoseconds::zero())
        co_return;

    const TimePoint deadline = now() + duration;
    Completion<void> elapsed;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&timer, deadline, elapsed] {
        const auto remaining = deadline - std::chrono::steady_clock::now();
        if (remaining > std::chrono::nanoseconds::zero())
            timer.start(wholeMillisecondsAtLeast(remaining));
        else
            elapsed.resolve();
    });
    timer.start(wholeMillisecondsAtLeast(duration));
    co_await elapsed.wait(std::move(token));
}

} // namespace Support
