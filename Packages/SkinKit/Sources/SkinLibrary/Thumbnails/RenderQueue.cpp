/*
 * Keeps the count of held slots and a list of parked waiters under one mutex. acquire either takes
 * a free slot at once or queues a waiter with a fresh ticket and awaits its completion with the
 * caller's token. release either hands its slot straight to the waiter with the largest id or,
 * with nobody queued, lowers the count.
 */
#include "SkinLibrary/Thumbnails/RenderQueue.h"

#include "Support/CancelledError.h"

#include <algorithm>
#include <optional>

namespace SkinLibrary {

RenderQueue::RenderQueue(qint64 limit) : limit_(std::max<qint64>(1, limit)) {}

QCoro::Task<void> RenderQueue::acquire(quint64 id, Support::CancellationToken token)
{
    Support::Completion<void> granted;
    quint64 ticket = 0;
    {
        std::lock_guard lock(mutex_);
        if (token.isCancelled())
            throw Support::CancelledError();
        // A free slot is taken without queueing, and the task completes without waiting.
        if (running_ < limit_) {
            ++running_;
            co_return;
        }
        ticket = ++tickets_;
        waiters_.push_back(Waiter{id, ticket, granted});
    }
    // Registered after queueing and outside the lock: a cancellation that came meanwhile runs
    // the callback at once, here.
    const Support::CancellationRegistration leaving = token.onCancel([this, ticket] { removeWaiter(ticket); });
    auto waiting = granted.wait(token);
    co_await std::move(waiting);
}

void RenderQueue::removeWaiter(quint64 ticket)
{
    std::lock_guard lock(mutex_);
    waiters_.remove_if([ticket](const Waiter& w) { return w.ticket == ticket; });
}

void RenderQueue::release()
{
    for (;;) {
        std::optional<Support::Completion<void>> chosen;
        {
            std::lock_guard lock(mutex_);
            if (waiters_.empty()) {
                // The count drops only when nobody waits; otherwise the slot passes straight to a
                // waiter and running_ stays at the limit.
                --running_;
                return;
            }
            auto newest = waiters_.begin();
            for (auto it = waiters_.begin(); it != waiters_.end(); ++it) {
                // Strict > keeps the earliest-queued waiter among equal ids.
                if (it->id > newest->id)
                    newest = it;
            }
            chosen = newest->granted;
            waiters_.erase(newest);
        }
        // Outside the lock. False: the waiter's cancellation settled it first; the slot goes on.
        if (chosen->resolve())
            return;
    }
}

qint64 RenderQueue::waitingCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<qint64>(waiters_.size());
}

qint64 RenderQueue::runningCount() const
{
    std::lock_guard lock(mutex_);
    return running_;
}

} // namespace SkinLibrary
