// The folder backend's lifecycle on real folders: validation, connect with and without a cache
// file, the mended connects, switching folders, the scan queue, the debounce on the manual
// clock, disconnect during a scan, cache writes, reindex and the status stream.
#include "FolderBackendTestRig.h"

#include "FolderBackendKit/FolderIndexCache.h"
#include "FolderBackendKitTestSupport/FakeFolderFileSystem.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "TestSupport/LogCapture.h"

#include <QFile>
#include <QFileInfo>

using namespace FolderBackendKit;
using namespace FolderBackendTesting;
using namespace std::chrono_literals;
using FolderBackendKitTestSupport::FakeFolderFileSystem;
using FolderBackendKitTestSupport::MusicFolderTree;
using MusicBackendKit::MusicBackendError;
using MusicBackendKit::PageRequest;
using Case = FolderIndexStatus::Case;

namespace {

// The exact user-facing text for a missing or unusable setting.
const QString lifecycleNotConfigured = QStringLiteral("Choose a music folder under Settings \u203A Library.");

// The text names only the folder's last path component: the rows expect "file.txt", "Gone" and
// "Music Name", not full paths.
QString lifecycleUnreadable(const QString& name)
{
    return QStringLiteral("The music folder \u201C") + name + QStringLiteral("\u201D can't be read.");
}

// Passes the folder checks, then removes the folder, so the first scan that follows fails.
class VanishingFolderFileSystem : public FolderFileSystem {
public:
    // Removes the folder as a side effect yet still reports it readable, so the folder checks pass
    // and the scan that follows finds nothing to read.
    bool isReadable(const QString& path) const override
    {
        if (vanish)
            QDir(path).removeRecursively();
        return true;
    }
    // Every listing is empty.
    Listing list(const QString&) const override { return {}; }
    // Cleared by a test to let the folder stay and connect succeed.
    bool vanish = true;
};

TEST(FolderBackendValidation, StoredFolderTable)
{
    // One row per stored value: the kind it must fail with, or none when the folder is reachable.
    struct ValidationRow {
        const char* id;
        QVariant stored; // invalid: absent
        std::optional<MusicBackendError::Kind> kind; // none: reachable
        QString name; // of the unreachable text
    };
    FolderBackendTestRig rig;
    // Writing the file also creates the music folder, named "Music Name", which the later texts
    // quote.
    rig.folder.write(QStringLiteral("Music Name/file.txt"), "x");
    FakeFolderFileSystem unreadable;
    // Used only at the end, where the folder exists on disk but this file system reports it
    // unreadable.
    unreadable.makeUnreadable(rig.music());
    // Absent, empty, blank and non-text values are notConfigured; a file or a missing path is
    // unreachable; a path padded with spaces and a newline is trimmed and accepted.
    const QList<ValidationRow> rows{
        {"absent", QVariant(), MusicBackendError::Kind::notConfigured, {}},
        {"empty", QString(), MusicBackendError::Kind::notConfigured, {}},
        {"blank", QStringLiteral("   "), MusicBackendError::Kind::notConfigured, {}},
        {"not text", QVariant(qint64(7)), MusicBackendError::Kind::notConfigured, {}},
        {"a file", rig.path(QStringLiteral("file.txt")), MusicBackendError::Kind::unreachable, QStringLiteral("file.txt")},
        {"missing", rig.path(QStringLiteral("Gone")), MusicBackendError::Kind::unreachable, QStringLiteral("Gone")},
        {"padded", QStringLiteral(" ") + rig.music() + QStringLiteral(" \n"), std::nullopt, {}},
    };
    for (const ValidationRow& row : rows) {
        SCOPED_TRACE(row.id);
        // An invalid QVariant means the key is removed rather than stored, so the absent row
        // differs from the empty one.
        if (row.stored.isValid())
            rig.defaults.set(FolderBackend::folderDefaultsKey(), row.stored);
        else
            rig.defaults.remove(FolderBackend::folderDefaultsKey());
        // The padded row must pass and read back trimmed to the plain music path.
        if (!row.kind) {
            EXPECT_NO_THROW(TestSupport::runTask(FolderBackend::checkReachable(rig.defaults)));
            EXPECT_EQ(FolderBackend::storedFolder(rig.defaults), rig.music());
            continue;
        }
        const QString text = *row.kind == MusicBackendError::Kind::notConfigured ? lifecycleNotConfigured
                                                                                 : lifecycleUnreadable(row.name);
        // checkReachable and connect must fail with the same kind and the same text.
        const auto probed = backendFailure(FolderBackend::checkReachable(rig.defaults));
        ASSERT_TRUE(probed);
        EXPECT_EQ(probed->kind(), *row.kind);
        EXPECT_EQ(probed->description(), text);
        TestSupport::LogCapture log;
        const auto connected = backendFailure(rig.backend->connect({}));
        ASSERT_TRUE(connected);
        EXPECT_EQ(connected->kind(), *row.kind);
        EXPECT_EQ(connected->description(), text);
        // A refused connect logs, leaves the status notConnected and sets no root.
        EXPECT_TRUE(log.contains(QStringLiteral("connect: not available")));
        EXPECT_EQ(rig.backend->status(), FolderIndexStatus::notConnected());
        EXPECT_FALSE(rig.backend->root());
    }

    // The real folder is readable, so only the injected file system makes both the check and a
    // backend made with it refuse.
    rig.defaults.set(FolderBackend::folderDefaultsKey(), rig.music());
    const auto probed = backendFailure(FolderBackend::checkReachable(rig.defaults, &unreadable));
    ASSERT_TRUE(probed);
    EXPECT_EQ(probed->kind(), MusicBackendError::Kind::unreachable);
    EXPECT_EQ(probed->description(), lifecycleUnreadable(QStringLiteral("Music Name")));
    auto backend = rig.make(&unreadable);
    const auto connected = backendFailure(backend->connect({}));
    ASSERT_TRUE(connected);
    EXPECT_EQ(connected->description(), lifecycleUnreadable(QStringLiteral("Music Name")));
}

TEST(FolderBackendConnect, WithACacheFileItReturnsBeforeTheScanAndServesTheCachedIndex)
{
    FolderBackendTestRig rig;
    rig.tree({"Artist/Album/a.mp3", "Artist/Album/b.mp3"});
    // The first connect scans and writes the cache file that the second backend reads.
    rig.connect();
    const FolderIndexSummary first = *rig.backend->status().summary;
    ASSERT_TRUE(FolderIndexCache::exists(rig.music(), rig.cacheDirectory()));
    TestSupport::runTask(rig.backend->disconnect({}));

    // A fresh backend over the same defaults and cache folder; the tree then changes (b removed, c
    // added) after the cache was written.
    auto backend = rig.make();
    FolderStatusRecorder statuses(*backend);
    QFile::remove(rig.path(QStringLiteral("Artist/Album/b.mp3")));
    rig.tree({"Artist/Album/c.mp3"});
    rig.loader.hold();
    TestSupport::LogCapture log;
    // Connect returns while the loader is held, because the cached index is served before the
    // scan.
    TestSupport::runTask(backend->connect({}));
    EXPECT_TRUE(backend->isConnected());
    // One artist, from the cached index, while the new scan is still held.
    EXPECT_EQ(TestSupport::runTask(backend->artists(PageRequest{0, 10}, {})).items.size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("connect: ok, cached index for Music Name")));
    // The scan starts only after connect has returned; releasing it lets waitForIndexing finish.
    ASSERT_TRUE(rig.loader.waitUntilInFlight(1));
    rig.loader.release();
    TestSupport::runTask(backend->waitForIndexing({}));

