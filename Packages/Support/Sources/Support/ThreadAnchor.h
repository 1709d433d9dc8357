// One object per thread through which suspended coroutines are resumed on that thread's event
// loop. Everything in the async toolkit that wakes a coroutine from elsewhere (another thread,
// a cancellation, a producer) queues the resumption here, so a coroutine always continues on
// the thread it suspended on and never inside the call that woke it.
//
// Waits hold a ResumeTarget, not the anchor: the anchor is thread-local and goes when its thread
// ends, while a wait may still be settled later (a worker finishing after the waiting thread has
// stopped). The target outlives the anchor; a resumption posted to it after its thread has ended
// is dropped with a warning. The waiter is then never resumed and its frame never touched: it is
// left, not destroyed, because its owner (the task object) may still hold it.
//
// Assumption: a thread whose coroutines wait on the toolkit runs a Qt event loop (the main
// thread, or a QThread in exec()). Plain QThreadPool workers do not; hand them functions
// (ThreadHop.h), not coroutines.
#pragma once

#include <QObject>

#include <atomic>
#include <coroutine>
#include <memory>
#include <mutex>
#include <thread>

namespace Support::detail {

class ThreadAnchor : public QObject {
public:
    // The anchor of the calling thread, created there on first use and kept until it ends.
    static ThreadAnchor* current();

    bool isCurrentThread() const;

    // Queues `coroutine.resume()` to this anchor's thread. Callable from any thread while the
    // anchor lives; waits go through ResumeTarget, which knows when it has gone.
    void post(std::coroutine_handle<> coroutine);

    // Resumptions queued here that have not run yet.
    int pendingResumptions() const { return pending_.load(std::memory_order_acquire); }

protected:
    bool event(QEvent* event) override;

private:
    std::atomic<int> pending_{0};
};

// The shared, thread-safe handle on a thread's anchor that waits keep while suspended.
class ResumeTarget {
public:
    // The calling thread's target. Throws AsyncError (noEventLoop) on a thread without an event
    // dispatcher: nothing would ever run the resumption there.
    static std::shared_ptr<ResumeTarget> current();

    bool isCurrentThread() const { return std::this_thread::get_id() == threadId_; }

    // Queues the resumption on the target's thread; after that thread has ended, logs one
    // warning line and drops it. Any thread.
    void post(std::coroutine_handle<> coroutine);

    // Called once, on the target's thread, as it ends.
    void end();

    explicit ResumeTarget(ThreadAnchor* anchor) : anchor_(anchor) {}

private:
    std::mutex mutex_;
    ThreadAnchor* anchor_;
    const std::thread::id threadId_ = std::this_thread::get_id();
};

} // namespace Support::detail
