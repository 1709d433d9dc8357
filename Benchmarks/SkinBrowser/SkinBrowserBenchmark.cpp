// Main-thread work per page of the library grid over an index of 100,000 skins read in pages of
// 200 (500 pages) with a prefetch distance of 40, as a grid showing each row in turn drives it:
// loadMoreIfNeeded of the row that comes near the end starts the next page, the page is applied,
// then loadMoreIfNeeded runs for every row of the new page in order. The fake index answers at
// once, so the time is the model's own work (and the fake's slicing of its list). A recording
// slot on the range signals stands for the grid's item-model adapter.
//
// The argument is the first page measured (1, 246, 491): pages 1-10, 246-255 and 491-500. The
// model is brought to that page untimed; the reported time is per page.
//
// Target: at most 1 ms per page at the start, the middle and the end: the cost of a page must not
// grow with the rows already shown (the id set kept beside the list, no copy of the list).
//
// Near the end the list's buffer (100,000 records of some 190 bytes, capacity grown past 32 MB)
// is a fresh mapping in every iteration (glibc maps blocks above its 32 MB threshold anew), so each
// page there presumably also pays the first touch of about 38 KB of new memory: per-page timers
// read some 0.2-0.35 ms at the end against some 0.03 ms at the start for the same work.
#include "SkinBrowserTestSupport/FakeIndexProvider.h"
#include "SkinBrowserTestSupport/FakeSkinIndexReading.h"
#include "SkinBrowserTestSupport/FakeThumbnails.h"

#include "SkinBrowser/SkinBrowserModel.h"

#include "Support/ManualClock.h"

#include <QCoreApplication>
#include <QEvent>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using SkinBrowser::SkinBrowserModel;
using SkinBrowserTestSupport::FakeIndexProvider;
using SkinBrowserTestSupport::FakeSkinIndexReading;

namespace {

constexpr qint64 skinBenchRecordCount = 100000;
constexpr qint64 skinBenchPageSize = 200;
constexpr qint64 skinBenchPrefetchDistance = 40;
constexpr qint64 skinBenchMeasuredPages = 10;

std::shared_ptr<FakeSkinIndexReading> skinBenchReader()
{
    static const std::shared_ptr<FakeSkinIndexReading> reader = [] {
        QList<SkinLibrary::SkinRecord> records;
        records.reserve(skinBenchRecordCount);
        for (qint64 i = 1; i <= skinBenchRecordCount; ++i)
            records.append(FakeSkinIndexReading::record(i, QStringLiteral("Skin %1").arg(i, 6, 10, QLatin1Char('0'))));
        return std::make_shared<FakeSkinIndexReading>(std::move(records));
    }();
    return reader;
}

// The grid adapter's share: it learns each range and counts rows.
struct SkinBenchAdapter {
    qsizetype rows = 0;
    qsizetype emitted = 0;
};

// Shows every row of page `page` (1-based) in order; the row that comes near the end loads the
// next page.
void skinBenchShowPage(SkinBrowserModel& model, qint64 page)
{
    const qint64 first = (page - 1) * skinBenchPageSize;
    const qint64 end = std::min<qint64>(first + skinBenchPageSize, model.items().size());
    for (qint64 row = first; row < end; ++row)
        model.loadMoreIfNeeded(model.items().at(row));
}

void BM_SkinBrowserPages(benchmark::State& state)
{
    const qint64 firstPage = state.range(0);
    Support::ManualClock clock;
    auto provider = std::make_shared<FakeIndexProvider>();
    provider->reader = skinBenchReader();
    auto thumbnails = std::make_shared<SkinBrowserTestSupport::FakeThumbnails>();
    for (auto _ : state) {
        auto model = SkinBrowserModel::create(
            provider->function(), [] { return std::optional<QString>(QStringLiteral("/skins")); }, thumbnails,
            [](const QString&) {}, [](const QString&) {}, skinBenchPageSize, skinBenchPrefetchDistance,
            std::chrono::milliseconds(150), clock, clock);
        SkinBenchAdapter adapter;
        QObject::connect(model.get(), &SkinBrowserModel::itemsAppended, [&adapter](qsizetype, qsizetype count) {
            adapter.rows += count;
            adapter.emitted += 1;
        });
        QObject::connect(model.get(), &SkinBrowserModel::itemsReset, [&adapter, &model] {
            adapter.rows = model->items().size();
            adapter.emitted += 1;
        });
        model->appeared(); // the fake answers at once: page 1 is shown
        for (qint64 page = 1; page < firstPage; ++page)
            skinBenchShowPage(*model, page);

        const auto start = std::chrono::steady_clock::now();
        for (qint64 page = firstPage; page < firstPage + skinBenchMeasuredPages; ++page)
            skinBenchShowPage(*model, page);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count() / skinBenchMeasuredPages);

        const qint64 expected = std::min<qint64>((firstPage + skinBenchMeasuredPages) * skinBenchPageSize,
                                                 skinBenchRecordCount);
        if (model->items().size() != expected || adapter.rows != model->items().size())
            state.SkipWithError("the model did not load the measured pages");
        benchmark::DoNotOptimize(adapter.emitted);

        model->disappeared();
        model.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_SkinBrowserPages)
    ->Arg(1)
    ->Arg(246)
    ->Arg(491)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond);

} // namespace
