/*
 * Exercises SkinIndexStore as an actor. perform() queues a job that runs on the store's own thread
 * and returns a QCoro::Task, which resumes the awaiting caller on the caller's thread with the
 * job's result or exception. Jobs submitted from two threads must run one at a time, in the order
 * they were queued, and open() must build the store on a thread-pool worker. When the last shared
 * reference to the store belongs to a queued job, the store must be destroyed on its own thread,
 * which then stops and is deleted.
 */
#include "SkinLibrary/SkinIndexStore.h"
#include "SkinLibrary/SkinLibraryError.h"
#include "SkinLibraryTestSupport/IndexFixtures.h"

#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace SkinLibrary;
using SkinLibraryTestSupport::IndexFixtures;

namespace {

// Where a coroutine resumes after awaiting a job of the store.
QCoro::Task<QThread*> actorResumeThread(std::shared_ptr<SkinIndexStore> store)
{
    // Awaiting the job must bring the coroutine back to the thread that started it, not leave it
    // on the store's thread where the job ran.
    auto job = store->perform([](SkinIndexStore& s) { return s.counts().skins; });
    co_await std::move(job);
    co_return QThread::currentThread();
}

} // namespace

TEST(SkinIndexActorConcurrency, JobsFromTwoThreadsRunOneAtATimeInSubmissionOrder)
{
    TestSupport::TemporaryFolder folder;
    auto store = std::make_shared<SkinIndexStore>(folder.filePath("index.sqlite"));
    QMutex submitting;
    std::vector<int> submitted;
    std::vector<int> ran; // written by the jobs only, one at a time
    std::atomic<bool> running{false};
    std::atomic<int> overlaps{0};
    // The lock covers both recording the tag and queuing the job, so submitted holds the exact
    // order the store received the jobs in. The final comparison depends on perform() queuing the
    // job before it returns.
    auto submit = [&](int tag) {
        QMutexLocker lock(&submitting);
        submitted.push_back(tag);
        return store->perform([tag, &ran, &running, &overlaps](SkinIndexStore& s) {
            // exchange returns the previous flag, so any job that finds it already set started
            // while another job was still inside its body.
            if (running.exchange(true))
                ++overlaps;
            s.setMeta("tag", QString::number(tag));
            ran.push_back(tag);
            running.store(false);
            return tag;
        });
    };
    constexpr int jobsPerThread = 40;
    std::atomic<int> otherResults{0};
    // The second thread queues its 40 jobs while the main thread queues its own, which interleaves
    // the two streams. It then waits for each result on its own thread.
    QThread* other = QThread::create([&] {
        std::vector<QCoro::Task<int>> tasks;
        for (int i = 0; i < jobsPerThread; ++i)
            tasks.push_back(submit(1000 + i));
        for (int i = 0; i < jobsPerThread; ++i) {
            if (TestSupport::runTask(std::move(tasks[static_cast<size_t>(i)])) == 1000 + i)
                ++otherResults;
        }
    });
    other->start();
    std::vector<QCoro::Task<int>> tasks;
    for (int i = 0; i < jobsPerThread; ++i)
        tasks.push_back(submit(i));
    for (int i = 0; i < jobsPerThread; ++i)
        EXPECT_EQ(TestSupport::runTask(std::move(tasks[static_cast<size_t>(i)])), i);
    // The 60-second deadline makes a deadlock fail the test instead of hanging it.
    ASSERT_TRUE(other->wait(QDeadlineTimer(60000)));
    delete other;
    EXPECT_EQ(otherResults.load(), jobsPerThread);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(ran, submitted);
}

TEST(SkinIndexActorConcurrency, ResultsAndErrorsReachTheCallerOnItsThread)
{
    TestSupport::TemporaryFolder folder;
    auto store = std::make_shared<SkinIndexStore>(folder.filePath("index.sqlite"));
    auto where = actorResumeThread(store);
    EXPECT_EQ(TestSupport::runTask(std::move(where)), QThread::currentThread());

    // The job body itself runs elsewhere, on the store's thread.
    auto jobThread = store->perform([](SkinIndexStore&) { return QThread::currentThread(); });
    EXPECT_NE(TestSupport::runTask(std::move(jobThread)), QThread::currentThread());

    auto failing = store->perform([](SkinIndexStore& s) {
        // Linking a path to a hash that has no stored skin fails inside the job. The error must
        // cross back and be rethrown to the awaiting caller.
        s.apply({IngestOutcome::linked({"a.wsz", 1, 1}, IndexFixtures::hashFor("none"), std::nullopt)});
        return 0;
    });
    try {
        TestSupport::runTask(std::move(failing));
        ADD_FAILURE() << "the failing job succeeded";
    } catch (const SkinLibraryError& error) {
        EXPECT_EQ(error.kind, SkinLibraryError::Kind::sqlite);
        EXPECT_EQ(error.code(), 0);
    }
}

