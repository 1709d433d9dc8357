// One computation in flight per key, shared by everyone who asks for that key meanwhile (an
// artwork fetch that several views want at once). Nothing is cached: once the computation ends,
// its result (or error) goes to every waiter and the key is free again.
//
//   SingleFlight<QString, QImage> fetches;
//   QImage image = co_await fetches.run(ref, [=] { return fetchArtwork(ref); }, token);
//
// The computation belongs to no asker: a waiter's cancellation ends only that waiter's wait
// (with CancelledError); the computation goes on and the others still get its result.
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
    // QCoro::Task<Value>) when there is none. The key counts as in flight before `work` first
    // suspends, so a request made from inside it joins too.
    template <typename Work>
    QCoro::Task<Value> run(const Key& key, Work&& work, CancellationToken token = {})
    {
        Completion<Value> mine;
        if (auto found = flights_->find(key); found != flights_->end()) {
            found->second->waiters.push_back(mine);
        } else {
            auto flight = std::make_shared<Flight>();
            flight->waiters.push_back(mine);
            flights_->emplace(key, flight);
            try {
                fly(flights_, key, flight, std::forward<Work>(work)());
            } catch (...) {
                flights_->erase(key);
                throw;
            }
        }
        return waitOn(std::move(mine), std::move(token));
    }

    bool isInFlight(const Key& key) const { return flights_->count(key) > 0; }

private:
    static QCoro::Task<Value> waitOn(Completion<Value> completion, CancellationToken token)
    {
        co_return co_await completion.wait(std::move(token));
    }

    static QCoro::Task<void> fly(std::shared_ptr<Flights> flights, Key key,
                                 std::shared_ptr<Flight> flight, QCoro::Task<Value> work)
    {
        std::optional<Value> value;
        std::exception_ptr failure;
        try {
            value.emplace(co_await std::move(work));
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
