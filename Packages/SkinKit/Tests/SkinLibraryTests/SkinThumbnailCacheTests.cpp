/*
 * Exercises the thumbnail cache end to end with a fake renderer in a temporary folder. It covers
 * rejection of malformed hashes, folder preparation and background sweeping, one render shared by
 * concurrent callers, memory and disk hits, and remembered failure markers. It also covers
 * least-recently-used eviction, cancellation of queued jobs, and behaviour when writes fail or the
 * cache is destroyed mid-render. The fixture builds caches with overridable limits and drives each
 * thumbnail task to completion. Hashes are made from short seeds so each test names its skins by a
 * letter or word. A second group uses the real idle renderer on generated archives.
 */
#include "SkinLibrary/SkinContentHash.h"
#include "SkinLibrary/Thumbnails/SkinThumbnailCache.h"
#include "SkinLibraryTestSupport/EventPump.h"
#include "SkinLibraryTestSupport/FakeRender.h"
#include "SkinLibraryTestSupport/SkinArchives.h"
#include "SkinLibraryTestSupport/SkinsFolderBuilder.h"

#include "SkinKit/SkinError.h"
#include "Support/AppPaths.h"
#include "Support/CancellationSource.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace SkinLibrary;
using SkinLibraryTestSupport::FakeRender;
using SkinLibraryTestSupport::pumpUntil;
using SkinLibraryTestSupport::SkinArchives;
using SkinLibraryTestSupport::SkinsFolderBuilder;

namespace {

// Turns a seed into a well-formed content hash, so tests can name skins by short strings and still
// get keys the cache accepts.
QString thumbnailCacheHash(const QString& seed)
{
    return SkinContentHash::hex(seed.toUtf8());
}

class SkinThumbnailCacheFixture : public testing::Test {
protected:
    // Defaults: two parallel renders, 256 entries or 48 MiB in memory, 1 GiB on disk, and no sweep
    // when the folder is first prepared.
    struct Options {
        qint64 maxRenders = 2;
        qint64 memoryCount = 256;
        qint64 memoryBytes = 48 * 1024 * 1024;
        qint64 diskBytes = 1024LL * 1024 * 1024;
        bool sweepOnOpen = false;
    };

    // Arguments reach the cache constructor in this order: folder, thumbnail version, render
    // limit, memory count and bytes, disk bytes, sweep flag, then the fake's render function. The
    // shorter overloads use the fixture's own fake.
    std::unique_ptr<SkinThumbnailCache> makeCache(Options options, const FakeRender& fake)
    {
        return std::make_unique<SkinThumbnailCache>(directory, SkinThumbnailCache::thumbnailVersion, options.maxRenders,
                                                    options.memoryCount, options.memoryBytes, options.diskBytes,
                                                    options.sweepOnOpen, fake.function());
    }
    std::unique_ptr<SkinThumbnailCache> makeCache(Options options) { return makeCache(options, render); }
    std::unique_ptr<SkinThumbnailCache> makeCache() { return makeCache(Options{}, render); }

    // Runs the cache's task to completion on this thread and returns its result.
    std::optional<SkinThumbnail> ask(SkinThumbnailCache& cache, const QString& hash, const QString& path)
    {
        auto asking = cache.thumbnail(hash, path);
        return TestSupport::runTask(std::move(asking));
    }
    std::optional<SkinThumbnail> ask(SkinThumbnailCache& cache, const QString& seed)
    {
        return ask(cache, thumbnailCacheHash(seed), archive);
    }

    TestSupport::TemporaryFolder temporary;
    QString directory = temporary.filePath("SkinThumbnails");
    // The archive holds placeholder bytes. It exists so requests get past the missing-archive case
    // tested further down.
    QString archive = temporary.write("skin.wsz", "zip");
    FakeRender render;
};

} // namespace