TEST(SkinIndexActorConcurrency, OpenRunsTheConstructorOnAWorker)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.filePath("nested/index.sqlite");
    // Every worker of the pool is busy, so the constructor cannot have run when open() returns.
    QThreadPool* pool = QThreadPool::globalInstance();
    const int previousMaximum = pool->maxThreadCount();
    // With the single worker taken by the blocking task below, open() can only queue its
    // constructor, so the file cannot exist yet at the check after open().
    pool->setMaxThreadCount(1);
    QSemaphore started;
    QSemaphore release;
    pool->start([&] {
        started.release();
        release.acquire();
    });
    // Waits until the blocker actually holds the worker, otherwise open() could find the worker
    // free.
    ASSERT_TRUE(started.tryAcquire(1, 60000));
    auto opening = SkinIndexStore::open(path);
    EXPECT_FALSE(QFile::exists(path));
    release.release();
    // Releasing the blocker frees the worker, and the constructor then creates the nested folder
    // and the file.
    auto store = TestSupport::runTask(std::move(opening));
    // Restores the limit of the global pool, which other tests share.
    pool->setMaxThreadCount(previousMaximum);
    ASSERT_TRUE(store);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(store->url(), path);
}

TEST(SkinIndexActorConcurrency, OpenPassesErrorsBack)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.filePath("index.sqlite");
    IndexFixtures::writeNewerFile(path);
    auto opening = SkinIndexStore::open(path);
    try {
        TestSupport::runTask(std::move(opening));
        ADD_FAILURE() << "the newer file opened";
    } catch (const SkinLibraryError& error) {
        EXPECT_EQ(error.kind, SkinLibraryError::Kind::incompatibleDatabase);
    }
}

// Made on this thread, or opened on a pool worker (which runs no event loop of its own).
class SkinIndexActorLastReference : public testing::TestWithParam<bool> {};

TEST_P(SkinIndexActorLastReference, JobHoldingTheLastReferenceEndsTheStoreOnItsThread)
{
    TestSupport::TemporaryFolder folder;
    std::shared_ptr<SkinIndexStore> store;
    // The parameter true opens the store through open() on a pool worker, and false constructs it
    // on the test thread. Either way the store must run its jobs on a thread of its own.
    if (GetParam()) {
        auto opening = SkinIndexStore::open(folder.filePath("index.sqlite"));
        store = TestSupport::runTask(std::move(opening));
    } else {
        store = std::make_shared<SkinIndexStore>(folder.filePath("index.sqlite"));
    }
    auto findThread = store->perform([](SkinIndexStore&) { return QThread::currentThread(); });
    // QPointer becomes null when the QThread object is deleted, and that is what the loop below
    // waits for.
    QPointer<QThread> thread = TestSupport::runTask(std::move(findThread));
    ASSERT_TRUE(thread);
    QSemaphore finished;
    // A direct connection runs the slot on the finishing thread itself, so the signal is seen even
    // though the test thread runs no event loop.
    QObject::connect(thread, &QThread::finished, thread, [&finished] { finished.release(); }, Qt::DirectConnection);

    std::weak_ptr<SkinIndexStore> weak = store;
    auto last = store->perform([](SkinIndexStore& s) { return s.counts().skins; });
    // From here the queued job is the only owner, so finishing it drops the last reference on the
    // store's thread.
    store.reset();
    EXPECT_EQ(TestSupport::runTask(std::move(last)), 0);
    ASSERT_TRUE(finished.tryAcquire(1, 60000)) << "the store's thread stops after its queue";
    EXPECT_TRUE(weak.expired());
    const QDeadlineTimer deadline(60000);
    while (thread && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        // Deferred deletions are sent explicitly, because processEvents outside an event loop may
        // leave them pending.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::yieldCurrentThread();
    }
    EXPECT_TRUE(thread.isNull());
}

INSTANTIATE_TEST_SUITE_P(SkinIndexActorConcurrency, SkinIndexActorLastReference, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             // Gives each instance a readable name: MadeHere for false and
                             // OpenedOnAWorker for true.
                             return info.param ? std::string("OpenedOnAWorker") : std::string("MadeHere");
                         });
