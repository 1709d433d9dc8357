// The autosaver on a manual clock over a real player and output; writes go through a recording
// save function that can hold a write until another thread releases it.
#include "LocalPlayback/LocalPlayerOutput.h"
#include "LocalPlayback/QueueAutosaver.h"
#include "QueueItems.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TemporaryFolder.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace LocalPlayback;
using namespace std::chrono_literals;
using LocalPlaybackTesting::PlayerRig;

namespace {

// Records every write (on the writer thread) and can hold the first one.
class RecordingSave {
public:
    // The returned function runs on the writer thread. started_ is raised under the lock before
    // any hold, so waitStarted sees a write even while it is blocked. The lock is dropped around
    // store.save so release() and the wait helpers can run during the save. written_ grows only
    // after the save returns.
    QueueWriter::SaveFunction function()
    {
        return [this](const QueueStore& store, const QueueSnapshot& snapshot) {
            std::unique_lock lock(mutex_);
            // Only the first write can be held, and only when holdFirst was already true when it
            // began.
            const bool hold = holdFirst && started_ == 0;
            ++started_;
            changed_.notify_all();
            if (hold)
                changed_.wait(lock, [this] { return released_; });
            lock.unlock();
            store.save(snapshot);
            lock.lock();
            written_.append(snapshot);
            changed_.notify_all();
        };
    }

    // Blocks (bounded) until `count` writes have begun / finished.
    bool waitStarted(int count)
    {
        std::unique_lock lock(mutex_);
        // The wait is bounded at 10 s and gives false on timeout, so an ASSERT_TRUE fails instead
        // of hanging.
        return changed_.wait_for(lock, 10s, [&] { return started_ >= count; });
    }
    bool waitWritten(int count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return written_.size() >= count; });
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    QList<QueueSnapshot> written() const
    {
        std::lock_guard lock(mutex_);
        return written_;
    }
    int started() const
    {
        std::lock_guard lock(mutex_);
        return started_;
    }

    // Tests set this before making the autosaver, so the first write already sees it.
    bool holdFirst = false;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int started_ = 0;
    bool released_ = false;
    QList<QueueSnapshot> written_;
};

// output is built from rig's player and store from folder's path, both in the initializer list.
// rig and folder must therefore be declared before them.
class QueueAutosaverTest : public testing::Test {
protected:
    QueueAutosaverTest()
        : output(*rig.player), store(folder.filePath(QStringLiteral("app/queue.json")))
    {
    }

    // The autosaver waits 1 s after a change and runs on the rig's manual clock. bound limits how
    // long flush waits for a write in flight, and every write goes through the recording function.
    std::unique_ptr<QueueAutosaver> makeAutosaver(std::chrono::milliseconds bound = 10s)
    {
        return std::make_unique<QueueAutosaver>(output, store, 1s, &rig.clock, bound,
                                                recording.function());
    }

    // A queue edit; its change step runs once the main thread turns.
    void change(const QString& name)
    {
        rig.player->enqueue({rig.describedWav(name, 441)});
        QCoreApplication::processEvents();
    }

    PlayerRig rig;
    LocalPlayerOutput output;
    TestSupport::TemporaryFolder folder;
    QueueStore store;
    RecordingSave recording;
};

// flush compares the queue with the baseline taken at start. With no change there is nothing to
// write, so no write even begins.
TEST_F(QueueAutosaverTest, FlushWritesNothingWhenNothingChanged)
{
    auto autosaver = makeAutosaver();
    autosaver->start();
    autosaver->flush();

    EXPECT_EQ(autosaver->saveCount(), 0);
    EXPECT_EQ(recording.started(), 0);
}

// The queue is cleared back to the empty baseline before the delay ends. flush then finds no
// difference and writes nothing, and running the clock well past the delay writes nothing either.
TEST_F(QueueAutosaverTest, AChangeUndoneWithinTheDelayThenFlushWritesNothing)
{
    auto autosaver = makeAutosaver();
    autosaver->start();
    change(QStringLiteral("a"));
    rig.player->clearQueue();
    QCoreApplication::processEvents();
    rig.clock.advance(500ms);

    autosaver->flush();
    rig.clock.advance(5s);

    EXPECT_EQ(autosaver->saveCount(), 0);
    EXPECT_EQ(recording.started(), 0);
}

