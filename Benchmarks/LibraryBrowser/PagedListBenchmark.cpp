// Main-thread work per page of a 100,000-record list loaded page by page (page size 100, prefetch
// 10, so 1,000 pages), as a view showing each row in turn drives it: every row's prefetch
// trigger, and the next page applied when the trigger near the end fires. The sources answer at
// once, so the time is the list's (and the model's) own work.
//
//   BM_PagedListPages:    PagedList<LibraryArtist> over a loader answering from a prebuilt list.
//   BM_BrowserArtistPages: the browser model's artists section over FakeMusicBackend holding
//                          100,000 artists, reading artistRows() after each page (the incremental
//                          grouping included).
//
// The argument is the first page measured (0, 495, 990): pages 1-10, 496-505 and 991-1000. The
// list is brought to that page untimed; the reported time is per page.
//
// Target: at most 1 ms per page at the start, the middle and the end: the cost must not grow
// with the records already loaded.
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/PagedList.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "Support/InMemoryDefaults.h"
#include "Support/ManualClock.h"

#include <QCoreApplication>
#include <QEvent>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using LibraryBrowser::LibraryBrowserModel;
using LibraryBrowser::PagedList;
using MusicBackendKit::LibraryArtist;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::Page;
using MusicBackendKit::PageRequest;
using MusicBackendKitTestSupport::FakeMusicBackend;

namespace {

constexpr qint64 benchRecordCount = 100000;
constexpr qint64 benchPageSize = 100;
constexpr qint64 benchPrefetchDistance = 10;
constexpr int benchMeasuredPages = 10;

std::shared_ptr<const QList<LibraryArtist>> benchArtists()
{
    static const auto artists = [] {
        auto list = std::make_shared<QList<LibraryArtist>>();
        list->reserve(benchRecordCount);
        for (qint64 i = 0; i < benchRecordCount; ++i)
            list->append(LibraryArtist(MediaID(MediaKind::artist, QString::number(i)),
                                       QStringLiteral("Artist %1").arg(i), std::nullopt, std::nullopt));
        return std::shared_ptr<const QList<LibraryArtist>>(std::move(list));
    }();
    return artists;
}

QCoro::Task<Page<LibraryArtist>> benchServePage(std::shared_ptr<const QList<LibraryArtist>> all,
                                                PageRequest request)
{
    co_return Page<LibraryArtist>::make(all->mid(request.offset, request.limit), request, all->size());
}

// Shows every row of page `page` (0-based) in order; the trigger near its end loads the next one.
template <typename List>
void benchShowPage(List& list, qint64 page)
{
    const qint64 first = page * benchPageSize;
    const qint64 end = std::min<qint64>(first + benchPageSize, list.items().size());
    for (qint64 row = first; row < end; ++row)
        list.loadMoreIfNeeded(list.items().at(row).id);
}

void BM_PagedListPages(benchmark::State& state)
{
    const qint64 firstPage = state.range(0);
    const auto all = benchArtists();
    for (auto _ : state) {
        PagedList<LibraryArtist> list(benchPageSize, benchPrefetchDistance,
                                      [all](PageRequest request, Support::CancellationToken) {
                                          return benchServePage(all, request);
                                      });
        list.reload();
        for (qint64 page = 0; page < firstPage; ++page)
            benchShowPage(list, page);

        const auto start = std::chrono::steady_clock::now();
        for (qint64 page = firstPage; page < firstPage + benchMeasuredPages; ++page)
            benchShowPage(list, page);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count() / benchMeasuredPages);
        if (list.items().size() < (firstPage + benchMeasuredPages) * benchPageSize)
            state.SkipWithError("the list did not load the measured pages");
    }
}
BENCHMARK(BM_PagedListPages)
    ->Arg(0)
    ->Arg(495)
    ->Arg(990)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMicrosecond);

void BM_BrowserArtistPages(benchmark::State& state)
{
    const qint64 firstPage = state.range(0);
    Support::ManualClock clock;
    Support::InMemoryDefaults defaults;
    auto fake = std::make_shared<FakeMusicBackend>("bench", "Bench", MusicBackendKit::BackendCapabilities());
    fake->library.artists = *benchArtists();
    for (auto _ : state) {
        auto model = LibraryBrowserModel::create(fake, benchPageSize, std::chrono::milliseconds(300), 50,
                                                 defaults, clock);
        model->appeared();  // the fake answers at once: connected, first page applied
        auto& artists = *model->artists();
        for (qint64 page = 0; page < firstPage; ++page) {
            benchShowPage(artists, page);
            benchmark::DoNotOptimize(model->artistRows().size());
        }

        const auto start = std::chrono::steady_clock::now();
        for (qint64 page = firstPage; page < firstPage + benchMeasuredPages; ++page) {
            benchShowPage(artists, page);
            benchmark::DoNotOptimize(model->artistRows().size());
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count() / benchMeasuredPages);
        if (artists.items().size() < (firstPage + benchMeasuredPages) * benchPageSize)
            state.SkipWithError("the model did not load the measured pages");

        model->disappeared();
        QCoreApplication::processEvents();
        model.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_BrowserArtistPages)
    ->Arg(0)
    ->Arg(495)
    ->Arg(990)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond);

} // namespace
