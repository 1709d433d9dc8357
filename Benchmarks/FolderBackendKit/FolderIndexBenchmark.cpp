// A full index of the 10,000-file music folder against the floor of reading the same files with
// TagLib in a plain loop, and how the index's passes grow from 10,000 to 100,000 files. The
// folders are FolderBenchTree's: 100 or 1,000 artists × 10 albums × 10 small tagged FLAC files,
// made once per run, untimed, and read once before timing so the page cache is warm.
//
// BM_FolderIndexFull reports `ratio` = its time ÷ BM_TagLibFloor's (run first, in the same
// process). Target: at most 1.3. Also reported: an incremental pass over the unchanged folder (no
// loader call and no probe: `loaderCalls` stays 0) and the cache file's save and load.
//
// The 100,000 forms (names ending in 100000; `--benchmark_filter=100000` runs them alone) of the
// full index, the unchanged pass and the cache load report `growth` = their mean ÷ the 10,000
// form's mean in the same run (timed by the 100,000 form itself when a filter left the 10,000
// one out). Targets: growth <= 11 each; the unchanged pass <= 2.5 s and the cache load <= 1.5 s at
// 100,000. Times are wall times (the passes run on worker threads), each call's from a trimmed
// heap, as at a launch (timedCall).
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

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>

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

FolderIndex fullIndex(int tracks = 10000)
{
    const FolderIndexer indexer(&AudioCore::LocalTrackLoader::loadTrackWithNumbers, 4);
    return TestSupport::runTask(indexer.build(benchFolder(tracks).root.path(), std::nullopt));
}

// The index of a folder size, built once per run for the forms that start from one.
const FolderIndex& builtIndex(int tracks)
{
    static std::map<int, FolderIndex> built;
    if (!built.contains(tracks))
        built.emplace(tracks, fullIndex(tracks));
    return built.at(tracks);
}

// The timed forms. Each is made over a folder size, its set-up done by the constructor, and
// called once per iteration; it gives what it made, which is freed after the timing.
struct FullIndexForm {
    explicit FullIndexForm(int tracks) : tracks(tracks) { benchFolder(tracks); }
    FolderIndex operator()() const { return fullIndex(tracks); }
    int tracks;
};

struct UnchangedPassForm {
    explicit UnchangedPassForm(int tracks)
        : root(benchFolder(tracks).root.path()), previous(builtIndex(tracks)),
          calls(std::make_shared<std::atomic<int>>(0)),
          indexer(
              [calls = calls](const QString& path) {
                  ++*calls;
                  return AudioCore::LocalTrackLoader::loadTrackWithNumbers(path);
              },
              4,
              [calls = calls](const QString& path) {
                  ++*calls;
                  return AudioCore::EmbeddedArtworkLoader::readPicture(path);
              })
    {
    }
    FolderIndex operator()() const { return TestSupport::runTask(indexer.build(root, previous)); }
    void report(benchmark::State& state) const { state.counters["loaderCalls"] = double(calls->load()); }
    QString root;
    FolderIndex previous;
    std::shared_ptr<std::atomic<int>> calls;
    FolderIndexer indexer;
};

struct CacheLoadForm {
    explicit CacheLoadForm(int tracks) : root(builtIndex(tracks).root)
    {
        FolderIndexCache::save(builtIndex(tracks), cache.path());
    }
    std::optional<FolderIndex> operator()() const { return FolderIndexCache::load(root, cache.path()); }
    QString root;
    QTemporaryDir cache;
};

// One call of a form, in wall seconds, from a trimmed heap: the heap's free memory goes back to
// the system first, as a process at launch has none to reuse. Without it a 10,000 form reuses
// the memory its previous call freed (below glibc's mmap threshold), while a 100,000 form's large
// blocks are mapped afresh at every call, and the growth would compare a warm heap with a cold one.
template <typename Form>
double timedCall(const Form& form)
{
    ::malloc_trim(0);
    const auto start = std::chrono::steady_clock::now();
    const auto made = form();
    benchmark::DoNotOptimize(made);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Mean wall seconds per call of each 10,000 form in this run, by form name.
std::map<std::string, double>& tenThousandSeconds()
{
    static std::map<std::string, double> seconds;
    return seconds;
}

// The 10,000 form's mean of this run; when a filter left that benchmark out, it is timed here,
// `runs` calls, before the 100,000 form's own set-up.
template <typename Form>
double tenThousandReference(const std::string& name, int runs)
{
    if (const auto known = tenThousandSeconds().find(name); known != tenThousandSeconds().end())
        return known->second;
    const Form form(10000);
    double total = 0;
    for (int run = 0; run < runs; ++run)
        total += timedCall(form);
    return tenThousandSeconds()[name] = total / runs;
}

// Times a form at 10,000 or 100,000 tracks (wall time, the work runs on worker threads). The
// 10,000 form notes its mean for the growth; the 100,000 form reports `growth`, its mean ÷ the
// 10,000 form's.
template <typename Form>
double timeForm(benchmark::State& state, const std::string& name, int tracks)
{
    const double reference = tracks == 10000 ? 0 : tenThousandReference<Form>(name, 3);
    const Form form(tracks);
    double total = 0;
    for (auto _ : state) {
        const double seconds = timedCall(form);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double mean = total / double(state.iterations());
    if constexpr (requires { form.report(state); })
        form.report(state);
    if (tracks == 10000)
        tenThousandSeconds()[name] = mean;
    else
        state.counters["growth"] = mean / reference;
    return mean;
}

void BM_FolderIndexFull(benchmark::State& state)
{
    const double mean = timeForm<FullIndexForm>(state, "full", 10000);
    if (floorSeconds() > 0)
        state.counters["ratio"] = mean / floorSeconds();
    state.SetLabel("walk, reads at 4, probes, assembly; target ratio <= 1.3");
}
BENCHMARK(BM_FolderIndexFull)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_FolderIndexFull100000(benchmark::State& state)
{
    timeForm<FullIndexForm>(state, "full", 100000);
    state.SetLabel("target growth <= 11");
}
BENCHMARK(BM_FolderIndexFull100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_FolderIndexIncremental(benchmark::State& state)
{
    timeForm<UnchangedPassForm>(state, "unchanged", 10000);
    state.SetLabel("unchanged folder: no loader call, no probe");
}
BENCHMARK(BM_FolderIndexIncremental)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

void BM_FolderIndexIncremental100000(benchmark::State& state)
{
    timeForm<UnchangedPassForm>(state, "unchanged", 100000);
    state.SetLabel("unchanged folder; target <= 2.5 s, growth <= 11");
}
BENCHMARK(BM_FolderIndexIncremental100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_FolderIndexCacheSave(benchmark::State& state)
{
    const FolderIndex& index = builtIndex(10000);
    QTemporaryDir cache;
    for (auto _ : state)
        FolderIndexCache::save(index, cache.path());
    state.SetLabel("10,000 tracks");
}
BENCHMARK(BM_FolderIndexCacheSave)->Unit(benchmark::kMillisecond);

void BM_FolderIndexCacheLoad(benchmark::State& state)
{
    timeForm<CacheLoadForm>(state, "cacheLoad", 10000);
    state.SetLabel("10,000 tracks; most of the 200 ms reopen budget");
}
BENCHMARK(BM_FolderIndexCacheLoad)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

void BM_FolderIndexCacheLoad100000(benchmark::State& state)
{
    timeForm<CacheLoadForm>(state, "cacheLoad", 100000);
    state.SetLabel("target <= 1.5 s, growth <= 11");
}
BENCHMARK(BM_FolderIndexCacheLoad100000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace
