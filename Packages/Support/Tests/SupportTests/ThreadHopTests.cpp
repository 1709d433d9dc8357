#include "Support/CancelledError.h"
#include "Support/ThreadHop.h"
#include "TestSupport/RunTask.h"

#include <QEventLoop>
#include <QSemaphore>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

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

namespace {

// Hops to a worker that blocks until `release`, then records that it came back.
QCoro::Task<void> waitForSlowWork(QThreadPool& pool, QSemaphore& release, std::atomic<bool>& resumed)
{
    auto slow = runOnWorker([&release] {
        release.acquire();
        return 1;
    }, &pool);
    co_await std::move(slow);
    resumed = true;
}

// Counts warning lines that contain `fragment`, from any thread. Its own std::mutex rather than
// LogCapture's QMutex, whose locking the thread sanitizer cannot see inside Qt.
class WarningCounter {
public:
    explicit WarningCounter(const char* fragment)
    {
        std::lock_guard lock(mutex());
        fragment_() = fragment;
        count() = 0;
        previous_ = qInstallMessageHandler(&WarningCounter::handle);
    }
    ~WarningCounter() { qInstallMessageHandler(previous_); }
    int seen() const
    {
        std::lock_guard lock(mutex());
        return count();
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static int& count()
    {
        static int n = 0;
        return n;
    }
    static QString& fragment_()
    {
        static QString f;
        return f;
    }
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        std::lock_guard lock(mutex());
        if (type == QtWarningMsg && message.contains(fragment_()))
            ++count();
    }
    QtMessageHandler previous_;
};

} // namespace

TEST(ThreadHopConcurrency, workEndingAfterTheWaitingThreadStoppedIsDroppedWithAWarning)
{
    // Coroutines waiting on a thread that stops (a worker thread at shutdown) are never resumed
    // and their frames never touched; the waits are kept reachable here on purpose, since the
    // toolkit leaves such frames rather than destroy what a task object may still own.
    static auto* const stranded = new std::vector<QCoro::Task<void>>;
    constexpr int waits = 8;
    QThreadPool pool;
    pool.setMaxThreadCount(1); // one thread logs the warnings: Qt's logging shares state the sanitizer cannot see guarded
    QSemaphore release;
    std::atomic<bool> resumed{false};
    std::thread waiting([&] {
        QEventLoop loop; // gives this thread the event dispatcher that waits need
        for (int i = 0; i < waits; ++i)
            stranded->push_back(waitForSlowWork(pool, release, resumed));
    });
    waiting.join();

    WarningCounter warnings("after its thread had ended");
    release.release(waits);
    pool.waitForDone();
    EXPECT_FALSE(resumed);
    EXPECT_EQ(warnings.seen(), waits);
}