    const auto seen = statuses.seen();
    // Exactly three statuses: not connected, indexing that carries the cached summary unchanged,
    // then ready with a new build time.
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0], FolderIndexStatus::notConnected());
    EXPECT_EQ(seen[1].kind, Case::indexing);
    EXPECT_EQ(seen[1].summary->tracks, first.tracks);
    EXPECT_EQ(seen[1].summary->builtAt, first.builtAt);
    EXPECT_EQ(seen[2].kind, Case::ready);
    EXPECT_NE(seen[2].summary->builtAt, first.builtAt);
    TestSupport::runTask(backend->disconnect({}));
}

TEST(FolderBackendConnect, WithoutACacheFileItReturnsAfterTheFirstScan)
{
    FolderBackendTestRig rig;
    FolderStatusRecorder statuses(*rig.backend);
    TestSupport::LogCapture log;
    rig.connect();
    EXPECT_TRUE(rig.backend->isConnected());
    // With no cache file, connect waits for the scan; the empty tree gives no artists.
    EXPECT_TRUE(TestSupport::runTask(rig.backend->artists(PageRequest{0, 10}, {})).items.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("connect: ok, scanned Music Name")));
    EXPECT_EQ(statuses.kinds(), (QList<Case>{Case::notConnected, Case::indexing, Case::ready}));
    // One watcher, on the resolved root path rather than the stored text.
    ASSERT_EQ(rig.watchers.made().size(), 1);
    EXPECT_EQ(rig.watchers.last()->path, FolderIndexCache::resolvedRootPath(rig.music()));
}

