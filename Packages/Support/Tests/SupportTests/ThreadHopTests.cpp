#include "Support/CancelledError.h"
#include "Support/ThreadHop.h"
#include "TestSupport/RunTask.h"

#include <QSemaphore>
#include <QThread>
#include <gtest/gtest.h>

#include <stdexcept>

using Support::CancelledError;
using Support::runOnMainThread;
using Support::runOnThreadOf;
using Support::runOnWorker;
using TestSupport::runTask;

TEST(ThreadHop, workerRunsTheFunctionElsewhereAndTheCallerResumesHome)
{
    QThread* const home = QThread::currentThread();
    const auto hop = [](QThread* home) -> QCoro::Task<bool> {
        QThread* ranOn = co_await runOnWorker([] { return QThread::currentThread(); });
        co_return ranOn != home && QThread::currentThread() == home;
    };
    EXPECT_TRUE(runTask(hop(home)));
    EXPECT_THROW(runTask(runOnWorker([]() -> int { throw std::runtime_error("decode failed"); })),
                 std::runtime_error);
    EXPECT_NO_THROW(runTask(runOnWorker([] {})));
}

TEST(ThreadHop, threadOfAnObjectAndTheMainThread)
{
    QThread worker;
    worker.start();
    QObject inWorker;
    inWorker.moveToThread(&worker);
    EXPECT_EQ(runTask(runOnThreadOf(&inWorker, [] { return QThread::currentThread(); })), &worker);
    worker.quit();
    worker.wait();

    auto here = runOnMainThread([] { return 5; });
    EXPECT_TRUE(here.isReady()) << "already on the main thread: runs at once";
    EXPECT_EQ(runTask(std::move(here)), 5);
}

TEST(ThreadHop, workThatNeverRunsEndsWithCancelledError)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    QSemaphore blocker;
    QSemaphore blocking;
    pool.start([&] {
        blocking.release();
        blocker.acquire();
    });
    blocking.acquire();
    auto dropped = runOnWorker([] { return 1; }, &pool);
    pool.clear();
    blocker.release();
    EXPECT_THROW(runTask(std::move(dropped)), CancelledError);
}
