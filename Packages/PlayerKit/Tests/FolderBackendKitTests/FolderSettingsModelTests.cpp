// The folder settings model over the real backend on real folders: the derived texts, the
// subscription, choose, clear and reindex in their orders, errors, and waitForPending.
#include "FolderBackendTestRig.h"

#include "FolderBackendKit/FolderIndexCache.h"
#include "FolderBackendKit/FolderSettingsModel.h"

#include <QFile>

using namespace FolderBackendKit;
using namespace FolderBackendTesting;

namespace {

// The rig owns the backend, the stored defaults, the fake loader and the watchers. The destructor
// drops the model and settles first, so work the model queued runs while the rig still exists.
class FolderSettingsModelTest : public testing::Test {
protected:
    ~FolderSettingsModelTest() override
    {
        model.reset();
        FolderBackendTestRig::settle();
    }
    FolderSettingsModel& make()
    {
        // Each call builds a new model over the rig's backend, defaults and cache directory,
        // replacing any earlier one.
        model = std::make_unique<FolderSettingsModel>(rig.backend, rig.defaults, rig.cacheDirectory());
        return *model;
    }
    // Waits for every task the model queued, then settles the event loop so the resulting signals
    // and status updates land.
    void finish() { TestSupport::runTask(model->waitForPending()); FolderBackendTestRig::settle(); }
    QString cacheFile(const QString& folder) const { return FolderIndexCache::fileURL(folder, rig.cacheDirectory()); }

    FolderBackendTestRig rig;
    std::unique_ptr<FolderSettingsModel> model;
};

TEST_F(FolderSettingsModelTest, WithoutAStoredFolderNothingConnects)
{
    rig.defaults.remove(FolderBackend::folderDefaultsKey());
    FolderSettingsModel& m = make();
    EXPECT_FALSE(m.hasFolder());
    EXPECT_EQ(m.pathText(), QStringLiteral("No folder chosen"));
    EXPECT_EQ(m.statusText(), QStringLiteral("Not indexed"));
    m.appeared();
    finish();
    EXPECT_TRUE(rig.watchers.made().isEmpty());
    // No watcher was made and the backend has no root, so appeared() did not connect without a
    // stored folder.
    EXPECT_FALSE(rig.backend->root());
}

TEST_F(FolderSettingsModelTest, AppearedSubscribesOnceAndConnectsWithoutDisconnecting)
{
    rig.tree({"A/Album/a.mp3"});
    rig.connect();
    FolderSettingsModel& m = make();
    EXPECT_EQ(m.pathText(), rig.music());
    m.appeared();
    // A second appeared() adds no subscriber or watcher, and zero stops show the existing
    // connection was not torn down.
    m.appeared();
    finish();
    EXPECT_EQ(rig.backend->statusSubscriberCount(), 1);
    ASSERT_EQ(rig.watchers.made().size(), 1);
    EXPECT_EQ(rig.watchers.last()->stops, 0);
    EXPECT_EQ(m.status().kind, FolderIndexStatus::Case::ready);
    EXPECT_EQ(m.statusText(), m.status().summary->text());
    m.disappeared();
    rig.settle();
    EXPECT_EQ(rig.backend->statusSubscriberCount(), 0);
}

TEST_F(FolderSettingsModelTest, ChooseDropsTheOldCacheStoresThePathAndReconnects)
{
    rig.tree({"A/Album/a.mp3"});
    const QString other = rig.folder.filePath(QStringLiteral("Other"));
    QDir().mkpath(other);
    FolderSettingsModel& m = make();
    m.appeared();
    finish();
    ASSERT_TRUE(QFile::exists(cacheFile(rig.music())));

    // With the backend disconnected, reindex fails, and its error message is checked next.
    TestSupport::runTask(rig.backend->disconnect({}));
    m.reindex();
    finish();
    EXPECT_EQ(m.errorMessage(), QStringLiteral("Not connected to the music source."));
    rig.connect();

    // The same folder (after cleaning the path) keeps its cache file.
    m.choose(rig.music() + QStringLiteral("/./"));
    // Choosing a folder clears the earlier error at once, before the pending work finishes.
    EXPECT_FALSE(m.errorMessage());
    finish();
    EXPECT_TRUE(QFile::exists(cacheFile(rig.music())));

    QList<FolderIndexStatus::Case> seen;
    QObject::connect(&m, &FolderSettingsModel::statusChanged, [&] { seen.append(m.status().kind); });
    m.choose(other);
    // The old folder's cache file is deleted and the new path stored as soon as choose returns,
    // before finish().
    EXPECT_FALSE(QFile::exists(cacheFile(rig.music())));
    EXPECT_EQ(FolderBackend::storedFolder(rig.defaults), other);
    EXPECT_EQ(m.folderURL(), other);
    finish();
    EXPECT_EQ(rig.backend->root(), FolderIndexCache::resolvedRootPath(other));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), FolderIndexStatus::Case::notConnected); // disconnected before reconnecting
    EXPECT_EQ(seen.last(), FolderIndexStatus::Case::ready);
}

