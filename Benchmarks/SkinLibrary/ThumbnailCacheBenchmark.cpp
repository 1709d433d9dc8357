// The thumbnail cache as the library grid uses it.
//   BM_ThumbnailMemoryHit: thumbnail(hash, path) of an entry held in memory. Target: <= 1 ms.
//   BM_ThumbnailDiskHit: a new cache over the same folder, so the PNG is read and decoded.
//   BM_ThumbnailRender: renderIdle of a SkinFactory skin, PNG encoding and the atomic write.
// The last two are reported without a target.
#include "SkinLibrary/SkinContentHash.h"
#include "SkinLibrary/Thumbnails/SkinThumbnailCache.h"
#include "SkinLibrary/Thumbnails/ThumbnailStore.h"
#include "SkinKitTestSupport/SkinFactory.h"

#include "SkinKit/Rendering/PNGWriter.h"
#include "TestSupport/RunTask.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using SkinKitTestSupport::SkinFactory;
using SkinLibrary::SkinContentHash;
using SkinLibrary::SkinThumbnailCache;
using SkinLibrary::ThumbnailStore;

namespace {

// One archive on disk with its content hash, kept in the same temporary folder as the thumbs
// directory that every cache in this file reads and writes.
struct ThumbBenchSkin {
    QTemporaryDir folder;
    QString archive;
    QString hash;
    QString thumbnails() const { return folder.filePath("thumbs"); }
};

const ThumbBenchSkin& thumbBenchSkin()
{
    // Built on first use and never destroyed, so all three benchmarks work on the same archive and
    // hash.
    static const ThumbBenchSkin* skin = [] {
        auto* made = new ThumbBenchSkin;
        SkinFactory factory;
        factory.member("viscolor.txt", SkinFactory::visColorText(24))
            .member("pledit.txt", SkinFactory::cleanPlEditText())
            .member("region.txt", "[Normal]\r\nNumPoints=4\r\nPointList=0,1,275,1,275,115,0,115\r\n");
        made->archive = factory.writeWsz(made->folder.path());
        made->hash = SkinContentHash::hex(made->archive);
        return made;
    }();
    return *skin;
}

std::unique_ptr<SkinThumbnailCache> thumbBenchCache()
{
    // Each call makes a separate cache over the same thumbs folder, so caches share what is on
    // disk but not what is held in memory.
    return std::make_unique<SkinThumbnailCache>(thumbBenchSkin().thumbnails(), SkinThumbnailCache::thumbnailVersion, 1,
                                                256, 48 * 1024 * 1024, 1LL << 30, false,
                                                &SkinThumbnailCache::renderIdle);
}

void BM_ThumbnailMemoryHit(benchmark::State& state)
{
    const ThumbBenchSkin& skin = thumbBenchSkin();
    auto cache = thumbBenchCache();
    // This first request renders the thumbnail and stores it; when it yields nothing, the
    // benchmark is skipped, because the loop would then measure no memory hit.
    auto first = cache->thumbnail(skin.hash, skin.archive);
    if (!TestSupport::runTask(std::move(first)))
        state.SkipWithError("no thumbnail");
    for (auto _ : state) {
        auto asking = cache->thumbnail(skin.hash, skin.archive);
        benchmark::DoNotOptimize(TestSupport::runTask(std::move(asking)));
    }
}
BENCHMARK(BM_ThumbnailMemoryHit)->Unit(benchmark::kMicrosecond);

void BM_ThumbnailDiskHit(benchmark::State& state)
{
    const ThumbBenchSkin& skin = thumbBenchSkin();
    {
        auto warm = thumbBenchCache();
        auto first = warm->thumbnail(skin.hash, skin.archive);
        TestSupport::runTask(std::move(first));
    }
    for (auto _ : state) {
        // Creating the cache is left out of the timing, so only the lookup is measured.
        state.PauseTiming();
        auto cache = thumbBenchCache();
        state.ResumeTiming();
        auto asking = cache->thumbnail(skin.hash, skin.archive);
        // Exactly one disk hit shows that this lookup read the stored PNG instead of rendering
        // again.
        if (!TestSupport::runTask(std::move(asking)) || cache->statistics().diskHits != 1)
            state.SkipWithError("not a disk hit");
        // Destroying the cache is also kept out of the timing.
        state.PauseTiming();
        cache.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ThumbnailDiskHit)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ThumbnailRender(benchmark::State& state)
{
    const ThumbBenchSkin& skin = thumbBenchSkin();
    // A folder of its own, so these writes never touch the thumbs folder that the hit benchmarks
    // read.
    const ThumbnailStore store(skin.folder.filePath("rendered"), SkinThumbnailCache::thumbnailVersion);
    store.prepare();
    for (auto _ : state) {
        const QImage image = SkinThumbnailCache::renderIdle(skin.archive);
        const std::optional<QByteArray> png = SkinKit::PNGWriter::data(image);
        // Leaves the loop at once, since there is no image to store.
        if (!png) {
            state.SkipWithError("no PNG");
            break;
        }
        // Written under the same hash on every iteration.
        store.write(*png, skin.hash);
    }
}
BENCHMARK(BM_ThumbnailRender)->Unit(benchmark::kMillisecond);

} // namespace
