// One object per thread through which suspended coroutines are resumed on that thread's event
// loop. Everything in the async toolkit that wakes a coroutine from elsewhere (another thread,
// a cancellation, a producer) queues the resumption here, so a coroutine always continues on
// the thread it suspended on and never inside the call that woke it.
//
// Assumption: a thread whose coroutines wait on the toolkit runs a Qt event loop (the main
// thread, or a QThread in exec()). Plain QThreadPool workers do not; hand them functions
// (ThreadHop.h), not coroutines.
#pragma once

#include <QObject>

#include <atomic>
#include <coroutine>

namespace Support::detail {

class ThreadAnchor : public QObject {
public:
    // The anchor of the calling thread, created there on first use and kept until it ends.
    static ThreadAnchor* current();

    bool isCurrentThread() const;

    // Queues `coroutine.resume()` to this anchor's thread. Callable from any thread.
    void post(std::coroutine_handle<> coroutine);

    // Resumptions queued here that have not run yet.
    int pendingResumptions() const { return pending_.load(std::memory_order_acquire); }

private:
    std::atomic<int> pending_{0};
};

} // namespace Support::detail
