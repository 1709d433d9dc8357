// A value (or an error) delivered once, from any thread, to the one coroutine that awaits it:
// the bridge from callbacks, timers, producers and worker threads into `co_await`, and the
// building block of the rest of the async toolkit.
//
//   Completion<int> done;                 // copies share one completion
//   someCallbackApi([done](int v) { done.resolve(v); });
//   auto waiting = done.wait(token);
//   int v = co_await std::move(waiting);  // CancelledError when `token` is cancelled first
//
// (HeaderExamplesTests.cpp compiles this example.)
//
// Ordering: the first resolve/reject (or the waiter's cancellation) wins; later ones return
// false and change nothing. A cancelled wait settles the completion with CancelledError, so a
// resolver that comes later learns (false) that nobody took its value.
//
// One wait: the outcome is moved out to the one wait that takes it. A second wait — after the
// first has resumed (cancelled or not), or while it is still waiting — fails with AsyncError
// (waitedTwice, concurrentWaits); it never sees a moved-from value. Awaiters that are made but
// never awaited do not count. SharedCompletion is the form that many may await.
//
// Abandonment: copies of a Completion are its resolvers (the wait() awaiter is not). When the
// last copy goes without having settled it, the wait ends with AsyncError (abandoned) instead of
// hanging. A coroutine that keeps a copy in its own frame while it waits keeps it unsettled.
//
// Threads: resolve/reject from any thread. The waiter resumes on the thread it suspended on,
// through that thread's event loop, never inside the resolving call (only the manual clock
// resumes its sleepers inline, so tests advance time without an event loop). Suspending needs
// an event dispatcher on the waiting thread (AsyncError noEventLoop otherwise). A wait settled
// after its thread has ended is dropped with a warning (ThreadAnchor.h).
#pragma once

#include "Support/AsyncError.h"
#include "Support/CancellationToken.h"
#include "Support/CancelledError.h"
#include "Support/ThreadAnchor.h"

#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <variant>

namespace Support {

class ManualClock;

template <typename T>
class Completion {
    struct Unit {};
    using Stored = std::conditional_t<std::is_void_v<T>, Unit, T>;
    // Index 0: pending, 1: value, 2: error.
    using Outcome = std::variant<std::monostate, Stored, std::exception_ptr>;

    struct State {
        std::mutex mutex;
        Outcome outcome;
        bool waitTaken = false; // a wait has started; no other may
        std::coroutine_handle<> waiter;
        std::shared_ptr<detail::ResumeTarget> target;
    };

    // Shared by the copies of one Completion; its end without a settlement abandons the wait.
    struct Resolvers {
        std::shared_ptr<State> state = std::make_shared<State>();
        Resolvers() = default;
        Resolvers(const Resolvers&) = delete;
        Resolvers& operator=(const Resolvers&) = delete;
        ~Resolvers()
        {
            settle(state, Outcome(std::in_place_index<2>,
                                  std::make_exception_ptr(AsyncError(AsyncError::Kind::abandoned))),
                   false);
        }
    };

public:
    class Awaiter;

    Completion() : resolvers_(std::make_shared<Resolvers>()) {}

    bool resolve(Stored value) const
        requires(!std::is_void_v<T>)
    {
        return settle(state(), Outcome(std::in_place_index<1>, std::move(value)), false);
    }

    bool resolve() const
        requires std::is_void_v<T>
    {
        return settle(state(), Outcome(std::in_place_index<1>, Unit{}), false);
    }

    bool reject(std::exception_ptr error) const
    {
        return settle(state(), Outcome(std::in_place_index<2>, std::move(error)), false);
    }

    bool isSettled() const
    {
        std::lock_guard lock(state()->mutex);
        return state()->outcome.index() != 0;
    }

    // co_await completion.wait(token): the value, or the error it was rejected with, or
    // CancelledError when `token` is cancelled before it settles. At most one wait per
    // completion (see above).
    Awaiter wait(CancellationToken token = {}) const { return Awaiter(state(), std::move(token)); }

    class Awaiter {
    public:
        Awaiter(std::shared_ptr<State> state, CancellationToken token)
            : state_(std::move(state)), token_(std::move(token))
        {
        }

        bool await_ready()
        {
            {
                std::lock_guard lock(state_->mutex);
                if (state_->waitTaken)
                    throw AsyncError(state_->waiter ? AsyncError::Kind::concurrentWaits
                                                    : AsyncError::Kind::waitedTwice);
                state_->waitTaken = true;
            }
            if (token_.isCancelled())
                settle(state_, cancelled(), false);
            std::lock_guard lock(state_->mutex);
            return state_->outcome.index() != 0;
        }

        bool await_suspend(std::coroutine_handle<> coroutine)
        {
            auto target = detail::ResumeTarget::current();
            {
                std::lock_guard lock(state_->mutex);
                if (state_->outcome.index() != 0)
                    return false;
                state_->waiter = coroutine;
                state_->target = std::move(target);
            }
            // Registered after the waiter is published: a cancellation that fires at once
            // queues the resumption to this thread, which runs only after we have suspended.
            registration_ = token_.onCancel([state = state_] { settle(state, cancelled(), false); });
            return true;
        }

        T await_resume()
        {
            registration_ = {};
            Outcome outcome;
            {
                std::lock_guard lock(state_->mutex);
                if (state_->outcome.index() == 2)
                    outcome.template emplace<2>(std::get<2>(state_->outcome)); // a copy
                else
                    outcome = std::move(state_->outcome);
            }
            if (outcome.index() == 2)
                std::rethrow_exception(std::get<2>(outcome));
            if constexpr (!std::is_void_v<T>)
                return std::move(std::get<1>(outcome));
        }

    private:
        std::shared_ptr<State> state_;
        CancellationToken token_;
        CancellationRegistration registration_;
    };

private:
    friend class ManualClock;

    // Settles and resumes the waiter inside this call when it waits on this thread. Only the
    // manual clock does this, so a test's advance() runs the woken sleeps before it returns.
    bool resolveInline() const
        requires std::is_void_v<T>
    {
        return settle(state(), Outcome(std::in_place_index<1>, Unit{}), true);
    }

    const std::shared_ptr<State>& state() const { return resolvers_->state; }

    static Outcome cancelled()
    {
        return Outcome(std::in_place_index<2>, std::make_exception_ptr(CancelledError()));
    }

    static bool settle(const std::shared_ptr<State>& state, Outcome outcome, bool inlineOnSameThread)
    {
        std::coroutine_handle<> waiter;
        std::shared_ptr<detail::ResumeTarget> target;
        {
            std::lock_guard lock(state->mutex);
            if (state->outcome.index() != 0)
                return false;
            state->outcome = std::move(outcome);
            waiter = std::exchange(state->waiter, {});
            target = std::move(state->target);
        }
        // Nothing of the state is touched past this point: the woken coroutine may free it.
        if (waiter) {
            if (inlineOnSameThread && target->isCurrentThread())
                waiter.resume();
            else
                target->post(waiter);
        }
        return true;
    }

    std::shared_ptr<Resolvers> resolvers_;
};

} // namespace Support
