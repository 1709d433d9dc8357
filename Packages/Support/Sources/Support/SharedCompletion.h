// A value (or an error) delivered once, from any thread, to every coroutine that awaits it,
// before or after it arrives: a transfer that several parts of the application wait on, a quit
// request, a render gate, a shared background task. Completion is the one-waiter, move-out form;
// this one hands each waiter its own copy of the value (or the same error).
//
//   SharedCompletion<QString> ready;            // copies share one result
//   ready.resolve(QStringLiteral("done"));      // from any thread; the first settlement wins
//   auto waiting = ready.wait(token);           // any number of waits, before or after
//   QString text = co_await std::move(waiting); // CancelledError when `token` is cancelled first
//
// (HeaderExamplesTests.cpp compiles this example.)
//
// Each wait is a Completion of its own, so the Completion rules hold per wait: it resumes on the
// thread it suspended on, queued, never inside resolve(); a waiter's token ends only that
// waiter's wait; one wait() awaiter is awaited once. When every copy of the SharedCompletion
// has gone without settling it, the waits still pending end with AsyncError (abandoned).
#pragma once

#include "Support/CancellationToken.h"
#include "Support/Completion.h"

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace Support {

template <typename T>
class SharedCompletion {
    struct Unit {};
    using Stored = std::conditional_t<std::is_void_v<T>, Unit, T>;

    struct State {
        std::mutex mutex;
        bool settled = false;
        std::optional<Stored> value;
        std::exception_ptr error;
        std::vector<Completion<T>> waiters; // waits still pending when it settles
    };

public:
    using Awaiter = typename Completion<T>::Awaiter;

    SharedCompletion() : state_(std::make_shared<State>()) {}

    bool resolve(Stored value) const
        requires(!std::is_void_v<T>)
    {
        return settle(std::move(value), nullptr);
    }

    bool resolve() const
        requires std::is_void_v<T>
    {
        return settle(Unit{}, nullptr);
    }

    bool reject(std::exception_ptr error) const { return settle(std::nullopt, std::move(error)); }

    bool isSettled() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->settled;
    }

    // co_await shared.wait(token): a copy of the value, or the error, or CancelledError when
    // `token` is cancelled before it settles. Callable from any thread, any number of times.
    Awaiter wait(CancellationToken token = {}) const
    {
        Completion<T> mine;
        Awaiter waiting = mine.wait(std::move(token));
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->settled) {
                // Waits that were cancelled meanwhile are let go here, so a long-lived result
                // that many give up on does not grow.
                std::erase_if(state_->waiters, [](const Completion<T>& w) { return w.isSettled(); });
                state_->waiters.push_back(std::move(mine));
                return waiting;
            }
        }
        deliver(mine, *state_);
        return waiting;
    }

private:
    bool settle(std::optional<Stored> value, std::exception_ptr error) const
    {
        std::vector<Completion<T>> waiters;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->settled)
                return false;
            state_->settled = true;
            state_->value = std::move(value);
            state_->error = std::move(error);
            waiters.swap(state_->waiters);
        }
        // Settled fields are never written again, so they are read without the lock from here.
        for (const Completion<T>& waiter : waiters)
            deliver(waiter, *state_);
        return true;
    }

    static void deliver(const Completion<T>& waiter, const State& state)
    {
        if (state.error)
            waiter.reject(state.error);
        else if constexpr (std::is_void_v<T>)
            waiter.resolve();
        else
            waiter.resolve(*state.value);
    }

    std::shared_ptr<State> state_;
};

} // namespace Support
