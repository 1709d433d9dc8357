#include "Support/SystemClock.h"
#include "Support/Completion.h"

#include <QTimer>

#include <algorithm>
#include <limits>

#include <time.h>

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

std::chrono::nanoseconds readClock(clockid_t id)
{
    timespec now{};
    ::clock_gettime(id, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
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

std::chrono::nanoseconds SystemClock::suspendedTime() const
{
    // The two clocks are read one after the other: a reading taken between two monotonic
    // readings that lie close together is off by less than their distance. A thread preempted
    // between them tries again, a few times at most.
    std::chrono::nanoseconds best = std::chrono::nanoseconds::max();
    std::chrono::nanoseconds suspended{0};
    for (int attempt = 0; attempt < 4; ++attempt) {
        const auto before = readClock(CLOCK_MONOTONIC);
        const auto boot = readClock(CLOCK_BOOTTIME);
        const auto after = readClock(CLOCK_MONOTONIC);
        if (after - before < best) {
            best = after - before;
            suspended = std::max(boot - after, std::chrono::nanoseconds::zero());
        }
        if (best < std::chrono::microseconds(100))
            break;
    }
    return suspended;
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
