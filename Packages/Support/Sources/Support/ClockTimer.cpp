#include "Support/ClockTimer.h"

#include "Support/CancelledError.h"
#include "Support/Sleeper.h"
#include "Support/ThreadAnchor.h"

namespace Support {

namespace {

// One trip through this thread's event loop: the wait of a timer that is due at once.
struct NextTurnOfTheLoop {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> coroutine) const
    {
        detail::ResumeTarget::current()->post(coroutine);
    }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<void> ClockTimer::runAfter(Sleeper& sleeper, std::chrono::nanoseconds duration,
                                       std::shared_ptr<Run> run, std::function<void()> action)
{
    const CancellationToken token = run->source.token();
    try {
        if (duration <= std::chrono::nanoseconds::zero()) {
            co_await NextTurnOfTheLoop{};
        } else {
            auto sleeping = sleeper.sleep(duration, token);
            co_await std::move(sleeping);
        }
    } catch (const CancelledError&) {
        co_return;
    }
    // Only the run and the action's own captures are touched from here: the timer may be gone.
    if (token.isCancelled())
        co_return;
    run->fired = true;
    action();
}

void ClockTimer::start(Sleeper& sleeper, std::chrono::nanoseconds duration, std::function<void()> action)
{
    cancel();
    run_ = std::make_shared<Run>();
    runAfter(sleeper, duration, run_, std::move(action));
}

void ClockTimer::cancel()
{
    if (run_) {
        run_->source.cancel();
        run_.reset();
    }
}

bool ClockTimer::isActive() const
{
    return run_ && !run_->fired;
}

} // namespace Support