TEST_F(SkinThumbnailCacheFixture, InvalidHashesGiveNothingWithoutTouchingTheDisk)
{
    auto cache = makeCache();
    // A valid key is 64 lowercase hex digits. Sixty-three characters, or an uppercase A or a g in
    // the last place, are all refused before the folder is created or a render starts.
    for (const QString& hash : {QString(63, u'a'), QString(63, u'a') + u'A', QString(63, u'a') + u'g'})
        EXPECT_EQ(ask(*cache, hash, archive), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(directory));
    EXPECT_EQ(render.calls(), 0);
}

// With diskBytes 1000, the ten 200-byte PNGs (2000 bytes) are over the limit. Preparing removes
// the r1 version folder synchronously, while the sweep runs later, hence the pump before counting
// survivors.
TEST_F(SkinThumbnailCacheFixture, TheFirstRequestPreparesTheFolderAndSweepsIt)
{
    SkinsFolderBuilder root(directory);
    root.file("r1/old-275x116.png");
    for (int i = 0; i < 10; ++i)
        root.file(QStringLiteral("r2/%1-275x116.png").arg(i), QByteArray(200, 'p'));
    TestSupport::LogCapture log;
    auto cache = makeCache(Options{.diskBytes = 1000, .sweepOnOpen = true});

    ASSERT_TRUE(ask(*cache, "a"));

    EXPECT_FALSE(QFileInfo::exists(root.path("r1")));
    EXPECT_TRUE(log.contains("removed 1 old thumbnail directories"));
    ASSERT_TRUE(pumpUntil([&] { return log.contains("sweep removed"); }));
    EXPECT_LE(QDir(root.path("r2")).entryList({"*.png"}).size(), 4);
}

TEST_F(SkinThumbnailCacheFixture, ConcurrentRequestsShareOneRenderAndLaterOnesHitMemoryThenDisk)
{
    auto cache = makeCache();
    const QString hash = thumbnailCacheHash("a");
    render.hold(); // the job cannot finish before the second request
    auto first = cache->thumbnail(hash, archive);
    auto second = cache->thumbnail(hash, archive);
    // Both requests are registered as waiters on the one held job.
    EXPECT_EQ(cache->waiterCount(hash), 2);
    render.release();
    const std::optional<SkinThumbnail> one = TestSupport::runTask(std::move(first));
    const std::optional<SkinThumbnail> two = TestSupport::runTask(std::move(second));

    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->image, two->image);
    EXPECT_EQ(one->image.size(), SkinThumbnailCache::size);
    // Only one render serves two callers, and the caller that joined the running job is not
    // counted as a memory hit.
    EXPECT_EQ(render.calls(), 1);
    EXPECT_EQ(cache->statistics().renders, 1);
    EXPECT_EQ(cache->statistics().memoryHits, 0);
    EXPECT_EQ(cache->waiterCount(hash), 0);
    EXPECT_TRUE(QFileInfo::exists(cache->fileURL(hash)));

    auto third = cache->thumbnail(hash, archive);
    EXPECT_TRUE(third.isReady()); // answered without leaving the thread
    EXPECT_TRUE(TestSupport::runTask(std::move(third)));
    const SkinThumbnailCache::Statistics stats = cache->statistics();
    // The third request counts as a memory hit, and count and bytes describe the single stored
    // entry.
    EXPECT_EQ(stats.memoryHits, 1);
    EXPECT_EQ(stats.count, 1);
    EXPECT_EQ(stats.bytes, one->byteCount());
    // A 275 by 116 image at four bytes per pixel is 275 * 4 * 116 = 127,600 bytes, which is what
    // the byte budget counts.
    EXPECT_EQ(one->byteCount(), 275 * 4 * 116);

    cache.reset();
    // A new cache over the same folder with a fresh fake must read the PNG written earlier,
    // counting a disk hit and rendering nothing.
    FakeRender restarted;
    auto again = makeCache(Options{}, restarted);
    const std::optional<SkinThumbnail> fromDisk = ask(*again, "a");
    ASSERT_TRUE(fromDisk);
    EXPECT_EQ(fromDisk->image, one->image);
    EXPECT_EQ(again->statistics().diskHits, 1);
    EXPECT_EQ(restarted.calls(), 0);
}

