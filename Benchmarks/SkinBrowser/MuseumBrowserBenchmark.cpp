// Main-thread work per page of the museum grid model over 30,000 museum skins read in pages of 60
// (500 pages) with a prefetch distance of 12, as a grid showing each cell in turn drives it:
// loadMoreIfNeeded of the cell that comes near the end starts the next page, the page is
// de-duplicated against the skins shown, appended and badged, then loadMoreIfNeeded runs for
// every cell of the new page in order. The fake client answers at once with pages built in
// memory (their building, some 60 skins of formatted texts, is inside the time), and the fake
// index holds no skins, so a badge costs one look-up of 60 MD5s. A recording slot on the range
// signal stands for the grid's item-model adapter.
//
// The argument is the first page measured (1, 246, 491): pages 1-10, 246-255 and 491-500. The
// model is brought to that page untimed; the reported time is per page.
//
// No target of its own (the museum's targets are the client's, in BenchSkinMuseum); what it
// watches is that a page costs the same at any depth: the MD5 set kept beside the list, no copy
// of the list, range signals.
#include "SkinBrowserTestSupport/FakeIndexProvider.h"
#include "SkinBrowserTestSupport/FakeMuseumDownloader.h"
#include "SkinBrowserTestSupport/FakeMuseumPaging.h"
#include "SkinBrowserTestSupport/FakeScreenshots.h"
#include "SkinBrowserTestSupport/FakeSkinIndexReading.h"

#include "SkinBrowser/MuseumBrowserModel.h"

#include "Support/ManualClock.h"

#include "TestSupport/RunTask.h"

#include <QCoreApplication>
#include <QEvent>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using SkinBrowser::MuseumBrowserModel;

namespace {

constexpr qint64 museumBenchPageSize = 60;
constexpr qint64 museumBenchPrefetchDistance = 12;
constexpr qint64 museumBenchPageCount = 500;
constexpr qint64 museumBenchMeasuredPages = 10;

// Shows every cell of page `page` (1-based) in order; the cell that comes near the end loads the
// next page, which the fake answers at once (its resumptions run before the next cell).
void museumBenchShowPage(MuseumBrowserModel& model, qint64 page)
{
    const qint64 first = (page - 1) * museumBenchPageSize;
    const qint64 end = std::min<qint64>(first + museumBenchPageSize, model.items().size());
    for (qint64 row = first; row < end; ++row) {
        model.loadMoreIfNeeded(model.items().at(row));
        TestSupport::runPending();
    }
}

void BM_MuseumBrowserPages(benchmark::State& state)
{
    const qint64 firstPage = state.range(0);
    Support::ManualClock clock;
    auto paging = std::make_shared<SkinBrowserTestSupport::FakeMuseumPaging>();
    const auto pages = paging->pages;
    paging->pages = [pages](const SkinMuseum::MuseumQuery& query) {
        SkinMuseum::MuseumPage page = pages(query);
        page.hasMore = query.offset() + query.first() < museumBenchPageCount * museumBenchPageSize;
        return page;
    };
    auto provider = std::make_shared<SkinBrowserTestSupport::FakeIndexProvider>();
    provider->reader = std::make_shared<SkinBrowserTestSupport::FakeSkinIndexReading>();
    auto downloader = std::make_shared<SkinBrowserTestSupport::FakeMuseumDownloader>();
    auto screenshots = std::make_shared<SkinBrowserTestSupport::FakeScreenshots>();
    for (auto _ : state) {
        auto model = MuseumBrowserModel::create(
            paging, downloader, screenshots, [] { return std::optional<QString>(QStringLiteral("/skins")); },
            provider->function(), [](QString) -> QCoro::Task<void> { co_return; }, [](const QString&) {},
            [] { return false; }, [](bool) {}, museumBenchPageSize, museumBenchPrefetchDistance,
            std::chrono::milliseconds(400), clock);
        qsizetype rows = 0;
        QObject::connect(model.get(), &MuseumBrowserModel::itemsAppended,
                         [&rows](qsizetype, qsizetype count) { rows += count; });
        QObject::connect(model.get(), &MuseumBrowserModel::itemsReset, [&rows, &model] { rows = model->items().size(); });
        model->appeared();
        TestSupport::runPending();
        for (qint64 page = 1; page < firstPage; ++page)
            museumBenchShowPage(*model, page);

        const auto start = std::chrono::steady_clock::now();
        for (qint64 page = firstPage; page < firstPage + museumBenchMeasuredPages; ++page)
            museumBenchShowPage(*model, page);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count() / museumBenchMeasuredPages);

        const qint64 expected = std::min<qint64>((firstPage + museumBenchMeasuredPages) * museumBenchPageSize,
                                                 museumBenchPageCount * museumBenchPageSize);
        if (model->items().size() != expected || rows != model->items().size())
            state.SkipWithError("the model did not load the measured pages");
        paging->clearCalls();

        model->disappeared();
        model.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TestSupport::runPending();
    }
}
BENCHMARK(BM_MuseumBrowserPages)
    ->Arg(1)
    ->Arg(246)
    ->Arg(491)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMicrosecond);

} // namespace