TEST(FolderBackendConnect, AFailedFirstScanFailsEveryConnectUntilTheFolderCanBeRead)
{
    FolderBackendTestRig rig;
    VanishingFolderFileSystem vanishing;
    auto backend = rig.make(&vanishing);
    TestSupport::LogCapture log;
    // The readability check passes but the folder is gone, so the first scan fails and connect
    // reports unreachable.
    const auto first = backendFailure(backend->connect({}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind(), MusicBackendError::Kind::unreachable);
    EXPECT_TRUE(log.contains(QStringLiteral("connect: failed")));
    EXPECT_TRUE(log.contains(QStringLiteral("scan failed: ")));
    // The failure is kept: status failed with its message, while root and a running watcher stay,
    // so the connection itself remains.
    EXPECT_EQ(backend->status(), FolderIndexStatus::failed(first->message()));
    EXPECT_TRUE(backend->root());
    EXPECT_EQ(rig.watchers.made().size(), 1);
    EXPECT_TRUE(rig.watchers.last()->running);

    // Same folder, still unreadable: it scans again and fails the same way (it used to report
    // success without an index).
    QDir().mkpath(rig.music());
    // The folder is made again, but vanish is still on and the check removes it, so the scan fails
    // again.
    const auto second = backendFailure(backend->connect({}));
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first);

    // With vanish off and the folder present, the next connect scans again on the kept connection,
    // making no new watcher.
    vanishing.vanish = false;
    QDir().mkpath(rig.music());
    TestSupport::runTask(backend->connect({}));
    EXPECT_TRUE(backend->isConnected());
    EXPECT_EQ(rig.watchers.made().size(), 1); // the same connection, scanned again
    TestSupport::runTask(backend->disconnect({}));
}

TEST(FolderBackendConnect, ASecondConnectDuringTheFirstScanSharesItsOutcome)
{
    FolderBackendTestRig rig;
    rig.tree({"Artist/Album/a.mp3"});
    rig.loader.hold();
    // The held first scan keeps the first connect pending while the second starts.
    auto first = rig.backend->connect({});
    ASSERT_TRUE(rig.loader.waitUntilInFlight(1));
    auto second = rig.backend->connect({});
    rig.loader.release();
    TestSupport::runTask(std::move(first));
    TestSupport::runTask(std::move(second));
    EXPECT_TRUE(rig.backend->isConnected());
    // One load for the single file and one watcher prove the second connect joined the first scan
    // rather than starting its own.
    EXPECT_EQ(rig.loader.calls(), 1);
    EXPECT_EQ(rig.watchers.made().size(), 1);
}

