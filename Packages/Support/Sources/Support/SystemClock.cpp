#include "Support/SystemClock.h"
#include "Support/Completion.h"

#include <QTimer>

#include <limits>

namespace Support {

namespace {

// QTimer counts in int milliseconds: a longer wait is armed for the longest it can take and
// re-armed for the rest when it fires.
std::chrono::milliseconds timerStep(std::chrono::nanoseconds duration)
{
    constexpr std::chrono::milliseconds longest(std::numeric_limits<int>::max());
    if (duration >= longest)
        return longest;
    return std::chrono::ceil<std::chrono::milliseconds>(duration);
}

Clock::TimePoint deadlineAfter(Clock::TimePoint from, std::chrono::nanoseconds duration)
{
    if (duration >= Clock::TimePoint::max() - from)
        return Clock::TimePoint::max();
    return from + duration;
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

    const TimePoint deadline = deadlineAfter(now(), duration);
    Completion<void> elapsed;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&timer, deadline, elapsed] {
        const auto remaining = deadline - std::chrono::steady_clock::now();
        if (remaining > std::chrono::nanoseconds::zero())
            timer.start(timerStep(remaining));
        else
            elapsed.resolve();
    });
    timer.start(timerStep(duration));
    co_await elapsed.wait(std::move(token));
}

} // namespace Support
