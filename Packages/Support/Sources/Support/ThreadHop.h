// Running a function on another thread and coming back with its value:
//
//   auto decoding = runOnWorker([bytes] { return decode(bytes); });
//   QImage thumbnail = co_await std::move(decoding);
//
// (HeaderExamplesTests.cpp compiles this example.)
//
// Make the task first and await it in a second statement: GCC 12 destroys the captures of a
// lambda written inside a co_await operand twice (a use-after-free that ASan reports).
//
// The function runs there; its value (or the exception it throws) crosses back, and the
// awaiting coroutine resumes on its own thread, queued (or goes on at once when the function
// had already finished as it was awaited: a caller cannot count on the work still running). Values cross by move, so hand over
// values, not references to the caller's state. Work that never runs (the pool cleared, the
// context object destroyed first) ends the wait with CancelledError.
//
// Coroutines stay on threads with event loops: a worker runs a plain function, never a
// coroutine that awaits.
#pragma once

#include "Support/CancelledError.h"
#include "Support/Completion.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace Support {

namespace detail {

// Settles a completion with what a function gives; when it is destroyed without having run
// (the work was dropped), the completion ends with CancelledError.
template <typename R>
class HopSettler {
public:
    explicit HopSettler(Completion<R> done) : done_(std::move(done)) {}
    ~HopSettler() { done_.reject(std::make_exception_ptr(CancelledError())); }
    HopSettler(const HopSettler&) = delete;
    HopSettler& operator=(const HopSettler&) = delete;

    template <typename Fn>
    void run(Fn& fn)
    {
        try {
            if constexpr (std::is_void_v<R>) {
                fn();
                done_.resolve();
            } else {
                done_.resolve(fn());
            }
        } catch (...) {
            done_.reject(std::current_exception());
        }
    }

private:
    Completion<R> done_;
};

// Takes the awaiter, not a copy of the completion: the settler is the only resolver, so a hop
// whose settler is lost ends the wait instead of hanging it.
template <typename R>
QCoro::Task<R> awaitHop(typename Completion<R>::Awaiter hop)
{
    co_return co_await std::move(hop);
}

} // namespace detail

// Runs `fn()` on a thread of `pool` (the global pool by default).
template <typename Fn>
QCoro::Task<std::invoke_result_t<Fn&>> runOnWorker(Fn fn, QThreadPool* pool = QThreadPool::globalInstance())
{
    using R = std::invoke_result_t<Fn&>;
    Completion<R> done;
    auto settler = std::make_shared<detail::HopSettler<R>>(done);
    pool->start([fn = std::move(fn), settler]() mutable { settler->run(fn); });
    return detail::awaitHop<R>(done.wait());
}

// Runs `fn()` on the thread `context` lives in, through its event loop; at once when that is the
// calling thread.
template <typename Fn>
QCoro::Task<std::invoke_result_t<Fn&>> runOnThreadOf(QObject* context, Fn fn)
{
    using R = std::invoke_result_t<Fn&>;
    Completion<R> done;
    auto settler = std::make_shared<detail::HopSettler<R>>(done);
    if (context->thread() == QThread::currentThread())
        settler->run(fn);
    else
        QMetaObject::invokeMethod(
            context, [fn = std::move(fn), settler]() mutable { settler->run(fn); },
            Qt::QueuedConnection);
    return detail::awaitHop<R>(done.wait());
}

// Runs `fn()` on the main (GUI) thread.
template <typename Fn>
QCoro::Task<std::invoke_result_t<Fn&>> runOnMainThread(Fn fn)
{
    return runOnThreadOf(QCoreApplication::instance(), std::move(fn));
}

} // namespace Support