TEST(FolderBackendConnect, ADisconnectDuringTheFirstScanEndsTheConnectQuietly)
{
    FolderBackendTestRig rig;
    rig.tree({"Artist/Album/a.mp3"});
    FolderStatusRecorder statuses(*rig.backend);
    rig.loader.hold();
    auto connecting = rig.backend->connect({});
    ASSERT_TRUE(rig.loader.waitUntilInFlight(1));
    // Captures only what is logged from the disconnect on.
    TestSupport::LogCapture log;
    TestSupport::runTask(rig.backend->disconnect({}));
    rig.loader.release();
    // The pending connect ends without an error once its scan is released.
    EXPECT_NO_THROW(TestSupport::runTask(std::move(connecting)));
    rig.settle();
    // The status falls back to notConnected, and no "connect:" line is logged, so the connect
    // ended without reporting an outcome.
    EXPECT_EQ(statuses.kinds(), (QList<Case>{Case::notConnected, Case::indexing, Case::notConnected}));
    EXPECT_FALSE(rig.backend->isConnected());
    EXPECT_FALSE(log.contains(QStringLiteral("connect:")));
    // The watcher made for the connect is stopped exactly once.
    EXPECT_EQ(rig.watchers.last()->stops, 1);
}

TEST(FolderBackendConnect, ConnectingAnotherFolderLeavesTheFirstBehind)
{
    FolderBackendTestRig rig;
    rig.tree({"Artist/Album/a.mp3", "Artist/Album/b.mp3"});
    const QString other = rig.folder.filePath(QStringLiteral("Other"));
    QDir().mkpath(other);
    rig.connect();
    FolderStatusRecorder statuses(*rig.backend);
    QFile::resize(rig.path(QStringLiteral("Artist/Album/a.mp3")), 9);
    rig.loader.hold();
    // A reindex of the first folder is held in flight while the folder is switched.
    auto reindexing = rig.backend->reindex({});
    ASSERT_TRUE(rig.loader.waitUntilInFlight(1));
    // Forgets earlier statuses so only those from the switch are checked.
    statuses.forget();

    rig.defaults.set(FolderBackend::folderDefaultsKey(), other);
    rig.connect();
    // Switching to Other runs the same connect sequence and stops the first folder's watcher.
    EXPECT_EQ(statuses.kinds(), (QList<Case>{Case::notConnected, Case::indexing, Case::ready}));
    ASSERT_EQ(rig.watchers.made().size(), 2);
    EXPECT_EQ(rig.watchers.made()[0]->stops, 1);
    rig.loader.release();
    // The old reindex finishes after the switch; its result must not replace Other's empty index
    // or root.
    TestSupport::runTask(std::move(reindexing));
    rig.settle();
    EXPECT_EQ(rig.backend->root(), FolderIndexCache::resolvedRootPath(other));
    EXPECT_TRUE(TestSupport::runTask(rig.backend->artists(PageRequest{0, 10}, {})).items.isEmpty());
    EXPECT_EQ(rig.backend->status().kind, Case::ready);
}

TEST(FolderBackendScans, RequestsDuringAScanGiveOneMoreScanFullWhenOneCameFromReindex)
{
    FolderBackendTestRig rig;
    rig.tree({"A/Album/a.mp3", "A/Album/b.mp3", "A/Album/c.mp3"});
    // Three files, so the connect made three loads.
    rig.connect();
    ASSERT_EQ(rig.loader.calls(), 3);
    QFile::resize(rig.path(QStringLiteral("A/Album/a.mp3")), 5);
    rig.loader.hold();
    // The change, then 2 seconds, starts an incremental scan that is held on its one load.
    rig.watchers.fire();
    rig.settle();
    rig.clock.advance(2s);
    ASSERT_TRUE(rig.loader.waitUntilInFlight(1));
    // Four bursts arrive while that scan is held, and the reindex below follows; together they add
    // one scan, not five.
    for (int i = 0; i < 4; ++i) {
        rig.watchers.fire();
        rig.settle();
        rig.clock.advance(2s);
        rig.settle();
    }
    auto reindexing = rig.backend->reindex({});
    rig.loader.release();
    TestSupport::runTask(std::move(reindexing));
    // The incremental scan read the changed file; the one further scan was full.
    EXPECT_EQ(rig.loader.calls(), 3 + 1 + 3);
    // After the queued scan the status is ready again.
    EXPECT_EQ(rig.backend->status().kind, Case::ready);
}

