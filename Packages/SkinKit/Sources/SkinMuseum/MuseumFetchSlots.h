// A first-in, first-out gate that lets at most `capacity` fetches run at once. acquire() takes a
// slot at once when one is free, otherwise waits at the end of the queue; release() hands the
// slot straight to the first waiter, or frees it. Waiters are served strictly in arrival order.
//
// Threads: one thread with an event loop (the screenshot cache's, the main thread).
#pragma once

#include "Support/Completion.h"

#include <QCoroTask>

#include <deque>

namespace SkinMuseum {

class MuseumFetchSlots {
public:
    explicit MuseumFetchSlots(qint64 capacity) : capacity_(capacity) {}

    QCoro::Task<void> acquire();
    void release();

    qint64 active() const { return active_; }
    qsizetype waiting() const { return qsizetype(waiters_.size()); }

private:
    const qint64 capacity_;
    qint64 active_ = 0;
    std::deque<Support::Completion<void>> waiters_;
};

} // namespace SkinMuseum
