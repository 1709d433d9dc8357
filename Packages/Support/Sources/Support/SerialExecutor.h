// One worker thread that runs plain functions one at a time, in the order they were handed in:
// the home of single-writer stores (the skin index, the museum caches) whose work must not
// overlap and must not run on the main thread.
//
//   SerialExecutor index(QStringLiteral("SkinIndex"));
//   auto saving = index.run([rows] { return writeRows(rows); });
//   int written = co_await std::move(saving);   // resumes on this thread, queued
//
// (HeaderExamplesTests.cpp compiles this example.)
//
// run() queues `fn` to the executor's thread and gives a task for its value; an exception that
// `fn` throws reaches the awaiting coroutine. Functions, not coroutines: a job runs to its end
// before the next starts. Call run() from other threads than the executor's own (a job that
// calls run() on its own executor would run the new job at once, ahead of the queue).
//
// post() queues `fn` the same way with nothing to await: for work whose caller does not wait
// (a write behind a change). `fn` must not throw.
//
// Destruction finishes every job handed in before it (blocking until they are done), then stops
// the thread. A job that destroys its own executor cannot wait for itself: the thread then stops
// after the queued jobs on its own and is freed later, never joined from itself.
#pragma once

#include "Support/ThreadHop.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QThread>

#include <type_traits>
#include <utility>

namespace Support {

class SerialExecutor {
public:
    explicit SerialExecutor(const QString& name = {});
    ~SerialExecutor();

    SerialExecutor(const SerialExecutor&) = delete;
    SerialExecutor& operator=(const SerialExecutor&) = delete;

    template <typename Fn>
    QCoro::Task<std::invoke_result_t<Fn&>> run(Fn fn)
    {
        return runOnThreadOf(context_, std::move(fn));
    }

    template <typename Fn>
    void post(Fn fn)
    {
        QMetaObject::invokeMethod(context_, std::move(fn), Qt::QueuedConnection);
    }

    // The executor's thread, for checks ("is this running on the store's thread?").
    QThread* thread() const { return thread_; }

private:
    QThread* thread_;
    QObject* context_;
};

} // namespace Support
