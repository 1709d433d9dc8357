#include "Support/ClockTimer.h"

#include "Support/CancelledError.h"
#include "Support/Sleeper.h"

namespace Support {

namespace {

QCoro::Task<void> runAfter(Sleeper& sleeper, std::chrono::nanoseconds duration,
                           CancellationToken token, std::function<void()> action)
{
    try {
        co_await sleeper.sleep(duration, token);
    } catch (const CancelledError&) {
        co_return;
    }
    // Only the action's own captures are touched from here: the timer may be gone.
    if (!token.isCancelled())
        action();
}

} // namespace

void ClockTimer::start(Sleeper& sleeper, std::chrono::nanoseconds duration, std::function<void()> action)
{
    cancel();
    source_ = std::make_unique<CancellationSource>();
    runAfter(sleeper, duration, source_->token(), std::move(action));
}

void ClockTimer::cancel()
{
    if (source_) {
        source_->cancel();
        source_.reset();
    }
}

bool ClockTimer::isActive() const
{
    return source_ != nullptr;
}

} // namespace Support
