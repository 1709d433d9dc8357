// The folder watcher: the latency rule on the manual clock, the watch set over the fake inotify
// (walk rules, the watch limit, overflows, new folders), the watcher's limit mode and overflow
// delivery over the fake, and a few runs on the real kernel with a real temporary folder. Real
// threads are waited on by condition with a real-time guard, never by a fixed sleep.
#include "FolderBackendKit/FolderChangeCoalescer.h"
#include "FolderBackendKit/FolderWatchSet.h"
#include "FolderBackendKit/InotifyFolderWatcher.h"
#include "FolderBackendKitTestSupport/FakeInotifyApi.h"
#include "FolderBackendKitTestSupport/MusicFolderTree.h"
#include "Support/ManualClock.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sys/inotify.h>

using namespace FolderBackendKit;
using namespace std::chrono_literals;
using FolderBackendKitTestSupport::FakeInotifyApi;

namespace {

// Collects a watcher's callbacks from its thread; the test waits for a count, bounded.
class WatcherCallLog {
public:
    // The returned callback captures this. Each test therefore declares the log before its
    // watcher, so the watcher is destroyed first and cannot call into a destroyed log.
    FolderWatching::OnChange callback()
    {
        return [this](FolderChange change) {
            // Callbacks arrive on the watcher's thread, so every access to changes_ holds the
            // mutex.
            std::lock_guard lock(mutex_);
            changes_.push_back(change);
            changed_.notify_all();
        };
    }
    // Waits up to 20 s for at least count calls. The predicate also covers calls made before the
    // wait began and spurious wakeups; false means the guard ran out.
    bool waitFor(size_t count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [&] { return changes_.size() >= count; });
    }
    // Returns a copy taken under the lock.
    std::vector<FolderChange> changes()
    {
        std::lock_guard lock(mutex_);
        return changes_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<FolderChange> changes_;
};

TEST(FolderChangeCoalescerTest, TheFirstBatchAfterQuietGoesAtOnceLaterOnesOneLatencyAfterTheLastDelivery)
{
    Support::ManualClock clock;
    FolderChangeCoalescer coalescer(2s);
    EXPECT_FALSE(coalescer.deadline());
    coalescer.note(FolderChange::changed, clock.now());
    // After quiet, the first note is delivered at the same instant.
    EXPECT_EQ(coalescer.take(clock.now()), FolderChange::changed);

    clock.advance(500ms);
    coalescer.note(FolderChange::changed, clock.now());
    clock.advance(500ms);
    coalescer.note(FolderChange::overflowed, clock.now());
    coalescer.note(FolderChange::changed, clock.now());
    // The notes at 0.5 s and 1 s wait for the last delivery (at 0) plus the 2 s latency, not for 2
    // s after the last note.
    EXPECT_EQ(coalescer.deadline(), Support::Clock::TimePoint{} + 2s);
    clock.advance(999ms);
    // At 1.999 s the batch is still held.
    EXPECT_FALSE(coalescer.take(clock.now()));
    clock.advance(1ms);
    // Overflowed outranks changed when both are in one batch.
    EXPECT_EQ(coalescer.take(clock.now()), FolderChange::overflowed); // one call for the three
    EXPECT_FALSE(coalescer.take(clock.now()));

    clock.advance(2s); // a latency of quiet: at once again
    coalescer.note(FolderChange::changed, clock.now());
    // The last delivery was at 2 s and this note comes at 4 s, a full latency of quiet, so it is
    // delivered at once.
    EXPECT_EQ(coalescer.take(clock.now()), FolderChange::changed);
}

class FolderWatchSetTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Folders A, A/x, B and .hidden/inner, one file, and a link Link to A, all under Music
        // inside the temporary folder.
        ASSERT_TRUE(FolderBackendKitTestSupport::MusicFolderTree::build(
            root(), {"A/x/", "B/", ".hidden/inner/", "file.mp3", "Link -> A"}));
        fd = api.init(error);
    }
    QString root() const { return folder.filePath(QStringLiteral("Music")); }
    // Paths as the bytes the watch set works with, through QFile::encodeName.
    QByteArray at(const QString& relative) const { return QFile::encodeName(root() + u'/' + relative); }

    TestSupport::TemporaryFolder folder;
    FakeInotifyApi api;
    int error = 0;
    int fd = -1;
};

TEST_F(FolderWatchSetTest, WatchesEveryRealVisibleFolder)
{
    FolderWatchSet set(api, fd, QFile::encodeName(root()));
    ASSERT_TRUE(set.watchRoot());
    set.watchBelowRoot();
    // Sorted because only which paths are watched matters, not the order they were added in.
    QList<QByteArray> watched = api.watchedPaths();
    std::sort(watched.begin(), watched.end());
    // Root, A, A/x and B are watched; the hidden folders, the link and the file get no watch.
    EXPECT_EQ(watched, (QList<QByteArray>{QFile::encodeName(root()), at(QStringLiteral("A")), at(QStringLiteral("A/x")),
                                          at(QStringLiteral("B"))}));
}

