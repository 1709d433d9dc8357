// The render gate: at most `limit` thumbnails are produced at once; when every slot is held,
// the waiting request with the greatest id (the newest) is served first, the first queued on
// ties. A waiter whose token is cancelled leaves the queue at once.
//
// Each waiter is a Support::Completion<void> awaited with the caller's token, so it resumes once,
// on the waiter's own thread through its event loop, never inside release() or the cancelling
// call. The token's onCancel callback removes the waiter under the lock; the cancelled flag is
// read under the lock before a waiter is queued; and release() hands the slot on to the next
// waiter whenever a chosen waiter's resolve() returns false (its cancellation won the race), so
// no wake-up and no slot is lost.
//
// Threads: acquire from any thread with an event loop, release from any thread; the counts are
// read under the lock. Every successful acquire is followed by exactly one release; one that
// threw holds nothing.
#pragma once

#include "Support/CancellationToken.h"
#include "Support/Completion.h"

#include <QCoroTask>
#include <QtGlobal>

#include <list>
#include <mutex>

namespace SkinLibrary {

class RenderQueue {
public:
    // A limit below 1 is raised to 1.
    explicit RenderQueue(qint64 limit);

    RenderQueue(const RenderQueue&) = delete;
    RenderQueue& operator=(const RenderQueue&) = delete;

    // Returns once the caller holds a slot. Throws Support::CancelledError when the token is or
    // becomes cancelled before a slot is granted (then no slot is held). The gate must outlive
    // the returned task.
    QCoro::Task<void> acquire(quint64 id, Support::CancellationToken token = {});

    // Gives back one slot: to the newest waiter when there is one.
    void release();

    qint64 waitingCount() const;
    qint64 runningCount() const;

private:
    struct Waiter {
        quint64 id;
        quint64 ticket; // unique per acquire
        Support::Completion<void> granted;
    };

    void removeWaiter(quint64 ticket);

    const qint64 limit_;
    mutable std::mutex mutex_;
    qint64 running_ = 0;
    quint64 tickets_ = 0;
    std::list<Waiter> waiters_; // in arrival order
};

} // namespace SkinLibrary
