// The library grid's thumbnails through the application's thumbnail cache, rendered by a fake.
#include "SkinsWindow/SkinThumbnailAdapter.h"

#include "SkinLibrary/SkinContentHash.h"
#include "SkinLibrary/Thumbnails/SkinThumbnailCache.h"
#include "SkinLibraryTestSupport/EventPump.h"
#include "SkinLibraryTestSupport/FakeRender.h"
#include "Support/CancellationSource.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

using SkinLibrary::SkinRecord;
using SkinLibrary::SkinStatus;

namespace {

class SkinThumbnailAdapterFixture : public testing::Test {
protected:
    // Builds a thumbnail cache in a subfolder of the temporary folder whose renders go through the
    // fake. maxRenders is the only argument the tests vary.
    std::shared_ptr<SkinLibrary::SkinThumbnailCache> makeCache(qint64 maxRenders)
    {
        return std::make_shared<SkinLibrary::SkinThumbnailCache>(
            temporary.filePath(QStringLiteral("SkinThumbnails")), SkinLibrary::SkinThumbnailCache::thumbnailVersion,
            maxRenders, 256, 48 * 1024 * 1024, 1024LL * 1024 * 1024, false, render.function());
    }

    // Makes a record whose id is always 1 and whose hash is the content hash of the seed's UTF-8
    // bytes, so distinct seeds give distinct hashes. Its primary path is the seed plus ".wsz".
    static SkinRecord record(const QString& seed, SkinStatus status)
    {
        SkinRecord made;
        made.id = 1;
        made.hash = SkinLibrary::SkinContentHash::hex(seed.toUtf8());
        made.name = seed;
        made.status = status;
        made.primaryPath = seed + QStringLiteral(".wsz");
        return made;
    }

    TestSupport::TemporaryFolder temporary;
    // A small archive file that the adapter passes on to the renderer as the path to render.
    QString archive = temporary.write(QStringLiteral("skin.wsz"), "zip");
    SkinLibraryTestSupport::FakeRender render;
};

} // namespace

TEST_F(SkinThumbnailAdapterFixture, AFailedSkinHasNoThumbnailAndTheCacheIsNotAsked)
{
    Tavlen::SkinThumbnailAdapter adapter(makeCache(2));

    // A failed record returns nullopt without reaching the cache: the renderer is never called and
    // every statistic stays at its default.
    EXPECT_EQ(TestSupport::runTask(adapter.thumbnail(record(QStringLiteral("broken"), SkinStatus::failed), archive, {})),
              std::nullopt);
    EXPECT_EQ(render.calls(), 0);
    EXPECT_EQ(adapter.cache()->statistics(), SkinLibrary::SkinThumbnailCache::Statistics{});
}

TEST_F(SkinThumbnailAdapterFixture, OtherSkinsGetTheCachesImageAndRemoveForgetsIt)
{
    Tavlen::SkinThumbnailAdapter adapter(makeCache(2));
    render.setColor(Qt::red);
    const SkinRecord partial = record(QStringLiteral("partial"), SkinStatus::partial);

    const std::optional<QImage> image = TestSupport::runTask(adapter.thumbnail(partial, archive, {}));

    ASSERT_TRUE(image);
    EXPECT_EQ(*image, SkinLibraryTestSupport::FakeRender::image(Qt::red));
    // The renderer receives the archive path given to thumbnail, not the record's primaryPath.
    EXPECT_EQ(render.paths(), QStringList{archive});
    EXPECT_TRUE(adapter.cache()->cached(partial.hash));

    // remove is itself a task, so it must be run before the cache forgets the hash.
    TestSupport::runTask(adapter.remove(partial.hash));
    EXPECT_FALSE(adapter.cache()->cached(partial.hash));
}

TEST_F(SkinThumbnailAdapterFixture, TheGridsCancellationReachesTheCache)
{
    // A cache allowing one render, so the second request below waits behind the held one.
    Tavlen::SkinThumbnailAdapter adapter(makeCache(1));
    render.hold();
    auto busy = adapter.thumbnail(record(QStringLiteral("busy"), SkinStatus::ok), archive, {});
    // Pumps events until the first render is actually held, so the second request cannot start
    // rendering.
    ASSERT_TRUE(SkinLibraryTestSupport::pumpUntil([&] { return render.held() == 1; }));
    Support::CancellationSource row;
    auto queued = adapter.thumbnail(record(QStringLiteral("queued"), SkinStatus::ok), archive, row.token());

    // Cancelling the row's token while its request waits drops the request: it returns nullopt and
    // is counted once as dropped.
    row.cancel();

    EXPECT_EQ(TestSupport::runTask(std::move(queued)), std::nullopt);
    EXPECT_EQ(adapter.cache()->statistics().dropped, 1);
    // Releasing the fake lets the held render finish with an image.
    render.release();
    EXPECT_TRUE(TestSupport::runTask(std::move(busy)));
}