TEST_F(FolderWatchSetTest, NewFoldersAreWatchedWithTheirSubtreeAndIgnoredWatchesForgotten)
{
    FolderWatchSet set(api, fd, QFile::encodeName(root()));
    ASSERT_TRUE(set.watchRoot());
    set.watchBelowRoot();
    // C/deep exists on disk before its parent's event arrives, so handling the create must walk
    // C's subtree.
    ASSERT_TRUE(QDir().mkpath(root() + QStringLiteral("/C/deep")));
    // A folder whose name is invalid UTF-8, expected to be watched by its raw bytes.
    ASSERT_TRUE(FolderBackendKitTestSupport::MusicFolderTree::writeRawName(root(), QByteArray("\xff\xfe raw"), true));
    const int rootWatch = api.watchOf(QFile::encodeName(root()));
    // .secret appears only in an event and is never made on disk.
    const QByteArray events = FakeInotifyApi::event(rootWatch, IN_CREATE | IN_ISDIR, "C")
        + FakeInotifyApi::event(rootWatch, IN_MOVED_TO | IN_ISDIR, QByteArray("\xff\xfe raw"))
        + FakeInotifyApi::event(rootWatch, IN_CREATE | IN_ISDIR, ".secret")
        + FakeInotifyApi::event(api.watchOf(at(QStringLiteral("B"))), IN_IGNORED);
    const FolderWatchSet::Outcome outcome = set.handle(events.constData(), size_t(events.size()));
    EXPECT_TRUE(outcome.changed);
    EXPECT_FALSE(outcome.overflowed);
    EXPECT_TRUE(set.isWatching(at(QStringLiteral("C"))));
    EXPECT_TRUE(set.isWatching(at(QStringLiteral("C/deep"))));
    EXPECT_TRUE(set.isWatching(QFile::encodeName(root()) + "/\xff\xfe raw"));
    EXPECT_FALSE(set.isWatching(at(QStringLiteral("B"))));
    // Worked: 4 watches, plus C, C/deep and the raw-name folder, minus B after IN_IGNORED, gives
    // 6.
    EXPECT_EQ(set.watchCount(), 6);

    // A cut-off event and a lone IGNORED are not changes.
    const QByteArray ignoredOnly = FakeInotifyApi::event(rootWatch, IN_IGNORED);
    EXPECT_FALSE(set.handle(ignoredOnly.constData(), size_t(ignoredOnly.size())).changed);
    const QByteArray cut = FakeInotifyApi::event(rootWatch, IN_MODIFY, "file.mp3");
    // Four bytes short, the event is incomplete and is not counted.
    EXPECT_FALSE(set.handle(cut.constData(), size_t(cut.size() - 4)).changed);
}

TEST_F(FolderWatchSetTest, TheWatchLimitKeepsTheWatchesMade)
{
    // The fake's third add fails, as it would at the kernel's limit.
    api.failWatchesFrom(3);
    FolderWatchSet set(api, fd, QFile::encodeName(root()));
    ASSERT_TRUE(set.watchRoot());
    set.watchBelowRoot();
    // The root and one folder below it are watched. The failed third add counts in addCalls, and
    // no add is tried after it.
    EXPECT_EQ(set.watchCount(), 2);
    EXPECT_TRUE(set.limitReached());
    EXPECT_EQ(set.watchesAtLimit(), 2);
    EXPECT_EQ(api.addCalls(), 3);
}

TEST_F(FolderWatchSetTest, AnOverflowRebuildsEveryWatch)
{
    FolderWatchSet set(api, fd, QFile::encodeName(root()));
    ASSERT_TRUE(set.watchRoot());
    set.watchBelowRoot();
    ASSERT_TRUE(QDir().mkpath(root() + QStringLiteral("/Made/Meanwhile")));
    // An overflow carries watch -1.
    const QByteArray overflow = FakeInotifyApi::event(-1, IN_Q_OVERFLOW);
    const FolderWatchSet::Outcome outcome = set.handle(overflow.constData(), size_t(overflow.size()));
    EXPECT_TRUE(outcome.overflowed);
    EXPECT_TRUE(outcome.changed);
    // All 4 old watches are removed and the walk is redone: root, A, A/x, B, Made and
    // Made/Meanwhile make 6.
    EXPECT_EQ(api.removeCalls(), 4);
    EXPECT_TRUE(set.isWatching(at(QStringLiteral("Made/Meanwhile"))));
    EXPECT_EQ(set.watchCount(), 6);
}

