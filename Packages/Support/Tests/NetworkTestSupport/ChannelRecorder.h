// Reading a Support::Channel in tests: a recorder takes every value as it arrives (spinning the
// event loop under a real-time guard, as spinUntil does), hands them out one by one, and tells
// that none arrived once the loop has gone idle.
#pragma once

#include "NetworkTestSupport/EventLoop.h"

#include "Support/CancellationSource.h"
#include "Support/Channel.h"

#include <QList>

#include <memory>
#include <optional>

namespace NetworkTestSupport {

template <typename T>
class ChannelRecorder {
public:
    explicit ChannelRecorder(Support::Channel<T> channel) : state_(std::make_shared<State>())
    {
        drain(std::move(channel), state_, stop_.token());
    }
    ~ChannelRecorder() { stop_.cancel(); }
    ChannelRecorder(const ChannelRecorder&) = delete;
    ChannelRecorder& operator=(const ChannelRecorder&) = delete;

    // The next value not yet taken; none when nothing arrives within the guard.
    std::optional<T> takeNext(int guardMilliseconds = 10000)
    {
        if (!spinUntil([this] { return state_->values.size() > taken_ || state_->ended; }, guardMilliseconds))
            return std::nullopt;
        if (state_->values.size() <= taken_)
            return std::nullopt;
        return state_->values[taken_++];
    }

    // True when no value beyond those taken arrives while the loop runs its ready work.
    bool noneArrives(int settleMilliseconds = 50)
    {
        spinFor(settleMilliseconds);
        return state_->values.size() == taken_;
    }

    // Every value received so far, taken or not.
    const QList<T>& values() const { return state_->values; }
    bool ended() const { return state_->ended; }

private:
    struct State {
        QList<T> values;
        bool ended = false;
    };

    static QCoro::Task<void> drain(Support::Channel<T> channel, std::shared_ptr<State> state,
                                   Support::CancellationToken stop)
    {
        try {
            while (true) {
                auto taking = channel.next(stop);
                std::optional<T> value = co_await std::move(taking);
                if (!value)
                    break;
                state->values.append(std::move(*value));
            }
        } catch (...) {
        }
        state->ended = true;
    }

    std::shared_ptr<State> state_;
    Support::CancellationSource stop_;
    qsizetype taken_ = 0;
};

// The next value of a channel, spinning the loop under a real-time guard; none at its end or
// when nothing arrives in time (the channel's consumer then counts as gone).
template <typename T>
std::optional<T> takeNext(Support::Channel<T>& channel, int guardMilliseconds = 10000)
{
    auto result = std::make_shared<std::optional<std::optional<T>>>();
    Support::CancellationSource stop;
    [](Support::Channel<T>& from, std::shared_ptr<std::optional<std::optional<T>>> into,
       Support::CancellationToken token) -> QCoro::Task<void> {
        try {
            auto taking = from.next(token);
            into->emplace(co_await std::move(taking));
        } catch (...) {
            into->emplace(std::nullopt);
        }
    }(channel, result, stop.token());
    if (!spinUntil([&] { return result->has_value(); }, guardMilliseconds)) {
        stop.cancel();
        spinUntil([&] { return result->has_value(); }, 1000);
        return std::nullopt;
    }
    return **result;
}

} // namespace NetworkTestSupport