TEST_F(SkinThumbnailCacheFixture, AFailedRenderIsMarkedAndRememberedUntilRemoved)
{
    // skinError is treated as permanent: it leaves a .failed marker in the version folder, and
    // later requests get nothing at once.
    render.setMode(FakeRender::Mode::skinError);
    auto cache = makeCache();
    const QString hash = thumbnailCacheHash("broken");

    EXPECT_EQ(ask(*cache, "broken"), std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(directory + "/r2/" + hash + "-275x116.failed"));
    EXPECT_EQ(cache->statistics().failures, 1);
    auto second = cache->thumbnail(hash, archive);
    EXPECT_TRUE(second.isReady()); // no job
    EXPECT_EQ(TestSupport::runTask(std::move(second)), std::nullopt);

    cache.reset();
    // After a restart the marker on disk still prevents the render, so calls stay at 1. failures
    // counts only renders that failed in this instance, so it reads 0.
    cache = makeCache();
    EXPECT_EQ(ask(*cache, "broken"), std::nullopt);
    EXPECT_EQ(render.calls(), 1);
    EXPECT_EQ(cache->statistics().failures, 0);

    // remove clears the remembered failure, so the next request renders again, this time
    // successfully.
    cache->remove(hash);
    render.setMode(FakeRender::Mode::image);
    EXPECT_TRUE(ask(*cache, "broken"));
    EXPECT_EQ(render.calls(), 2);
}

TEST_F(SkinThumbnailCacheFixture, ATransientRenderFaultIsLoggedAndNotRemembered)
{
    auto cache = makeCache();
    // otherError and a null image are treated as transient: they are logged under thumbnail render
    // and no marker is written. The final request therefore renders afresh, making three calls in
    // all.
    for (const FakeRender::Mode mode : {FakeRender::Mode::otherError, FakeRender::Mode::nullImage}) {
        render.setMode(mode);
        TestSupport::LogCapture log;
        EXPECT_EQ(ask(*cache, "flaky"), std::nullopt);
        EXPECT_TRUE(log.contains("thumbnail render")) << log.lines().join("\n").toStdString();
        EXPECT_FALSE(QFileInfo::exists(directory + "/r2/" + thumbnailCacheHash("flaky") + "-275x116.failed"));
    }
    render.setMode(FakeRender::Mode::image);
    EXPECT_TRUE(ask(*cache, "flaky"));
    EXPECT_EQ(render.calls(), 3);
    EXPECT_EQ(cache->statistics().failures, 0);
}

TEST_F(SkinThumbnailCacheFixture, MemoryKeepsTheMostRecentlyUsedWithinCountAndBytes)
{
    // With room for two, using a again after b makes b the least recent, so c evicts b and exactly
    // one eviction is counted.
    auto byCount = makeCache(Options{.memoryCount = 2});
    ask(*byCount, "a");
    ask(*byCount, "b");
    ask(*byCount, "a");
    ask(*byCount, "c");
    EXPECT_TRUE(byCount->cached(thumbnailCacheHash("a")));
    EXPECT_FALSE(byCount->cached(thumbnailCacheHash("b")));
    EXPECT_EQ(byCount->statistics().evictions, 1);

    auto peeked = makeCache(Options{.memoryCount = 2});
    ask(*peeked, "a");
    ask(*peeked, "b");
    EXPECT_TRUE(peeked->cached(thumbnailCacheHash("a"))); // not a use
    ask(*peeked, "c");
    // Because cached() did not refresh a, a stays least recent and c pushes it out.
    EXPECT_FALSE(peeked->cached(thumbnailCacheHash("a")));

    // One thumbnail is 127,600 bytes, far above the 1000-byte budget, yet the newest entry is
    // kept: after b arrives only b remains.
    auto byBytes = makeCache(Options{.memoryBytes = 1000});
    ask(*byBytes, "a");
    ask(*byBytes, "b");
    EXPECT_EQ(byBytes->statistics().count, 1);
    EXPECT_TRUE(byBytes->cached(thumbnailCacheHash("b")));
}

