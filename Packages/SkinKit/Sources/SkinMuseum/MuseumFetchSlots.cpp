/*
 * Counts running fetches against the capacity and parks each extra caller as a completion at the
 * back of a queue.
 */
#include "SkinMuseum/MuseumFetchSlots.h"

namespace SkinMuseum {

QCoro::Task<void> MuseumFetchSlots::acquire()
{
    if (active_ < capacity_) {
        active_ += 1;
        co_return;
    }
    Support::Completion<void> handed;
    auto waiting = handed.wait();
    waiters_.push_back(std::move(handed));
    co_await std::move(waiting);
}

void MuseumFetchSlots::release()
{
    while (!waiters_.empty()) {
        const Support::Completion<void> next = std::move(waiters_.front());
        waiters_.pop_front();
        // When resolve() answers false the slot is offered to the next waiter instead.
        if (next.resolve())
            return; // the slot passes to `next`; active_ stays
    }
    // The running count drops only when no waiter took the slot.
    active_ -= 1;
}

} // namespace SkinMuseum
