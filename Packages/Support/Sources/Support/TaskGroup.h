// Child tasks that run concurrently under one cancellation scope (structured concurrency):
//
//   TaskGroup<Albums> group(token);                       // cancelled with the caller
//   for (const auto& member : members)
//       group.add([&](CancellationToken t) { return allAlbums(member, t); });
//   std::vector<Albums> perMember = co_await group.waitForAll();   // in add() order
//
// or, to keep a bounded number running, take children as they finish:
//
//   while (auto finished = co_await group.next()) { store(finished->index, finished->value);
//                                                   if (more) group.add(...); }
//
// Rules: a child starts inside add() and runs until its first suspension there. Each child gets
// the group's token, which is cancelled when the caller's token is, when a child fails, when
// cancel() is called and when the group is destroyed. The first child to end with an error (in
// time; CancelledError included) cancels the others; waitForAll()/next() then wait until every
// child has ended and rethrow that first error. So a cancelled caller sees CancelledError, and
// a failure is not masked by the CancelledErrors of the siblings it cancelled. A child that
// ignores its token and succeeds still delivers its value through next().
//
// Threads: one thread, with an event loop. add(), the waits and the children's completions all
// happen on the group's thread; children may hop elsewhere and back (ThreadHop.h). Waiting
// parents resume queued. Await waitForAll() or drain next() before the group goes; children of
// a destroyed group are cancelled and their results dropped.
#pragma once

#include "Support/CancellationSource.h"
#include "Support/CancellationToken.h"
#include "Support/CancelledError.h"
#include "Support/Completion.h"

#include <QCoroTask>

#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace Support {

template <typename T>
struct FinishedChild {
    std::size_t index; // position in add() order, from 0
    T value;
};

template <typename T>
class TaskGroup {
    struct Unit {};
    using Stored = std::conditional_t<std::is_void_v<T>, Unit, T>;

    struct State {
        explicit State(const CancellationToken& outer) : outerToken(outer), source(outer) {}

        CancellationToken outerToken;
        CancellationSource source;
        std::vector<std::optional<Stored>> values;
        std::deque<std::size_t> finishedOrder; // for next(): finished, not yet taken
        std::size_t running = 0;
        std::exception_ptr firstFailure;
        std::optional<Completion<void>> parent; // the waiting waitForAll()/next()

        void childEnded()
        {
            --running;
            if (parent)
                std::exchange(parent, std::nullopt)->resolve();
        }
    };

public:
    explicit TaskGroup(CancellationToken outer = {}) : state_(std::make_shared<State>(outer)) {}
    ~TaskGroup() { state_->source.cancel(); }

    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    CancellationToken token() const { return state_->source.token(); }
    void cancel() { state_->source.cancel(); }

    // Starts `work(token)`, which returns a QCoro::Task<T>.
    // `work` is called once, here; a lambda that calls a coroutine function is the safe form (a
    // coroutine lambda with captures would outlive its captures).
    template <typename Work>
    void add(Work&& work)
    {
        QCoro::Task<T> child = std::forward<Work>(work)(state_->source.token());
        const std::size_t index = state_->values.size();
        state_->values.emplace_back();
        ++state_->running;
        runChild(state_, index, std::move(child));
    }

    // Every child's value in add() order (nothing for TaskGroup<void>), once all have ended.
    QCoro::Task<std::conditional_t<std::is_void_v<T>, void, std::vector<T>>> waitForAll()
    {
        const auto state = state_;
        while (state->running > 0)
            co_await parked(*state);
        rethrowFailure(*state);
        if constexpr (!std::is_void_v<T>) {
            std::vector<T> results;
            results.reserve(state->values.size());
            for (auto& value : state->values)
                results.push_back(std::move(*value));
            state->finishedOrder.clear();
            co_return results;
        }
    }

    // The next child to finish, in finishing order; empty when every child added so far has
    // ended and been taken.
    QCoro::Task<std::optional<FinishedChild<T>>> next()
        requires(!std::is_void_v<T>)
    {
        const auto state = state_;
        while (state->finishedOrder.empty() && state->running > 0 && !state->firstFailure)
            co_await parked(*state);
        if (state->firstFailure) {
            while (state->running > 0)
                co_await parked(*state);
            rethrowFailure(*state);
        }
        if (state->finishedOrder.empty())
            co_return std::nullopt;
        const std::size_t index = state->finishedOrder.front();
        state->finishedOrder.pop_front();
        co_return FinishedChild<T>{index, std::move(*state->values[index])};
    }

private:
    static Completion<void>::Awaiter parked(State& state)
    {
        Completion<void> wake;
        state.parent = wake;
        return wake.wait();
    }

    static void rethrowFailure(State& state)
    {
        if (state.firstFailure)
            std::rethrow_exception(state.firstFailure);
    }

    static QCoro::Task<void> runChild(std::shared_ptr<State> state, std::size_t index,
                                      QCoro::Task<T> child)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(child);
                state->values[index] = Unit{};
            } else {
                state->values[index] = co_await std::move(child);
            }
            state->finishedOrder.push_back(index);
        } catch (...) {
            if (!state->firstFailure)
                state->firstFailure = std::current_exception();
            state->source.cancel();
        }
        state->childEnded();
    }

    std::shared_ptr<State> state_;
};

} // namespace Support
