// One computation in flight per key, shared by everyone who asks for that key meanwhile (an
// artwork fetch that several views want at once). Nothing is cached: once the computation ends,
// its result (or error) goes to every waiter and the key is free again.
//
//   SingleFlight<QString, QImage> fetches;
//   auto fetching = fetches.run(ref, [ref] { return fetchArtwork(ref); }, token);
//   QImage image = co_await std::move(fetching);
//
// (HeaderExamplesTests.cpp compiles this example.) Make the task first and await it in a second
// statement: GCC 12 destroys the captures of a lambda written inside a co_await operand twice.
//
// The computation belongs to no asker: a waiter's cancellation ends only that waiter's wait
// (with CancelledError); the computation goes on and the others still get its result.
// The callable is kept in the computation's own frame and called there, so its captures live
// until the computation ends. A callable that throws before it returns its task fails the
// computation like an error of the task: every waiter gets the error, one that joined from
// inside the callable too.
// Threads: one thread, with an event loop; waiters resume queued. The object may go while
// computations run; they finish and deliver as usual.
#pragma once

#include "Support/CancellationToken.h"
#include "Support/Completion.h"

#include <QCoroTask>

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace Support {

template <typename Key, typename Value>
class SingleFlight {
    struct Flight {
        std::vector<Completion<Value>> waiters;
    };
    using Flights = std::map<Key, std::shared_ptr<Flight>>;

public:
    // Joins the computation in flight for `key`, or starts `work()` (a callable returning a
    // QCoro::Task<Value>) when there is none. The key counts as in flight before `work` is
    // called, so a request made from inside it joins too.
    template <typename Work>
    QCoro::Task<Value> run(const Key& key, Work&& work, CancellationToken token = {})
    {
        Completion<Value> mine;
        auto waiting = mine.wait(std::move(token));
        if (auto found = flights_->find(key); found != flights_->end()) {
            found->second->waiters.push_back(std::move(mine));
        } else {
            auto flight = std::make_shared<Flight>();
            flight->waiters.push_back(std::move(mine));
            flights_->emplace(key, flight);
            fly<std::decay_t<Work>>(flights_, key, std::move(flight), std::forward<Work>(work));
        }
        return waitOn(std::move(waiting));
    }

    bool isInFlight(const Key& key) const { return flights_->count(key) > 0; }

private:
    // Takes the awaiter, not a copy of the completion: the flight holds the only resolver.
    static QCoro::Task<Value> waitOn(typename Completion<Value>::Awaiter waiting)
    {
        co_return co_await std::move(waiting);
    }

    template <typename Work>
    static QCoro::Task<void> fly(std::shared_ptr<Flights> flights, Key key,
                                 std::shared_ptr<Flight> flight, Work work)
    {
        std::optional<Value> value;
        std::exception_ptr failure;
        try {
            auto computation = work();
            value.emplace(co_await std::move(computation));
        } catch (...) {
            failure = std::current_exception();
        }
        if (auto found = flights->find(key); found != flights->end() && found->second == flight)
            flights->erase(found);
        for (const Completion<Value>& waiter : flight->waiters) {
            if (failure)
                waiter.reject(failure);
            else
                waiter.resolve(*value);
        }
    }

    std::shared_ptr<Flights> flights_ = std::make_shared<Flights>();
};

} // namespace Support
