#include "Support/SerialExecutor.h"
#include "TestSupport/RunTask.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

using Support::SerialExecutor;
using TestSupport::runTask;

TEST(SerialExecutor, runsJobsOneAtATimeInOrderOnItsOwnThread)
{
    SerialExecutor executor(QStringLiteral("Store"));
    std::vector<int> order; // written only by jobs, read after they have all ended
    std::atomic<int> running{0};
    std::atomic<int> mostRunning{0};
    std::vector<QCoro::Task<QThread*>> jobs;
    for (int i = 0; i < 50; ++i) {
        jobs.push_back(executor.run([&, i] {
            mostRunning = std::max(mostRunning.load(), ++running);
            order.push_back(i);
            --running;
            return QThread::currentThread();
        }));
    }
    for (auto& job : jobs)
        EXPECT_EQ(runTask(std::move(job)), executor.thread());
    EXPECT_NE(executor.thread(), QThread::currentThread());
    EXPECT_EQ(executor.thread()->objectName(), QStringLiteral("Store"));
    EXPECT_EQ(mostRunning.load(), 1);
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);

    EXPECT_THROW(runTask(executor.run([]() -> int { throw std::runtime_error("disk"); })),
                 std::runtime_error);
}

TEST(SerialExecutor, destructionFinishesTheJobsHandedInBeforeIt)
{
    std::atomic<int> ran{0};
    std::vector<QCoro::Task<void>> jobs;
    {
        SerialExecutor executor;
        for (int i = 0; i < 20; ++i)
            jobs.push_back(executor.run([&ran] { ++ran; }));
    }
    EXPECT_EQ(ran.load(), 20);
    for (auto& job : jobs)
        EXPECT_NO_THROW(runTask(std::move(job)));
}

TEST(SerialExecutor, aJobThatDestroysItsOwnExecutorDoesNotJoinItself)
{
    auto executor = std::make_shared<SerialExecutor>();
    QPointer<QThread> thread = executor->thread();
    QSemaphore finished;
    QObject::connect(thread, &QThread::finished, thread, [&finished] { finished.release(); },
                     Qt::DirectConnection);
    // The job holds the last reference, so the executor ends on its own thread.
    std::weak_ptr<SerialExecutor> weak = executor;
    auto job = executor->run([owner = std::move(executor)]() mutable { owner.reset(); });
    EXPECT_NO_THROW(runTask(std::move(job)));
    EXPECT_TRUE(weak.expired());
    ASSERT_TRUE(finished.tryAcquire(1, 60000)) << "the thread stops after its queue";
    // The thread object is freed on this thread once it has finished; the deletion is posted
    // after the signal above, so wait for it (bounded), not for a number of rounds.
    const QDeadlineTimer deadline(60000);
    while (thread && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::yieldCurrentThread();
    }
    EXPECT_TRUE(thread.isNull());
}
