// The queue writer's thread on its own: which handed-over snapshots are written, and what
// destruction waits for. Snapshots are told apart by their current row; the save function
// records them and can hold the first write until the test lets it go.
#include "LocalPlayback/QueueWriter.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace LocalPlayback;
using namespace std::chrono_literals;

namespace {

class HeldSave {
public:
    QueueWriter::SaveFunction function()
    {
        return [this, alive = alive_](const QueueStore&, const QueueSnapshot& snapshot) {
            std::unique_lock lock(mutex_);
            if (holdFirst && !started_) {
                started_ = true;
                changed_.notify_all();
                changed_.wait(lock, [this] { return released_; });
            }
            started_ = true;
            rows_.push_back(snapshot.currentIndex.value_or(-1));
            changed_.notify_all();
        };
    }

    bool waitStarted()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return started_; });
    }
    bool waitWritten(size_t count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return rows_.size() >= count; });
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    std::vector<int> rows() const
    {
        std::lock_guard lock(mutex_);
        return rows_;
    }
    // True while a copy of the save function (and so the writer's thread state) is alive.
    bool functionAlive() const { return alive_.use_count() > 1; }

    bool holdFirst = false;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool started_ = false;
    bool released_ = false;
    std::vector<int> rows_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

QueueSnapshot snapshotAt(int row)
{
    QueueSnapshot snapshot;
    snapshot.currentIndex = row;
    return snapshot;
}

const QueueStore store(QStringLiteral("/nonexistent/queue.json"));

TEST(QueueWriter, SnapshotsSupersededBehindAWriteInFlightAreDroppedAndTheNewestIsWritten)
{
    HeldSave save;
    save.holdFirst = true;
    QueueWriter writer(save.function());
    writer.write(store, snapshotAt(1));
    ASSERT_TRUE(save.waitStarted());
    const quint64 second = writer.write(store, snapshotAt(2));
    writer.write(store, snapshotAt(3));
    const quint64 newest = writer.write(store, snapshotAt(4));

    save.release();
    ASSERT_TRUE(writer.waitFor(newest, 10s));
    EXPECT_EQ(save.rows(), (std::vector<int>{1, 4}));
    // A dropped write counts as done once the newer one that replaced it is written.
    EXPECT_TRUE(writer.waitFor(second, 0ms));
}

TEST(QueueWriter, DestructionFinishesTheHandedOverWriteAndJoinsTheThread)
{
    HeldSave save;
    {
        QueueWriter writer(save.function(), 10s);
        writer.write(store, snapshotAt(7));
    }
    EXPECT_EQ(save.rows(), (std::vector<int>{7}));
    EXPECT_FALSE(save.functionAlive());
}

TEST(QueueWriter, DestructionWaitsNoLongerThanItsBoundAndTheWriteStillLands)
{
    HeldSave save;
    save.holdFirst = true;
    {
        QueueWriter writer(save.function(), 0ms);
        writer.write(store, snapshotAt(1));
        ASSERT_TRUE(save.waitStarted());
        writer.write(store, snapshotAt(2));
    }
    EXPECT_TRUE(save.rows().empty());

    save.release();
    ASSERT_TRUE(save.waitWritten(2));
    EXPECT_EQ(save.rows(), (std::vector<int>{1, 2}));
}

} // namespace
