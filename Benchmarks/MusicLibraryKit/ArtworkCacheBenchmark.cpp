// The artwork cache's hit path, a miss (fetch and decode of a 1,000 x 1,000 JPEG to 200 px),
// the decode alone, and the memory held by 400 distinct 200 x 200 images. The source is the
// fake, which answers at once.
//
// Targets: a hit (co_await image(ref) of a cached reference, or cached(ref)) takes at most 2 µs;
// statistics().bytes stays within 33,554,432 with 400 images of 160,000 bytes (the byte budget
// binds at 209 entries) and matches the memory the process holds for them.
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "MusicLibraryKit/ArtworkCache.h"

#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <benchmark/benchmark.h>

#include <unistd.h>

using MusicBackendKit::ArtworkRef;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKitTestSupport::FakeMusicBackend;
using MusicLibraryKit::Artwork;
using MusicLibraryKit::ArtworkCache;

namespace {

QByteArray jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    return bytes;
}

std::shared_ptr<FakeMusicBackend> fakeSource()
{
    return std::make_shared<FakeMusicBackend>("bench", "Bench", BackendCapabilities::artwork);
}

// Runs the event loop until the task has ended (the decode hops to a worker and back).
std::optional<Artwork> await(QCoro::Task<std::optional<Artwork>> task)
{
    std::optional<Artwork> result;
    bool done = false;
    QEventLoop loop;
    auto drive = [&](QCoro::Task<std::optional<Artwork>> t) -> QCoro::Task<void> {
        result = co_await std::move(t);
        done = true;
        loop.quit();
    };
    QCoro::Task<void> driver = drive(std::move(task));
    if (!done)
        loop.exec();
    return result;
}

// A cache with the default budgets over a fake source that serves `bytes` for `ref`.
std::shared_ptr<ArtworkCache> cacheServing(const ArtworkRef& ref, const QByteArray& bytes)
{
    auto fake = fakeSource();
    fake->library.artwork[ref] = bytes;
    return ArtworkCache::create(fake, ArtworkCache::thumbnailPixels, ArtworkCache::defaultLimitBytes,
                                ArtworkCache::defaultLimitCount);
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

QCoro::Task<void> awaitHits(benchmark::State& state, ArtworkCache& cache, ArtworkRef ref)
{
    for (auto _ : state) {
        std::optional<Artwork> artwork = co_await cache.image(ref);
        benchmark::DoNotOptimize(artwork);
    }
}

void BM_HitImage(benchmark::State& state)
{
    const ArtworkRef ref(QStringLiteral("cover"));
    auto cache = cacheServing(ref, jpeg(1000, 1000));
    await(cache->image(ref));
    // A hit never suspends, so the loop runs to its end inside this call.
    QCoro::Task<void> loop = awaitHits(state, *cache, ref);
    if (!loop.isReady())
        state.SkipWithError("a hit suspended");
}
BENCHMARK(BM_HitImage);

void BM_HitCached(benchmark::State& state)
{
    const ArtworkRef ref(QStringLiteral("cover"));
    auto cache = cacheServing(ref, jpeg(1000, 1000));
    await(cache->image(ref));
    for (auto _ : state)
        benchmark::DoNotOptimize(cache->cached(ref));
}
BENCHMARK(BM_HitCached);

void BM_MissFetchAndDecode(benchmark::State& state)
{
    const ArtworkRef ref(QStringLiteral("cover"));
    auto cache = cacheServing(ref, jpeg(1000, 1000));
    for (auto _ : state) {
        cache->clear();
        std::optional<Artwork> artwork = await(cache->image(ref));
        if (!artwork || artwork->pixelWidth() != 200)
            state.SkipWithError("no 200 px image");
    }
}
BENCHMARK(BM_MissFetchAndDecode)->Unit(benchmark::kMillisecond);

void BM_DecodeOnly(benchmark::State& state)
{
    const QByteArray bytes = jpeg(1000, 1000);
    for (auto _ : state)
        benchmark::DoNotOptimize(ArtworkCache::decode(bytes, ArtworkCache::thumbnailPixels));
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond);

void BM_Memory400Images(benchmark::State& state)
{
    const QByteArray bytes = jpeg(200, 200);
    for (auto _ : state) {
        state.PauseTiming();
        auto fake = fakeSource();
        for (int i = 0; i < 400; ++i)
            fake->library.artwork[ArtworkRef(QString::number(i))] = bytes;
        auto cache = ArtworkCache::create(fake, ArtworkCache::thumbnailPixels,
                                          ArtworkCache::defaultLimitBytes,
                                          ArtworkCache::defaultLimitCount);
        const qint64 before = residentBytes();
        state.ResumeTiming();

        for (int i = 0; i < 400; ++i)
            await(cache->image(ArtworkRef(QString::number(i))));

        state.PauseTiming();
        const ArtworkCache::Statistics stats = cache->statistics();
        qint64 held = 0;
        for (int i = 0; i < 400; ++i)
            if (auto artwork = cache->cached(ArtworkRef(QString::number(i))))
                held += qint64(artwork->image.bytesPerLine()) * artwork->image.height();
        state.counters["count"] = double(stats.count);
        state.counters["bytes"] = double(stats.bytes);
        state.counters["heldBytes"] = double(held);
        state.counters["residentGrowthBytes"] = double(residentBytes() - before);
        if (stats.bytes > ArtworkCache::defaultLimitBytes || held != stats.bytes)
            state.SkipWithError("byte budget not kept");
        cache.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Memory400Images)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
