#include "Support/ManualClock.h"

#include <algorithm>

namespace Support {

namespace {

// `from + step` for a positive step, held at the last representable time instead of overflowing
// (a sleep of years from a late start).
Clock::TimePoint saturatedAdd(Clock::TimePoint from, std::chrono::nanoseconds step)
{
    const auto room = Clock::TimePoint::max() - from;
    if (step >= room)
        return Clock::TimePoint::max();
    return from + std::chrono::duration_cast<Clock::TimePoint::duration>(step);
}

} // namespace

ManualClock::ManualClock(TimePoint start) : now_(start) {}

ManualClock::~ManualClock()
{
    std::map<Key, Completion<void>> pending;
    {
        std::lock_guard lock(mutex_);
        pending.swap(sleeps_);
    }
    for (auto& [key, done] : pending)
        done.reject(std::make_exception_ptr(CancelledError()));
}

Clock::TimePoint ManualClock::now() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

QCoro::Task<void> ManualClock::sleep(std::chrono::nanoseconds duration, CancellationToken token)
{
    token.throwIfCancelled();
    if (duration <= std::chrono::nanoseconds::zero())
        co_return;
    Completion<void> done;
    {
        std::lock_guard lock(mutex_);
        sleeps_.emplace(Key{saturatedAdd(now_, duration), started_++}, done);
    }
    // `this` is not touched after the wait: the clock may be gone when a cancelled sleep ends.
    co_await done.wait(std::move(token));
}

std::chrono::nanoseconds ManualClock::suspendedTime() const
{
    std::lock_guard lock(mutex_);
    return suspended_;
}

void ManualClock::suspend(std::chrono::nanoseconds duration)
{
    if (duration <= std::chrono::nanoseconds::zero())
        return;
    std::lock_guard lock(mutex_);
    suspended_ += duration;
}

void ManualClock::advance(std::chrono::nanoseconds duration)
{
    if (duration <= std::chrono::nanoseconds::zero())
        return;
    const TimePoint target = saturatedAdd(now(), duration);
    for (;;) {
        Completion<void> due;
        {
            std::lock_guard lock(mutex_);
            auto first = sleeps_.begin();
            if (first == sleeps_.end() || first->first.first > target)
                break;
            now_ = first->first.first;
            due = first->second;
            sleeps_.erase(first);
        }
        // A cancelled sleep is settled already; resolving it again does nothing.
        due.resolveInline();
    }
    std::lock_guard lock(mutex_);
    now_ = std::max(now_, target);
}

int ManualClock::pendingSleepCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(sleeps_.begin(), sleeps_.end(), [](const auto& entry) {
        return !entry.second.isSettled();
    }));
}

} // namespace Support
