// Waiting for socket I/O in tests: spin the event loop until a condition holds. A real-time
// guard makes a broken test fail instead of hanging; no test waits for time to pass.
#pragma once

#include "Support/CancelledError.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace NetworkTestSupport {

inline bool spinUntil(const std::function<bool()>& condition, int guardMilliseconds = 10000)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > guardMilliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Lets the loop run a little for things that should NOT happen (bounded, real time).
inline void spinFor(int milliseconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// A task started now and left running; its outcome is read once it is done.
template <typename T>
class Started {
public:
    struct State {
        std::optional<T> value;
        std::exception_ptr failure;
        bool done = false;
    };

    explicit Started(QCoro::Task<T> task) : state_(std::make_shared<State>()) { drive(std::move(task), state_); }

    bool done() const { return state_->done; }
    bool waitDone(int guard = 10000) const { return spinUntil([this] { return done(); }, guard); }
    // Rethrows the task's failure.
    T value() const
    {
        if (state_->failure)
            std::rethrow_exception(state_->failure);
        return *state_->value;
    }
    std::exception_ptr failure() const { return state_->failure; }

private:
    static QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<State> state)
    {
        try {
            state->value.emplace(co_await std::move(task));
        } catch (...) {
            state->failure = std::current_exception();
        }
        state->done = true;
    }

    std::shared_ptr<State> state_;
};

template <>
class Started<void> {
public:
    struct State {
        std::exception_ptr failure;
        bool done = false;
    };
    explicit Started(QCoro::Task<void> task) : state_(std::make_shared<State>()) { drive(std::move(task), state_); }
    bool done() const { return state_->done; }
    bool waitDone(int guard = 10000) const { return spinUntil([this] { return done(); }, guard); }
    std::exception_ptr failure() const { return state_->failure; }

private:
    static QCoro::Task<void> drive(QCoro::Task<void> task, std::shared_ptr<State> state)
    {
        try {
            co_await std::move(task);
        } catch (...) {
            state->failure = std::current_exception();
        }
        state->done = true;
    }
    std::shared_ptr<State> state_;
};

// The exception a failed task ended with, as E; nullopt when it ended otherwise.
template <typename E>
std::optional<E> failureAs(std::exception_ptr failure)
{
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const E& error) {
        return error;
    } catch (...) {
        return std::nullopt;
    }
}

inline bool isCancellation(std::exception_ptr failure)
{
    return failureAs<Support::CancelledError>(failure).has_value();
}

} // namespace NetworkTestSupport
