// What the library of a music folder holds in the heap per track, at 10,000 and 100,000 tracks
// (FolderBenchTree's folders). Counted from an empty heap count (HeapCounter): a folder backend as
// the application makes it (the production loader, 4 reads, the inotify watcher) connects under a
// library browser model that opens its first page of artists, as the library window does when it
// opens; the count ends once the backend's scan has ended (its index adopted and saved, the index
// it replaced freed) and the first page is loaded. Two starts:
//   - cached:0, no cache file: the first index is built, served and saved;
//   - cached:1, a cache file of the folder's index (written before the count): it is served at
//     once, then an incremental pass over the unchanged folder runs.
// Reported: `bytesPerTrack`, the heap held afterwards above the heap before ÷ tracks, and
// `peakBytesPerTrack`, the most the heap rose meanwhile ÷ tracks. Targets at 100,000:
// bytesPerTrack <= 2,000 and peakBytesPerTrack <= 3,000.
#include "AudioCore/Import/LocalTrackLoader.h"
#include "FolderBackendKit/FolderBackend.h"
#include "FolderBackendKit/FolderIndexCache.h"
#include "FolderBenchTree.h"
#include "HeapCounter.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "Support/InMemoryDefaults.h"
#include "Support/SystemClock.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TestSupport/RunTask.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <benchmark/benchmark.h>

using namespace FolderBackendKit;

namespace {

void BM_FolderLibraryMemory(benchmark::State& state)
{
    if (!HeapCounter::available()) {
        state.SkipWithError("no heap count under the sanitizers");
        return;
    }
    const int tracks = int(state.range(0));
    const bool cached = state.range(1) != 0;
    const QString root = benchFolder(tracks).root.path();
    Support::InMemoryDefaults defaults;
    Support::SystemClock& clock = Support::SystemClock::shared();
    qint64 held = 0;
    qint64 peak = 0;
    for (auto _ : state) {
        QTemporaryDir cache;
        if (cached) {
            const FolderIndexer indexer(&AudioCore::LocalTrackLoader::loadTrackWithNumbers, 4);
            FolderIndexCache::save(TestSupport::runTask(indexer.build(root, std::nullopt)), cache.path());
        }
        // What earlier work left to free (an index let go is freed on a worker) is freed before
        // the count, and what this work lets go is freed before it is read.
        QThreadPool::globalInstance()->waitForDone();
        TestSupport::runPending();

        HeapCounter::start();
        std::shared_ptr<FolderBackend> backend =
            FolderBackend::make([root] { return std::optional<QString>(root); }, nullptr, cache.path(),
                                FolderIndexer(&AudioCore::LocalTrackLoader::loadTrackWithNumbers, 4),
                                FolderBackend::defaultWatcherFactory(), std::chrono::seconds(2), clock);
        std::shared_ptr<LibraryBrowser::LibraryBrowserModel> library =
            LibraryBrowser::LibraryBrowserModel::create(backend, 100, std::chrono::milliseconds(300), 50,
                                                        defaults, clock);
        library->appeared();
        const bool opened = TavlenTestSupport::PlayerModelFixture::waitUntil(
            [&] {
                return library->artists()->count() > 0 && backend->status().kind == FolderIndexStatus::Case::ready;
            },
            std::chrono::minutes(5));
        TestSupport::runPending();
        QThreadPool::globalInstance()->waitForDone();
        held = HeapCounter::held();
        peak = HeapCounter::peak();
        HeapCounter::stop();
        if (!opened)
            state.SkipWithError("the library did not open");

        library->disappeared();
        library.reset();
        TestSupport::runTask(backend->disconnect({}));
        backend.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TestSupport::runPending();
    }
    state.counters["bytesPerTrack"] = double(held) / tracks;
    state.counters["peakBytesPerTrack"] = double(peak) / tracks;
    state.SetLabel(cached ? "from the cache file, then the unchanged pass; targets at 100,000: 2,000 and 3,000"
                          : "first index, saved; targets at 100,000: 2,000 and 3,000");
}
BENCHMARK(BM_FolderLibraryMemory)
    ->ArgNames({"tracks", "cached"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