TEST(FolderBackendScans, ChangesAreDebouncedOnTheClock)
{
    FolderBackendTestRig rig;
    rig.tree({"A/Album/a.mp3", "A/Album/b.mp3"});
    rig.connect();
    FolderStatusRecorder statuses(*rig.backend);
    statuses.forget();
    // Changes fire at 0, 1 and 2 seconds, each restarting the wait; the clock then stands at 3
    // seconds.
    for (int i = 0; i < 3; ++i) {
        rig.watchers.fire();
        rig.settle();
        rig.clock.advance(1s);
        rig.settle();
    }
    // At 3.999 seconds, 1.999 after the last change, nothing has started; at 4 seconds, 2 seconds
    // after it, the scan runs.
    rig.clock.advance(999ms);
    rig.settle();
    EXPECT_TRUE(statuses.kinds().isEmpty());
    rig.clock.advance(1ms);
    rig.settle();
    rig.waitForIndexing();
    EXPECT_EQ(statuses.kinds(), (QList<Case>{Case::indexing, Case::ready}));
    // Both loads are from the connect; the unchanged files are not read again.
    EXPECT_EQ(rig.loader.calls(), 2); // incremental: nothing changed, nothing read

    // A burst holding an overflow reads everything again.
    rig.watchers.fire();
    // One overflow in the burst makes the scan full, reading both files: 2 + 2 = 4 loads.
    rig.watchers.fire(FolderChange::overflowed);
    rig.watchers.fire();
    rig.settle();
    rig.clock.advance(2s);
    rig.waitForIndexing();
    EXPECT_EQ(rig.loader.calls(), 4);

    // A disconnect within the delay: no scan.
    rig.watchers.fire();
    // The change is pending with 1 second of its 2-second delay left when the disconnect comes.
    rig.settle();
    rig.clock.advance(1s);
    TestSupport::runTask(rig.backend->disconnect({}));
    statuses.forget();
    // Past the delay, no scan starts, no status is sent, and no sleep is left pending on the
    // clock.
    rig.clock.advance(2s);
    rig.settle();
    EXPECT_TRUE(statuses.kinds().isEmpty());
    EXPECT_EQ(rig.backend->status(), FolderIndexStatus::notConnected());
    EXPECT_EQ(rig.clock.pendingSleepCount(), 0);
}

TEST(FolderBackendScans, ADisconnectDuringAScanDiscardsItsResult)
{
    FolderBackendTestRig rig;
    rig.tree({"A/Album/a.mp3"});
    rig.connect();
    FolderStatusRecorder statuses(*rig.backend);
    rig.loader.hold();
    // The reindex is held in its load while the disconnect runs.
    auto reindexing = rig.backend->reindex({});
    ASSERT_TRUE(rig.loader.waitUntilInFlight(1));
    TestSupport::runTask(rig.backend->disconnect({}));
    rig.loader.release();
    TestSupport::runTask(std::move(reindexing));
    rig.settle();
    // The reindex result is dropped: the last status is notConnected, no root is set, and browsing
    // fails as not connected.
    EXPECT_EQ(statuses.kinds().last(), Case::notConnected);
    EXPECT_FALSE(rig.backend->isConnected());
    EXPECT_FALSE(rig.backend->root());
    const auto browsing = backendFailure(rig.backend->artists(PageRequest{0, 10}, {}));
    ASSERT_TRUE(browsing);
    EXPECT_EQ(browsing->kind(), MusicBackendError::Kind::notConnected);
}

