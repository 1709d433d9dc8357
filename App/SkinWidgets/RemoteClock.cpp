/*
 * Emits a tick at each whole period after an anchor date, reading dates from the wall-clock
 * function and waiting on the sleeper; each tick arms the timer for the next one.
 */
#include "RemoteClock.h"

#include <algorithm>

namespace Tavlen {

RemoteClock::RemoteClock(Support::Sleeper& sleeper, WallClock wallClock, QObject* parent)
    : QObject(parent), sleeper_(sleeper), wallClock_(std::move(wallClock))
{
}

void RemoteClock::setAnchor(std::optional<Date> anchor)
{
    // Cancelled first so a tick from the previous anchor cannot arrive after the new one.
    timer_.cancel();
    anchor_ = anchor;
    const Date now = wallClock_();
    if (!anchor_) {
        Q_EMIT tick(now);
        return;
    }
    Date first = *anchor_;
    // Integer division of durations keeps whole periods only: anchor 10.0 s, now 13.4 s gives 3,
    // so the first tick is 13.0 s.
    if (first < now)
        first += (now - first) / period * period;
    Q_EMIT tick(first);
    scheduleAfter(first);
}

void RemoteClock::scheduleAfter(Date date)
{
    const Date next = date + period;
    // A tick already due waits zero instead of a negative time.
    const auto wait = std::max(std::chrono::nanoseconds(next - wallClock_()), std::chrono::nanoseconds::zero());
    timer_.start(sleeper_, wait, [this, next] {
        // A wall clock that jumped ahead resumes at its latest tick instead of catching up.
        Date date = next;
        const Date now = wallClock_();
        // With next at 14 s and now at 17.5 s, ticks 14 to 16 are skipped and 17 s is emitted.
        if (now - date >= period)
            date += (now - date) / period * period;
        Q_EMIT tick(date);
        scheduleAfter(date);
    });
}

} // namespace Tavlen
