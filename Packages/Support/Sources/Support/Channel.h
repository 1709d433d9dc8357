// A pull-based stream of values from producers to one consumer, with a buffering policy: the
// async stream of the system (status feeds, event subscriptions, the transport command queue).
//
//   auto [channel, sender] = Channel<Status>::make(ChannelBuffering::newest(1));
//   sender.onTermination([](ChannelTermination) { /* forget this subscriber */ });
//   sender.push(status);                          // from any thread; never blocks
//   for (;;) {                                    // the consumer
//       auto taking = channel.next(token);
//       std::optional<Status> status = co_await std::move(taking);
//       if (!status) break;
//       ...
//   }
//
// (HeaderExamplesTests.cpp compiles this example.)
//
// Buffering: unbounded keeps every value in order; newest(n) keeps the n newest values not yet
// taken, dropping the oldest buffered one when a push would exceed n. A value pushed while the
// consumer waits goes straight to it and does not count against the buffer.
//
// Ending: finish() lets the consumer take what is buffered, after which next() gives an empty
// optional. The consumer goes when its Channel is destroyed or a waiting next() is cancelled
// (from the moment of the cancellation, not when the cancelled wait resumes); then buffered
// values are dropped and push() returns false.
//
// One next() at a time: a second next() while one waits fails with AsyncError
// (concurrentWaits). The termination callback runs
// exactly once, for whichever comes first, on the thread that caused it (the producer's for
// finish(), the consumer's when it goes), outside any lock.
//
// Threads: push, finish and onTermination from any thread; the consumer awaits on one thread
// with an event loop and resumes there, queued — a push never runs consumer code inline.
#pragma once

#include "Support/AsyncError.h"
#include "Support/CancellationToken.h"
#include "Support/CancelledError.h"
#include "Support/Completion.h"

#include <QtGlobal>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace Support {

class ChannelBuffering {
public:
    static ChannelBuffering unbounded() { return ChannelBuffering(0); }
    // Keeps at most `count` (at least 1) values that the consumer has not taken yet.
    static ChannelBuffering newest(qsizetype count) { return ChannelBuffering(qMax<qsizetype>(count, 1)); }

    // 0 for unbounded.
    qsizetype limit() const { return limit_; }

private:
    explicit ChannelBuffering(qsizetype limit) : limit_(limit) {}
    qsizetype limit_;
};

enum class ChannelTermination {
    finished,  // the producer called finish()
    cancelled, // the consumer went: its Channel was destroyed or its wait cancelled
};

namespace detail {

template <typename T>
class ChannelState {
public:
    explicit ChannelState(ChannelBuffering buffering) : limit_(buffering.limit()) {}

    bool push(T value)
    {
        std::optional<Completion<std::optional<T>>> waiter;
        {
            std::lock_guard lock(mutex_);
            if (closed())
                return false;
            if (waiter_) {
                waiter = std::exchange(waiter_, std::nullopt);
            } else {
                buffer_.push_back(std::move(value));
                if (limit_ > 0 && qsizetype(buffer_.size()) > limit_)
                    buffer_.pop_front();
                return true;
            }
        }
        // The waiter's wait may have been cancelled since it registered: its completion is
        // settled then, and the consumer is gone even though its wait has not resumed yet.
        if (waiter->resolve(std::optional<T>(std::move(value))))
            return true;
        consumerGone();
        return false;
    }

    void finish() { end(ChannelTermination::finished); }
    void consumerGone() { end(ChannelTermination::cancelled); }

    void setOnTermination(std::function<void(ChannelTermination)> callback)
    {
        std::optional<ChannelTermination> already;
        {
            std::lock_guard lock(mutex_);
            if (termination_)
                already = termination_;
            else
                onTermination_ = std::move(callback);
        }
        if (already && callback)
            callback(*already);
    }

    bool isTerminated() const
    {
        std::lock_guard lock(mutex_);
        return termination_.has_value();
    }

    // The consumer's side. Returns a value or the end when one is ready; otherwise registers
    // `waiter` to be resolved by the next push or the end.
    std::optional<std::optional<T>> takeOrWait(const Completion<std::optional<T>>& waiter)
    {
        std::lock_guard lock(mutex_);
        if (waiter_)
            throw AsyncError(AsyncError::Kind::concurrentWaits);
        if (!buffer_.empty()) {
            std::optional<T> value(std::move(buffer_.front()));
            buffer_.pop_front();
            return value;
        }
        if (closed())
            return std::optional<T>();
        waiter_ = waiter;
        return std::nullopt;
    }

private:
    bool closed() const { return termination_.has_value(); }

