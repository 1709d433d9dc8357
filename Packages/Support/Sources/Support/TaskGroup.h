// Child tasks that run concurrently under one cancellation scope (structured concurrency):
//
//   TaskGroup<Albums> group(token);                       // cancelled with the caller
//   for (const MemberRef& member : members)
//       group.add([member](CancellationToken t) { return allAlbums(member, t); });
//   auto all = group.waitForAll();
//   std::vector<Albums> perMember = co_await std::move(all);   // in add() order
//
// or, to keep a bounded number running, take children as they finish:
//
//   for (;;) {
//       auto taking = group.next();
//       std::optional<FinishedChild<Albums>> finished = co_await std::move(taking);
//       if (!finished) break;
//       store(finished->index, std::move(finished->value));
//       if (more) group.add(...);
//   }
//
// (HeaderExamplesTests.cpp compiles both examples.)
//
// Rules: a child starts inside add() and runs until its first suspension there. The callable
// given to add() is kept in the child's own frame until the child ends, so its captures live as
// long as the coroutine it starts; capture by value. Each child gets the group's token, which is
// cancelled when the caller's token is, when a child fails, when cancel() is called and when
// the group is destroyed. The first child to end with an error (in time; CancelledError
// included) cancels the others; from then on waitForAll()/next() deliver no more values: they
// wait until every child has ended and rethrow that first error, and the values of siblings
// that still succeeded are dropped. So a failure is not masked by the CancelledErrors of the
// siblings it cancelled. A caller whose token is cancelled sees CancelledError from
// waitForAll() and from next() at the end, even when no child failed (an empty group too).
//
// One waiter: waitForAll() and next() are awaited by one coroutine at a time; a second wait
// while one waits fails with AsyncError (concurrentWaits).
//
// Lifetime: await waitForAll() or drain next() before the group goes. A group destroyed with
// children still running cancels them and drops their results; the children go on until they
// end, so they must own what they touch (no references into the frame that held the group).
//
// Threads: one thread, with an event loop. add(), the waits and the children's completions all
// happen on the group's thread; children may hop elsewhere and back (ThreadHop.h). Waiting
// parents resume queued.
#pragma once

#include "Support/AsyncError.h"
#include "Support/CancellationSource.h"
#include "Support/CancellationToken.h"
#include "Support/CancelledError.h"
#include "Support/Completion.h"

#include <QCoroTask>

#include <cstddef>
#include <deque>
#include <exception>
#include <map>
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
        // The values of the children that have finished and are not taken yet, by add() order:
        // a group that runs many children a few at a time through next() holds only those.
        std::map<std::size_t, Stored> values;
        std::size_t added = 0;
        std::deque<std::size_t> finishedOrder; // for next(): finished, not yet taken
        std::size_t running = 0;
        std::exception_ptr firstFailure;
        std::optional<Completion<void>> parent; // the waiting waitForAll()/next()
        bool parentWaiting = false;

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

    // Starts `work(token)`, which returns a QCoro::Task<T>. `work` is moved into the child's
    // frame and called there, so it lives until the child ends.
    template <typename Work>
    void add(Work&& work)
    {
        const std::size_t index = state_->added++;
        ++state_->running;
        runChild<std::decay_t<Work>>(state_, index, std::forward<Work>(work));
    }

    // Every child's value in add() order (nothing for TaskGroup<void>), once all have ended.
    QCoro::Task<std::conditional_t<std::is_void_v<T>, void, std::vector<T>>> waitForAll()
    {
        const auto state = state_;
        const WaitClaim claim(*state);
        while (state->running > 0) {
            auto parking = parked(*state);
            co_await std::move(parking);
        }
        rethrowFailure(*state);
        if constexpr (!std::is_void_v<T>) {
            std::vector<T> results;
            results.reserve(state->values.size());
            for (auto& entry : state->values)
                results.push_back(std::move(entry.second));
            state->values.clear();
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
        const WaitClaim claim(*state);
        while (state->finishedOrder.empty() && state->running > 0 && !state->firstFailure) {
            auto parking = parked(*state);
            co_await std::move(parking);
        }
        if (state->firstFailure) {
            while (state->running > 0) {
                auto parking = parked(*state);
                co_await std::move(parking);
            }
            rethrowFailure(*state);
        }
        if (state->finishedOrder.empty()) {
            state->outerToken.throwIfCancelled();
            co_return std::nullopt;
        }
        const std::size_t index = state->finishedOrder.front();
        state->finishedOrder.pop_front();
        auto taken = state->values.extract(index);
        co_return FinishedChild<T>{index, std::move(taken.mapped())};
    }

private:
    // Marks the group's one wait as taken for the life of a waitForAll()/next() call.
    class WaitClaim {
    public:
        explicit WaitClaim(State& state) : state_(state)
        {
            if (state_.parentWaiting)
                throw AsyncError(AsyncError::Kind::concurrentWaits);
            state_.parentWaiting = true;
        }
        ~WaitClaim() { state_.parentWaiting = false; }
        WaitClaim(const WaitClaim&) = delete;
        WaitClaim& operator=(const WaitClaim&) = delete;

    private:
        State& state_;
    };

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
        state.outerToken.throwIfCancelled();
    }

    template <typename Work>
    static QCoro::Task<void> runChild(std::shared_ptr<State> state, std::size_t index, Work work)
    {
        try {
            auto child = work(state->source.token());
            if constexpr (std::is_void_v<T>) {
                co_await std::move(child);
                state->values.insert_or_assign(index, Unit{});
            } else {
                Stored value = co_await std::move(child);
                state->values.insert_or_assign(index, std::move(value));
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