TEST(FolderBackendScans, TheCacheFileIsWrittenOnlyWhenItsContentChangedOrItIsMissing)
{
    FolderBackendTestRig rig;
    rig.tree({"A/Album/a.mp3"});
    rig.connect();
    const QString file = FolderIndexCache::fileURL(rig.music(), rig.cacheDirectory());
    ASSERT_TRUE(QFile::exists(file));
    // An old modification time, 1,000,000,000 seconds, makes any rewrite of the file show.
    ASSERT_TRUE(MusicFolderTree::setModified(file, 1000000000, 0));
    QFile reading(file);
    ASSERT_TRUE(reading.open(QIODevice::ReadOnly));
    const QByteArray before = reading.readAll();
    reading.close();
    const FolderIndexSummary first = *rig.backend->status().summary;

    TestSupport::runTask(rig.backend->reindex({}));
    // A reindex of the unchanged tree leaves the cache file's time and bytes as they were.
    EXPECT_EQ(QFileInfo(file).lastModified().toSecsSinceEpoch(), 1000000000);
    ASSERT_TRUE(reading.open(QIODevice::ReadOnly));
    EXPECT_EQ(reading.readAll(), before);
    reading.close();
    EXPECT_EQ(rig.backend->status().kind, Case::ready);
    // The build time still changes, so builtAt differs without the cache file being rewritten.
    EXPECT_NE(rig.backend->status().summary->builtAt, first.builtAt);

    // With the file deleted, the next reindex writes it again even though nothing changed.
    QFile::remove(file);
    TestSupport::runTask(rig.backend->reindex({}));
    EXPECT_TRUE(QFile::exists(file));

    // A cache "folder" that is a file: the save fails, is logged, and the index is served.
    const QString blocked = rig.folder.write(QStringLiteral("blocked"), "x");
    // The cache folder given is a regular file, so saving the index cannot succeed.
    auto backend = rig.make(nullptr, blocked);
    TestSupport::LogCapture log;
    TestSupport::runTask(backend->connect({}));
    EXPECT_TRUE(log.contains(QStringLiteral("could not save the index: "))) << log.lines().join(u'\n').toStdString();
    // The save failure is only logged; the index is still served as ready.
    EXPECT_EQ(backend->status().kind, Case::ready);
    TestSupport::runTask(backend->disconnect({}));
}

TEST(FolderBackendScans, ReindexAndWaitForIndexing)
{
    FolderBackendTestRig rig;
    // Reindex without a connection fails with the not-connected text.
    const auto disconnected = backendFailure(rig.backend->reindex({}));
    ASSERT_TRUE(disconnected);
    EXPECT_EQ(disconnected->description(), QStringLiteral("Not connected to the music source."));
    // waitForIndexing with nothing pending returns at once.
    rig.waitForIndexing(); // nothing pending: returns at once

    rig.tree({"A/Album/a.mp3", "A/Album/b.mp3"});
    rig.connect();
    // b.mp3 now fails to load; the reindex reads both files again.
    rig.loader.setError(QStringLiteral("b.mp3"), QStringLiteral("Broken."));
    TestSupport::runTask(rig.backend->reindex({}));
    // Two loads at connect plus two in the reindex give 4; the broken file is counted as skipped.
    EXPECT_EQ(rig.loader.calls(), 4);
    EXPECT_EQ(rig.backend->status().summary->skipped, 1);
}

TEST(FolderBackendStatus, SubscribersGetTheCurrentStatusThenOnlyTheNewest)
{
    FolderBackendTestRig rig;
    rig.tree({"A/Album/a.mp3"});
    // A subscription that is not read during connect, disconnect and connect again.
    auto slow = rig.backend->statusUpdates();
    // Subscribing counts at once, before anything is read.
    EXPECT_EQ(rig.backend->statusSubscriberCount(), 1);
    rig.connect();
    TestSupport::runTask(rig.backend->disconnect({}));
    rig.connect();
    rig.waitForIndexing();
    // Its first read gives ready, the newest status, not the earlier ones that were replaced.
    EXPECT_EQ(TestSupport::runTask(nextOf(slow))->kind, Case::ready);

    {
        FolderStatusRecorder late(*rig.backend);
        // A new subscriber first receives the current status, ready.
        EXPECT_EQ(late.kinds(), QList<Case>{Case::ready});
        EXPECT_EQ(rig.backend->statusSubscriberCount(), 2);
    }
    // The count drops only after settling, not when the recorder leaves its scope.
    rig.settle();
    EXPECT_EQ(rig.backend->statusSubscriberCount(), 1);
    { auto dropped = std::move(slow); }
    EXPECT_EQ(rig.backend->statusSubscriberCount(), 1);
    rig.settle();
    EXPECT_EQ(rig.backend->statusSubscriberCount(), 0);
}

} // namespace