    void end(ChannelTermination reason)
    {
        std::optional<Completion<std::optional<T>>> waiter;
        std::function<void(ChannelTermination)> callback;
        {
            std::lock_guard lock(mutex_);
            if (reason == ChannelTermination::cancelled)
                buffer_.clear();
            if (termination_)
                return;
            termination_ = reason;
            waiter = std::exchange(waiter_, std::nullopt);
            callback = std::exchange(onTermination_, nullptr);
        }
        if (waiter)
            waiter->resolve(std::optional<T>());
        if (callback)
            callback(reason);
    }

    mutable std::mutex mutex_;
    const qsizetype limit_;
    std::deque<T> buffer_;
    std::optional<Completion<std::optional<T>>> waiter_;
    std::optional<ChannelTermination> termination_;
    std::function<void(ChannelTermination)> onTermination_;
};

} // namespace detail

// The producer's side. Copies share the channel; any number of producers may hold one.
template <typename T>
class ChannelSender {
public:
    // Buffers `value` or hands it to the waiting consumer. False (and `value` dropped) once the
    // channel has terminated: finished, or the consumer has gone.
    bool push(T value) const { return state_->push(std::move(value)); }

    // Ends the channel after what is buffered. Idempotent.
    void finish() const { state_->finish(); }

    // Sets the callback that learns how the channel ended; called at once (on this thread) when
    // it has ended already. Replaces an earlier callback.
    void onTermination(std::function<void(ChannelTermination)> callback) const
    {
        state_->setOnTermination(std::move(callback));
    }

    bool isTerminated() const { return state_->isTerminated(); }

private:
    template <typename>
    friend class Channel;
    explicit ChannelSender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::ChannelState<T>> state_;
};

// The consumer's side. Move-only; its destruction tells the producer the consumer has gone.
template <typename T>
class Channel {
public:
    class NextAwaiter;

    static std::pair<Channel, ChannelSender<T>> make(ChannelBuffering buffering)
    {
        auto state = std::make_shared<detail::ChannelState<T>>(buffering);
        return {Channel(state), ChannelSender<T>(state)};
    }

    // A channel that has ended already: next() gives an empty optional at once.
    static Channel finished()
    {
        auto [channel, sender] = make(ChannelBuffering::unbounded());
        sender.finish();
        return std::move(channel);
    }

    Channel(Channel&&) noexcept = default;
    Channel& operator=(Channel&& other) noexcept
    {
        if (this != &other) {
            leave();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;
    ~Channel() { leave(); }

    // co_await channel.next(token): the next value, or an empty optional once the channel has
    // finished and its buffer is empty. A cancelled token (before or during the wait) ends the
    // wait with CancelledError and the consumer counts as gone.
    NextAwaiter next(CancellationToken token = {}) { return NextAwaiter(state_, std::move(token)); }

    class NextAwaiter {
    public:
        NextAwaiter(std::shared_ptr<detail::ChannelState<T>> state, CancellationToken token)
            : state_(std::move(state)), token_(std::move(token))
        {
        }

        bool await_ready()
        {
            if (token_.isCancelled())
                return true;
            Completion<std::optional<T>> waiter;
            ready_ = state_->takeOrWait(waiter);
            if (ready_)
                return true;
            wait_.emplace(waiter.wait(token_));
            return wait_->await_ready();
        }

        bool await_suspend(std::coroutine_handle<> coroutine) { return wait_->await_suspend(coroutine); }

        std::optional<T> await_resume()
        {
            if (ready_)
                return std::move(*ready_);
            try {
                if (!wait_)
                    throw CancelledError();
                return wait_->await_resume();
            } catch (const CancelledError&) {
                state_->consumerGone();
                throw;
            }
        }

    private:
        std::shared_ptr<detail::ChannelState<T>> state_;
        CancellationToken token_;
        std::optional<std::optional<T>> ready_;
        std::optional<typename Completion<std::optional<T>>::Awaiter> wait_;
    };

private:
    explicit Channel(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}

    void leave()
    {
        if (state_)
            state_->consumerGone();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

} // namespace Support
