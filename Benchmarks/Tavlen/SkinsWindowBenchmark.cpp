// Opening the Skins window, offscreen, the view in a 920 × 640 window over the player model with
// real skin browser models whose fakes answer at once (no I/O), so the time is main-thread work.
//   - OpenLibrary: from constructing SkinBrowserWindowView (the browser model not yet created) to
//     the first paint of the loaded first page of 200 rows. Target ≤ 150 ms. Counter
//     "thumbnailRequests": requests made, at most the cells in view.
//   - OpenMuseum: the same with the museum source stored, 60 skins whose screenshots come at once;
//     counter "screenshotRequests".
#include "Widgets/LibraryListView.h"
#include "SkinBrowser/MuseumBrowserModel.h"
#include "SkinsWindow/MuseumGridView.h"
#include "SkinsWindow/MuseumModeView.h"
#include "SkinsWindow/MuseumStatusView.h"
#include "SkinBrowser/SkinBrowserModel.h"
#include "SkinsWindow/SkinBrowserWindowView.h"
#include "SkinsWindow/SkinGridView.h"
#include "SkinsWindow/SkinLibraryBody.h"
#include "SkinBrowserTestSupport/MuseumSkinBuilder.h"
#include "Controllers/SkinLibraryModel.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TestSupport/RunTask.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

struct SkinsWindowBench {
    explicit SkinsWindowBench(bool museum)
        : fixture(stored(museum))
    {
        QList<SkinLibrary::SkinRecord> records;
        for (int id = 1; id <= 1000; ++id)
            records << SkinBrowserTestSupport::FakeSkinIndexReading::record(id, QStringLiteral("Skin %1").arg(id));
        fixture.skinReader->setRecords(records);
        QImage prepared(275, 116, QImage::Format_ARGB32_Premultiplied);
        prepared.fill(Qt::darkCyan);
        fixture.skinThumbnails->image = prepared;
        fixture.museumPaging->pages = [](const SkinMuseum::MuseumQuery&) {
            return SkinBrowserTestSupport::museumPage(SkinBrowserTestSupport::museumSkinRange(1, 60), true, 60000);
        };
        QBuffer buffer(&fixture.museumScreenshots->bytes);
        buffer.open(QIODevice::WriteOnly);
        prepared.save(&buffer, "PNG");
        host.resize(920, 640);
    }

    QVariantMap stored(bool museum)
    {
        QDir().mkpath(home.path() + QStringLiteral("/Skins"));
        QVariantMap map{{Tavlen::SkinLibraryModel::folderKey(), home.path() + QStringLiteral("/Skins")}};
        if (museum)
            map.insert(QStringLiteral("skins.source"), QStringLiteral("museum"));
        return map;
    }

    QTemporaryDir home;
    TavlenTestSupport::PlayerModelFixture fixture;
    QMainWindow host;
};

bool skinsWindowBenchSpin(const std::function<bool()>& done)
{
    for (int guard = 0; guard < 100000; ++guard) {
        if (done())
            return true;
        TestSupport::runPending();
        QCoreApplication::processEvents();
    }
    return done();
}

// Opens the window on one source until its grid shows the first page, painted once; reports the
// image requests the grid made.
void openSkinsWindow(benchmark::State& state, bool museum, const char* counter,
                     const std::function<Tavlen::SkinsGrid*(Tavlen::SkinBrowserWindowView&)>& gridOf)
{
    int requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<SkinsWindowBench>(museum);
        state.ResumeTiming();
        auto* view = new Tavlen::SkinBrowserWindowView(*bench->fixture.model, {}, &bench->host);
        bench->host.setCentralWidget(view);
        bench->host.show();
        if (!skinsWindowBenchSpin([&] {
                const auto* grid = gridOf(*view);
                return grid && grid->isVisible() && grid->list().visibleRange().has_value();
            })) {
            state.SkipWithError("the grid's first page did not show");
            return;
        }
        auto* grid = gridOf(*view);
        grid->list().viewport()->repaint();
        state.PauseTiming();
        requests = grid->images().requestsMade();
        bench.reset();
        TestSupport::runPending();
        state.ResumeTiming();
    }
    state.counters[counter] = requests;
}

void OpenLibrary(benchmark::State& state)
{
    openSkinsWindow(state, false, "thumbnailRequests",
                    [](Tavlen::SkinBrowserWindowView& view) -> Tavlen::SkinsGrid* { return &view.libraryBody().grid(); });
}

void OpenMuseum(benchmark::State& state)
{
    openSkinsWindow(state, true, "screenshotRequests",
                    [](Tavlen::SkinBrowserWindowView& view) -> Tavlen::SkinsGrid* {
                        return view.museumView() ? &view.museumView()->statusView().grid() : nullptr;
                    });
}

} // namespace

BENCHMARK(OpenLibrary)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(OpenMuseum)->Unit(benchmark::kMillisecond)->Iterations(10);