TEST_F(FolderSettingsModelTest, ClearForgetsTheFolderBeforeTheBackendDisconnects)
{
    rig.tree({"A/Album/a.mp3"});
    FolderSettingsModel& m = make();
    m.appeared();
    finish();
    TestSupport::runTask(rig.backend->disconnect({}));
    m.reindex();
    finish();
    ASSERT_TRUE(m.errorMessage());
    rig.connect();

    bool connectedWhenForgotten = false;
    // The handler records whether the backend still had a root when the folder was forgotten. True
    // shows the folder is forgotten before the backend disconnects.
    QObject::connect(&m, &FolderSettingsModel::folderURLChanged,
                     [&] { connectedWhenForgotten = rig.backend->root().has_value(); });
    m.clear();
    EXPECT_TRUE(connectedWhenForgotten);
    EXPECT_FALSE(QFile::exists(cacheFile(rig.music())));
    EXPECT_FALSE(rig.defaults.contains(FolderBackend::folderDefaultsKey()));
    EXPECT_FALSE(m.folderURL());
    EXPECT_FALSE(m.errorMessage());
    finish();
    EXPECT_FALSE(rig.backend->root());
    EXPECT_EQ(m.statusText(), QStringLiteral("Not indexed"));

    // Without a folder: nothing to remove, the backend is still disconnected.
    rig.defaults.set(FolderBackend::folderDefaultsKey(), rig.music());
    rig.connect();
    m.clear();
    finish();
    EXPECT_FALSE(rig.backend->root());
}

// What clear() would drop: an index served, or the folder's cache file while none is served.
TEST_F(FolderSettingsModelTest, HoldsAnIndexWhileOneIsServedOrCached)
{
    rig.tree({"A/Album/a.mp3"});
    rig.defaults.remove(FolderBackend::folderDefaultsKey());
    FolderSettingsModel& m = make();
    m.appeared();
    EXPECT_FALSE(m.holdsIndex()); // no folder

    // Holding the loader keeps the first index in progress, so holdsIndex can be checked before
    // any index exists.
    rig.loader.hold();
    m.choose(rig.music());
    ASSERT_TRUE(rig.loader.waitUntilInFlight(1));
    rig.settle();
    EXPECT_TRUE(m.isIndexing());
    EXPECT_FALSE(m.holdsIndex()); // a first index, not done yet
    rig.loader.release();
    finish();
    ASSERT_EQ(m.status().kind, FolderIndexStatus::Case::ready);
    EXPECT_TRUE(m.holdsIndex());

    TestSupport::runTask(rig.backend->disconnect({}));
    rig.settle();
    ASSERT_EQ(m.status().kind, FolderIndexStatus::Case::notConnected);
    ASSERT_TRUE(QFile::exists(cacheFile(rig.music())));
    EXPECT_TRUE(m.holdsIndex()); // served by nobody, still on disk

    m.clear();
    finish();
    EXPECT_FALSE(m.holdsIndex());
}

TEST_F(FolderSettingsModelTest, IndexingTextsAndWaitingForEveryPendingTask)
{
    rig.tree({"A/Album/a.mp3", "A/Album/b.mp3"});
    rig.defaults.remove(FolderBackend::folderDefaultsKey());
    FolderSettingsModel& m = make();
    m.appeared();
    rig.loader.hold();
    m.choose(rig.music());
    ASSERT_TRUE(rig.loader.waitUntilInFlight(1));
    rig.settle();
    EXPECT_EQ(m.statusText(), QStringLiteral("Indexing\u2026"));
    EXPECT_TRUE(m.isIndexing());
    m.reindex();
    bool done = false;
    [](FolderSettingsModel& model, bool& finished) -> QCoro::Task<void> {
        co_await model.waitForPending();
        finished = true;
    }(m, done);
    rig.settle();
    EXPECT_FALSE(done);
    rig.loader.release();
    finish();
    // Two files read by the first scan plus two by the queued reindex make 4. done was still false
    // before release, so waitForPending also waits for the queued reindex.
    EXPECT_EQ(rig.loader.calls(), 4); // the first scan, then the full one queued behind it
    EXPECT_EQ(m.status().kind, FolderIndexStatus::Case::ready);
    EXPECT_TRUE(done);

    const FolderIndexSummary summary = *m.status().summary;
    rig.loader.hold();
    // The resize forces the next reindex to read a.mp3. While it is held, the earlier summary
    // exists, so the text is "Updating…" with that summary instead of "Indexing…".
    QFile::resize(rig.path(QStringLiteral("A/Album/a.mp3")), 4);
    m.reindex();
    ASSERT_TRUE(rig.loader.waitUntilInFlight(1));
    rig.settle();
    EXPECT_EQ(m.statusText(), QStringLiteral("Updating\u2026 (") + summary.text() + u')');
    rig.loader.release();
    finish();
}

} // namespace