// Each change restarts the 1 s delay. The last change comes at 600 ms, so nothing is written at
// 1599 ms, and at 1600 ms exactly one write holds all three items.
TEST_F(QueueAutosaverTest, ABurstOfChangesGivesOneWriteADelayAfterTheLast)
{
    auto autosaver = makeAutosaver();
    autosaver->start();
    change(QStringLiteral("a"));
    rig.clock.advance(300ms);
    change(QStringLiteral("b"));
    rig.clock.advance(300ms);
    change(QStringLiteral("c"));

    rig.clock.advance(999ms);
    EXPECT_EQ(autosaver->saveCount(), 0);
    rig.clock.advance(1ms);
    EXPECT_EQ(autosaver->saveCount(), 1);
    ASSERT_TRUE(recording.waitWritten(1));
    rig.clock.advance(10s);

    EXPECT_EQ(autosaver->saveCount(), 1);
    ASSERT_EQ(recording.written().size(), 1);
    EXPECT_EQ(recording.written().first().items.size(), 3);
    EXPECT_EQ(store.load(), output.queueSnapshot());

    // Once a write has begun, flush writes again though nothing changed.
    autosaver->flush();
    EXPECT_EQ(autosaver->saveCount(), 2);
    EXPECT_EQ(recording.written().size(), 2);
}

// saveNow writes even when nothing changed. An empty queue is stored and loads back as a default
// QueueSnapshot.
TEST_F(QueueAutosaverTest, SaveNowWritesRightAfterStart)
{
    auto autosaver = makeAutosaver();
    autosaver->start();
    autosaver->saveNow();

    EXPECT_EQ(autosaver->saveCount(), 1);
    EXPECT_EQ(recording.written().size(), 1);
    EXPECT_EQ(store.load(), QueueSnapshot());
}

// A file named "blocked" stands where the folder should be, so every save fails. This autosaver
// uses its default save function. Each of the two saveNow calls logs one failure, and saveCount
// counts failed attempts too.
TEST_F(QueueAutosaverTest, EveryFailedWriteIsLogged)
{
    folder.write(QStringLiteral("blocked"), "a file where the folder should be");
    QueueAutosaver autosaver(output, QueueStore(folder.filePath(QStringLiteral("blocked/queue.json"))),
                             1s, &rig.clock);
    TestSupport::LogCapture log;
    autosaver.start();

    autosaver.saveNow();
    autosaver.saveNow();

    QStringList failures;
    for (const QString& line : log.lines())
        if (line.startsWith(QStringLiteral("co.quorbel.tavlen.QueueAutosaver: could not save the queue: ")))
            failures << line;
    EXPECT_EQ(failures.size(), 2) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(autosaver.saveCount(), 2);
}

// The second start keeps the baseline from the first, which was empty. Clearing the queue
// therefore brings it back to that baseline, and flush writes nothing.
TEST_F(QueueAutosaverTest, ASecondStartTakesNoNewBaseline)
{
    auto autosaver = makeAutosaver();
    autosaver->start();
    change(QStringLiteral("a"));
    autosaver->start();
    rig.player->clearQueue();
    QCoreApplication::processEvents();

    autosaver->flush();
    EXPECT_EQ(autosaver->saveCount(), 0);
}

// The first write is held once it begins, and the queue then changes again. flush must block
// behind the held write, so another thread releases it. The one-item write lands first and the
// two-item write last, matching the final queue.
TEST_F(QueueAutosaverTest, FlushWaitsBehindAWriteInFlightAndTheNewestLandsLast)
{
    recording.holdFirst = true;
    auto autosaver = makeAutosaver();
    autosaver->start();
    change(QStringLiteral("a"));
    rig.clock.advance(1s);
    ASSERT_TRUE(recording.waitStarted(1));
    change(QStringLiteral("b"));

    std::thread releaser([this] { recording.release(); });
    autosaver->flush();
    releaser.join();

    const QList<QueueSnapshot> written = recording.written();
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0].items.size(), 1);
    EXPECT_EQ(written[1].items.size(), 2);
    EXPECT_EQ(store.load(), output.queueSnapshot());
}

// With a bound of 0 ms, flush stops waiting for the held write and logs a timeout. The autosaver
// is destroyed before the release, and the second write still completes afterwards, holding both
// items.
TEST_F(QueueAutosaverTest, AFlushPastItsBoundLogsAndTheWriteStillLandsInOrder)
{
    recording.holdFirst = true;
    auto autosaver = makeAutosaver(0ms);
    autosaver->start();
    change(QStringLiteral("a"));
    rig.clock.advance(1s);
    ASSERT_TRUE(recording.waitStarted(1));
    change(QStringLiteral("b"));
    TestSupport::LogCapture log;

    autosaver->flush();
    EXPECT_TRUE(log.contains(QStringLiteral("could not save the queue: The write did not finish in time")));

    autosaver.reset();
    recording.release();
    ASSERT_TRUE(recording.waitWritten(2));
    EXPECT_EQ(recording.written()[1].items.size(), 2);
    EXPECT_EQ(store.load(), output.queueSnapshot());
}

} // namespace