TEST_F(SkinThumbnailCacheFixture, TheLastCallerLeavingAQueuedJobDropsIt)
{
    // With the single render slot held by busy, the second request waits in the queue. Cancelling
    // its only caller removes the queued job, counts it as dropped and records no failure.
    auto cache = makeCache(Options{.maxRenders = 1});
    render.hold();
    auto busy = cache->thumbnail(thumbnailCacheHash("busy"), archive);
    ASSERT_TRUE(pumpUntil([&] { return render.held() == 1; }));
    const QString queued = thumbnailCacheHash("queued");
    Support::CancellationSource caller;
    auto waiting = cache->thumbnail(queued, archive, caller.token());
    EXPECT_EQ(cache->statistics().queued, 1);
    EXPECT_EQ(cache->waiterCount(queued), 1);

    caller.cancel();
    EXPECT_EQ(TestSupport::runTask(std::move(waiting)), std::nullopt);
    EXPECT_EQ(cache->statistics().dropped, 1);
    EXPECT_EQ(cache->statistics().queued, 0);
    EXPECT_EQ(cache->waiterCount(queued), 0);

    render.release();
    EXPECT_TRUE(TestSupport::runTask(std::move(busy)));
    EXPECT_TRUE(ask(*cache, queued, archive));
    // Two renders: busy, and the later request for queued. The dropped job never ran.
    EXPECT_EQ(render.calls(), 2);
}

TEST_F(SkinThumbnailCacheFixture, AMissingArchiveIsTriedAgainOnceItExists)
{
    // A missing archive gives nothing without calling the renderer or writing a marker, so the
    // same hash succeeds once the file appears.
    auto cache = makeCache();
    const QString path = temporary.filePath("later.wsz");
    const QString hash = thumbnailCacheHash("later");
    EXPECT_EQ(ask(*cache, hash, path), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(directory + "/r2/" + hash + "-275x116.failed"));
    EXPECT_EQ(render.calls(), 0);

    temporary.write("later.wsz", "zip");
    EXPECT_TRUE(ask(*cache, hash, path));
    EXPECT_EQ(render.calls(), 1);
}

TEST_F(SkinThumbnailCacheFixture, AForgottenFailureIsFoundAgainByItsMarker)
{
    auto cache = makeCache();
    SkinsFolderBuilder root(directory);
    // Every request finds its seeded marker and yields nothing without rendering, and markers
    // found on disk are not counted as failures. The in-memory failure list holds fewer than 10001
    // entries: the most recent is still remembered while the first is forgotten.
    constexpr int failures = 10001;
    for (int i = 0; i < failures; ++i)
        root.file("r2/" + thumbnailCacheHash(QString::number(i)) + "-275x116.failed", QByteArray());
    for (int i = 0; i < failures; ++i)
        ASSERT_EQ(ask(*cache, QString::number(i)), std::nullopt);

    auto last = cache->thumbnail(thumbnailCacheHash(QString::number(failures - 1)), archive);
    EXPECT_TRUE(last.isReady()); // still remembered
    TestSupport::runTask(std::move(last));
    EXPECT_EQ(ask(*cache, "0"), std::nullopt); // forgotten, found again on disk
    EXPECT_EQ(render.calls(), 0);
    // Removing marker 1 shows it was no longer in memory either: with neither record, the skin
    // renders.
    QFile::remove(directory + "/r2/" + thumbnailCacheHash("1") + "-275x116.failed");
    EXPECT_TRUE(ask(*cache, "1")); // forgotten too: without its marker it renders
    EXPECT_EQ(render.calls(), 1);
    EXPECT_EQ(cache->statistics().failures, 0);
}