TEST_F(FolderWatchSetTest, TheWatcherPollsAtTheLimitAndDeliversOverflows)
{
    FakeInotifyApi limited;
    limited.failWatchesFrom(3);
    WatcherCallLog calls;
    TestSupport::LogCapture log;
    {
        // Latency 5 ms and poll 20 ms, over a fake that fails from its third add.
        InotifyFolderWatcher watcher(root(), 5ms, calls.callback(), 20ms, limited);
        EXPECT_TRUE(watcher.isRunning());
        // No events are injected, so the three calls must come from polling, and the watcher keeps
        // running at the limit.
        ASSERT_TRUE(calls.waitFor(3));
        EXPECT_TRUE(watcher.isRunning());
    }
    // The block ends the watcher before the log is read. The limit warning appears once for the
    // whole run.
    const QStringList warnings = log.lines().filter(QStringLiteral("inotify watch limit reached after 2 folders"));
    EXPECT_EQ(warnings.size(), 1) << log.lines().join(u'\n').toStdString();

    FakeInotifyApi overflowing;
    WatcherCallLog overflowCalls;
    // With a one-hour poll interval, only the injected overflow can cause a call within the wait.
    InotifyFolderWatcher watcher(root(), 5ms, overflowCalls.callback(), 1h, overflowing);
    overflowing.inject(FakeInotifyApi::event(-1, IN_Q_OVERFLOW));
    ASSERT_TRUE(overflowCalls.waitFor(1));
    EXPECT_EQ(overflowCalls.changes().front(), FolderChange::overflowed);
    watcher.stop();
    // A second stop is allowed.
    watcher.stop();
    EXPECT_FALSE(watcher.isRunning());
}

TEST(InotifyFolderWatcherKernel, ReportsChangesBelowNewFoldersAndNothingAfterStop)
{
    TestSupport::TemporaryFolder folder;
    const QString root = folder.filePath(QStringLiteral("Music"));
    ASSERT_TRUE(QDir().mkpath(root));
    folder.write(QStringLiteral("Music/before.mp3"), "x");
    Support::ManualClock clock; // frozen: after the first delivery, the next waits for advance()
    WatcherCallLog calls;
    auto watcher = std::make_unique<InotifyFolderWatcher>(root, 50ms, calls.callback(),
                                                          InotifyFolderWatcher::defaultPollInterval,
                                                          InotifyApi::system(), &clock);
    ASSERT_TRUE(watcher->isRunning());
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/New")));
    ASSERT_TRUE(calls.waitFor(1)); // at once: no latency of quiet needed for the first
    // The new folder is watched before that delivery; a burst in it is one more call.
    for (int i = 0; i < 5; ++i)
        folder.write(QStringLiteral("Music/New/song%1.mp3").arg(i), "y");
    // Advancing one latency releases the batch held from the writes in New.
    clock.advance(50ms);
    ASSERT_TRUE(calls.waitFor(2));

    WatcherCallLog sentinelCalls;
    // The sentinel uses the real clock and the default API. Its call shows that the kernel has
    // sent the event for after.mp3.
    InotifyFolderWatcher sentinel(root, 50ms, sentinelCalls.callback());
    watcher->stop();
    EXPECT_FALSE(watcher->isRunning());
    const size_t stopped = calls.changes().size();
    folder.write(QStringLiteral("Music/after.mp3"), "z");
    ASSERT_TRUE(sentinelCalls.waitFor(1));
    // Any batch the stopped watcher still held would now be due.
    clock.advance(1h);
    watcher.reset(); // destruction after stop: harmless
    // Nothing arrived after stop.
    EXPECT_EQ(calls.changes().size(), stopped);
    // The kernel run produced no overflow.
    for (const FolderChange change : calls.changes())
        EXPECT_EQ(change, FolderChange::changed);
}

TEST(InotifyFolderWatcherKernel, AMissingRootIsSilentAndNotRunning)
{
    TestSupport::TemporaryFolder folder;
    WatcherCallLog calls;
    // A root that does not exist leaves the watcher not running, and it never calls back.
    InotifyFolderWatcher missing(folder.filePath(QStringLiteral("Gone")), 50ms, calls.callback());
    EXPECT_FALSE(missing.isRunning());
    const QString file = folder.write(QStringLiteral("plain"), "x");
    // A file as root is handled the same way.
    InotifyFolderWatcher notAFolder(file, 50ms, calls.callback());
    EXPECT_FALSE(notAFolder.isRunning());
    // stop on a watcher that never ran is allowed.
    missing.stop();
    EXPECT_TRUE(calls.changes().empty());
}

} // namespace
