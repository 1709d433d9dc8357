// The folder backend over the shared 10,000-file folder with the production loader and watcher:
// - BM_FolderBackendReopenFromCache: connect() with a valid cache file of the 10,000-track
//   index, timed until it returns (cache read and decode on a worker, lookup, status, watcher
//   start); the background scan it requests and the disconnect between iterations are not
//   timed. Target: at most 200 ms.
// - BM_FolderBackendChangeReachesIndex: connected and idle, the real InotifyFolderWatcher at its
//   production latency, rescanDelay 0. One file's title tag is rewritten (its size changes);
//   timed from the file's close until `ready` is published with an index that holds the new
//   title (event delivery, the incremental scan, the adoption and the cache write). Target: at
//   most 2 s. Iterations are spaced by more than the watcher's latency, untimed, so each
//   change is the first after quiet.
// - BM_FolderBackendSearch: search over the 10,000-track index, a query that matches and one that
//   does not; no target.
#include "AudioCore/Import/LocalTrackLoader.h"
#include "AudioCoreTestSupport/TestTags.h"
#include "FolderBackendKit/FolderBackend.h"
#include "FolderBackendKit/InotifyFolderWatcher.h"
#include "FolderBenchTree.h"
#include "Support/CancellationSource.h"
#include "Support/SystemClock.h"
#include "TestSupport/RunTask.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <chrono>

using namespace FolderBackendKit;

namespace {

struct FolderBackendBench {
    QTemporaryDir cache;
    std::shared_ptr<FolderBackend> backend;

    FolderBackendBench()
    {
        const QString root = benchFolder().root.path();
        backend = FolderBackend::make([root] { return std::optional<QString>(root); }, nullptr, cache.path(),
                                      FolderIndexer(&AudioCore::LocalTrackLoader::loadTrackWithNumbers, 4),
                                      FolderBackend::defaultWatcherFactory(), std::chrono::nanoseconds(0),
                                      Support::SystemClock::shared());
        TestSupport::runTask(backend->connect({})); // the first, full scan writes the cache file
    }
    ~FolderBackendBench()
    {
        TestSupport::runTask(backend->disconnect({}));
        backend.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QCoro::Task<void> folderBenchUntilReadyWith(FolderBackend& backend, Support::Channel<FolderIndexStatus>& statuses,
                                            QString title)
{
    for (;;) {
        auto taking = statuses.next();
        const std::optional<FolderIndexStatus> status = co_await std::move(taking);
        if (!status)
            co_return;
        if (status->kind != FolderIndexStatus::Case::ready)
            continue;
        auto searching = backend.search(title, 1, {});
        const MusicBackendKit::SearchResults found = co_await std::move(searching);
        if (!found.tracks.isEmpty() && found.tracks[0].title == title)
            co_return;
    }
}

void BM_FolderBackendReopenFromCache(benchmark::State& state)
{
    FolderBackendBench bench;
    TestSupport::runTask(bench.backend->waitForIndexing({}));
    for (auto _ : state) {
        state.PauseTiming();
        TestSupport::runTask(bench.backend->disconnect({}));
        state.ResumeTiming();
        TestSupport::runTask(bench.backend->connect({}));
        state.PauseTiming();
        if (!bench.backend->isConnected())
            state.SkipWithError("not connected from the cache");
        TestSupport::runTask(bench.backend->waitForIndexing({}));
        state.ResumeTiming();
    }
    state.SetLabel("10,000 tracks; target <= 200 ms");
}
BENCHMARK(BM_FolderBackendReopenFromCache)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FolderBackendChangeReachesIndex(benchmark::State& state)
{
    FolderBackendBench bench;
    TestSupport::runTask(bench.backend->waitForIndexing({}));
    Support::Channel<FolderIndexStatus> statuses = bench.backend->statusUpdates();
    const QString file = benchFolder().files.at(4321);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // More than a latency of quiet since the last delivery, so this change goes at once.
        QThread::msleep(2200);
        TestSupport::runTask(bench.backend->waitForIndexing({}));
        ++round;
        const QString title = QStringLiteral("Changed title %1").arg(round).repeated(round % 3 + 1);
        AudioCoreTestSupport::TestTags tags;
        tags.title = title;
        tags.artist = QStringLiteral("Artist 043");
        tags.album = QStringLiteral("Album 2");
        tags.trackNumber = QStringLiteral("2/10");
        state.ResumeTiming();
        AudioCoreTestSupport::writeTags(file, tags);
        TestSupport::runTask(folderBenchUntilReadyWith(*bench.backend, statuses, title));
    }
    state.SetLabel("inotify at 2 s latency, rescanDelay 0, incremental scan of 10,000; target <= 2 s");
}
BENCHMARK(BM_FolderBackendChangeReachesIndex)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FolderBackendSearch(benchmark::State& state)
{
    FolderBackendBench bench;
    TestSupport::runTask(bench.backend->waitForIndexing({}));
    const QString query = state.range(0) ? QStringLiteral("song 7") : QStringLiteral("no such title");
    for (auto _ : state)
        benchmark::DoNotOptimize(TestSupport::runTask(bench.backend->search(query, 50, {})));
    state.SetLabel(state.range(0) ? "matching query, limit 50" : "query without a match");
}
BENCHMARK(BM_FolderBackendSearch)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