TEST_F(SkinThumbnailCacheFixture, AFailedWriteIsLoggedAndTheImageStillHeld)
{
    SkinsFolderBuilder root(directory);
    // A plain file named r2 stands where the version folder goes, so the PNG write fails. The
    // failure is logged, and the rendered image is still kept in memory and returned.
    root.file("r2", "a file where the version folder belongs");
    auto cache = makeCache();
    TestSupport::LogCapture log;

    EXPECT_TRUE(ask(*cache, "a"));

    EXPECT_TRUE(log.contains("thumbnail write failed: ")) << log.lines().join("\n").toStdString();
    EXPECT_TRUE(cache->cached(thumbnailCacheHash("a")));
}

TEST_F(SkinThumbnailCacheFixture, AJobFinishingAfterTheCacheWentDoesNothing)
{
    // Dropping the cache while a render is in flight must leave the finished job with nothing to
    // update; the caller simply gets nothing.
    auto cache = makeCache();
    render.hold();
    auto asking = cache->thumbnail(thumbnailCacheHash("a"), archive);
    ASSERT_TRUE(pumpUntil([&] { return render.held() == 1; }));
    render.release();
    cache.reset(); // waits for the render; the finish runs later, without a cache
    EXPECT_EQ(TestSupport::runTask(std::move(asking)), std::nullopt);
}

TEST_F(SkinThumbnailCacheFixture, RemoveAllEmptiesEverythingAndPreparesAgain)
{
    // removeAll deletes the whole directory and empties memory. The next request prepares the
    // folder again and must render anew, hence two calls.
    auto cache = makeCache();
    ASSERT_TRUE(ask(*cache, "a"));
    cache->removeAll();
    EXPECT_FALSE(QFileInfo::exists(directory));
    EXPECT_EQ(cache->statistics().count, 0);
    ASSERT_TRUE(ask(*cache, "a"));
    EXPECT_TRUE(QFileInfo::exists(cache->fileURL(thumbnailCacheHash("a"))));
    EXPECT_EQ(render.calls(), 2);
}

TEST(SkinThumbnailCacheFiles, ThumbnailsOfFilesAndTheIdleRender)
{
    TestSupport::TemporaryFolder temporary;
    const QString good = temporary.write("good.wsz", SkinArchives::ok());
    const QString bad = temporary.write("bad.wsz", SkinArchives::notZip());
    // Positional arguments: version 2, one render at a time, 16 entries, 16 MiB in memory, 1 GiB
    // on disk, no sweep, with the real idle renderer.
    SkinThumbnailCache cache(temporary.filePath("thumbs"), 2, 1, 16, 1 << 24, 1 << 30, false,
                             &SkinThumbnailCache::renderIdle);

    auto fromFile = cache.thumbnailForFile(good);
    const std::optional<SkinThumbnail> thumbnail = TestSupport::runTask(std::move(fromFile));
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->image.size(), QSize(275, 116));
    EXPECT_TRUE(cache.cached(SkinContentHash::hex(good)));

    // An archive that is not a zip is a counted permanent failure, and a missing file gives
    // nothing. renderIdle itself throws SkinError for the bad archive.
    auto broken = cache.thumbnailForFile(bad);
    EXPECT_EQ(TestSupport::runTask(std::move(broken)), std::nullopt);
    EXPECT_EQ(cache.statistics().failures, 1);
    auto missing = cache.thumbnailForFile(temporary.filePath("missing.wsz"));
    EXPECT_EQ(TestSupport::runTask(std::move(missing)), std::nullopt);
    EXPECT_THROW(SkinThumbnailCache::renderIdle(bad), SkinKit::SkinError);
}

TEST(SkinThumbnailCacheFiles, TheDefaultDirectoryIsInTheUsersCaches)
{
    const QString caches = QFileInfo(Support::AppPaths::cacheFolder()).path();
    // The default folder sits beside the app's cache folder, under the given identifier (or a
    // built-in one when none is passed), followed by SkinThumbnails.
    EXPECT_EQ(SkinThumbnailCache::defaultDirectory(std::nullopt), caches + "/co.quorbel.tavlen/SkinThumbnails");
    EXPECT_EQ(SkinThumbnailCache::defaultDirectory("org.example.player"), caches + "/org.example.player/SkinThumbnails");
}
