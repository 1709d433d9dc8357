// A full index of a 10,000-file music folder against the floor of reading the same files with
// TagLib in a plain loop. The folder: 100 artists × 10 albums × 10 FLAC files of 0.2 s, tagged
// with title, artist, album and "TRACKNUMBER" "n/10"; half of the albums hold a small
// "cover.jpg", a tenth of the others embed a picture in their files. Made once, untimed, and
// read once before timing so the page cache is warm.
//
// BM_FolderIndexFull reports `ratio` = its time ÷ BM_TagLibFloor's (run first, in the same
// process). Target: at most 1.3. Also reported without a target: an incremental pass over the
// unchanged folder (no loader call and no probe: `loaderCalls` stays 0) and the cache file's
// save and load of the 10,000-track index.
#include "AudioCore/Import/LocalTrackLoader.h"
#include "AudioCore/NowPlaying/EmbeddedArtworkLoader.h"
#include "FolderBackendKit/FolderIndexCache.h"
#include "FolderBackendKit/FolderIndexer.h"
#include "FolderBenchTree.h"
#include "TestSupport/RunTask.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <atomic>
#include <chrono>

using namespace FolderBackendKit;

namespace {

double& floorSeconds()
{
    static double seconds = 0;
    return seconds;
}

void BM_TagLibFloor(benchmark::State& state)
{
    const FolderIndexBenchFolder& folder = benchFolder();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const QString& path : folder.files) {
            const TagLib::FileRef file(QFile::encodeName(path).constData(), true);
            if (file.isNull())
                continue;
            benchmark::DoNotOptimize(file.tag()->title());
            benchmark::DoNotOptimize(file.tag()->artist());
            benchmark::DoNotOptimize(file.tag()->album());
            benchmark::DoNotOptimize(file.audioProperties()->lengthInMilliseconds());
            benchmark::DoNotOptimize(file.audioProperties()->bitrate());
            benchmark::DoNotOptimize(file.file()->properties()["TRACKNUMBER"]);
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    floorSeconds() = total / double(state.iterations());
    state.SetLabel("10,000 FLAC files, one thread");
}
BENCHMARK(BM_TagLibFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

FolderIndex fullIndex()
{
    const FolderIndexer indexer(&AudioCore::LocalTrackLoader::loadTrackWithNumbers, 4);
    return TestSupport::runTask(indexer.build(benchFolder().root.path(), std::nullopt));
}

void BM_FolderIndexFull(benchmark::State& state)
{
    benchFolder();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(fullIndex());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (floorSeconds() > 0)
        state.counters["ratio"] = total / double(state.iterations()) / floorSeconds();
    state.SetLabel("walk, reads at 4, probes, assembly; target ratio <= 1.3");
}
BENCHMARK(BM_FolderIndexFull)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FolderIndexIncremental(benchmark::State& state)
{
    const FolderIndex previous = fullIndex();
    auto calls = std::make_shared<std::atomic<int>>(0);
    const FolderIndexer indexer(
        [calls](const QString& path) {
            ++*calls;
            return AudioCore::LocalTrackLoader::loadTrackWithNumbers(path);
        },
        4,
        [calls](const QString& path) {
            ++*calls;
            return AudioCore::EmbeddedArtworkLoader::readPicture(path);
        });
    for (auto _ : state)
        benchmark::DoNotOptimize(TestSupport::runTask(indexer.build(benchFolder().root.path(), previous)));
    state.counters["loaderCalls"] = double(calls->load());
    state.SetLabel("unchanged folder: no loader call, no probe");
}
BENCHMARK(BM_FolderIndexIncremental)->Unit(benchmark::kMillisecond);

void BM_FolderIndexCacheSave(benchmark::State& state)
{
    const FolderIndex index = fullIndex();
    QTemporaryDir cache;
    for (auto _ : state)
        FolderIndexCache::save(index, cache.path());
    state.SetLabel("10,000 tracks");
}
BENCHMARK(BM_FolderIndexCacheSave)->Unit(benchmark::kMillisecond);

void BM_FolderIndexCacheLoad(benchmark::State& state)
{
    const FolderIndex index = fullIndex();
    QTemporaryDir cache;
    FolderIndexCache::save(index, cache.path());
    for (auto _ : state)
        benchmark::DoNotOptimize(FolderIndexCache::load(index.root, cache.path()));
    state.SetLabel("10,000 tracks; most of the 200 ms reopen budget");
}
BENCHMARK(BM_FolderIndexCacheLoad)->Unit(benchmark::kMillisecond);

} // namespace
