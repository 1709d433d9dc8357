// A value (or an error) delivered once, from any thread, to the one coroutine that awaits it:
// the bridge from callbacks, timers, producers and worker threads into `co_await`, and the
// building block of the rest of the async toolkit.
//
//   Completion<int> done;                 // copies share one completion
//   someCallbackApi([done](int v) { done.resolve(v); });
//   int v = co_await done.wait(token);    // CancelledError when `token` is cancelled first
//
// Ordering: the first resolve/reject (or the waiter's cancellation) wins; later ones return
// false and change nothing. Threads: resolve/reject from any thread. The waiter resumes on the
// thread it suspended on, through that thread's event loop (Resume::queued) — never inside the
// resolving call — unless the resolver asks for Resume::inlineOnSameThread and runs on that
// thread, which the manual clock uses so tests advance time without an event loop.
// One waiter only: wait() is awaited at most once.
#pragma once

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

enum class Resume { queued, inlineOnSameThread };

template <typename T>
class Completion {
    struct Unit {};
    using Stored = std::conditional_t<std::is_void_v<T>, Unit, T>;
    // Index 0: pending, 1: value, 2: error.
    using Outcome = std::variant<std::monostate, Stored, std::exception_ptr>;

    struct State {
        std::mutex mutex;
        Outcome outcome;
        std::coroutine_handle<> waiter;
        detail::ThreadAnchor* anchor = nullptr;
    };

public:
    class Awaiter;

    Completion() : state_(std::make_shared<State>()) {}

    bool resolve(Stored value, Resume resume = Resume::queued) const
        requires(!std::is_void_v<T>)
    {
        return settle(state_, Outcome(std::in_place_index<1>, std::move(value)), resume);
    }

    bool resolve(Resume resume = Resume::queued) const
        requires std::is_void_v<T>
    {
        return settle(state_, Outcome(std::in_place_index<1>, Unit{}), resume);
    }

    bool reject(std::exception_ptr error, Resume resume = Resume::queued) const
    {
        return settle(state_, Outcome(std::in_place_index<2>, std::move(error)), resume);
    }

    bool isSettled() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->outcome.index() != 0;
    }

    // co_await completion.wait(token): the value, or the error it was rejected with, or
    // CancelledError when `token` is cancelled before it settles.
    Awaiter wait(CancellationToken token = {}) const { return Awaiter(state_, std::move(token)); }

    class Awaiter {
    public:
        Awaiter(std::shared_ptr<State> state, CancellationToken token)
            : state_(std::move(state)), token_(std::move(token))
        {
        }

        bool await_ready()
        {
            if (token_.isCancelled())
                settle(state_, cancelled(), Resume::queued);
            std::lock_guard lock(state_->mutex);
            return state_->outcome.index() != 0;
        }

        bool await_suspend(std::coroutine_handle<> coroutine)
        {
            {
                std::lock_guard lock(state_->mutex);
                if (state_->outcome.index() != 0)
                    return false;
                state_->waiter = coroutine;
                state_->anchor = detail::ThreadAnchor::current();
            }
            // Registered after the waiter is published: a cancellation that fires at once
            // queues the resumption to this thread, which runs only after we have suspended.
            registration_ = token_.onCancel(
                [state = state_] { settle(state, cancelled(), Resume::queued); });
            return true;
        }

        T await_resume()
        {
            registration_ = {};
            Outcome outcome;
            {
                std::lock_guard lock(state_->mutex);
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
    static Outcome cancelled()
    {
        return Outcome(std::in_place_index<2>, std::make_exception_ptr(CancelledError()));
    }

    static bool settle(const std::shared_ptr<State>& state, Outcome outcome, Resume resume)
    {
        std::coroutine_handle<> waiter;
        detail::ThreadAnchor* anchor = nullptr;
        {
            std::lock_guard lock(state->mutex);
            if (state->outcome.index() != 0)
                return false;
            state->outcome = std::move(outcome);
            waiter = std::exchange(state->waiter, {});
            anchor = state->anchor;
        }
        // Nothing of the state is touched past this point: the woken coroutine may free it.
        if (waiter) {
            if (resume == Resume::inlineOnSameThread && anchor->isCurrentThread())
                waiter.resume();
            else
                anchor->post(waiter);
        }
        return true;
    }

    std::shared_ptr<State> state_;
};

} // namespace Support
