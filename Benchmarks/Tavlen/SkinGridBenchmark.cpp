// Scrolling the Skins window's library grid, offscreen, the view in a 920 × 640 window over a real
// SkinBrowserModel whose fake reader holds 10,000 records, all 50 pages of 200 loaded before
// timing, thumbnails answered at once with a prepared 275 × 116 image.
//   - GridScroll: one iteration is one frame of a 1,500 px/s fling: scroll 25 px (wrapping at the
//     end), process what it causes (requests for the rows that entered, answered at once), repaint
//     the viewport. Target ≤ 4 ms per frame; the slowest frame is the counter "slowestFrameMs".
#include "Widgets/LibraryListView.h"
#include "SkinBrowser/SkinBrowserModel.h"
#include "SkinsWindow/SkinBrowserWindowView.h"
#include "SkinsWindow/SkinGridView.h"
#include "SkinsWindow/SkinLibraryBody.h"
#include "Controllers/SkinLibraryModel.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "Controllers/SkinBrowsers.h"
#include "TestSupport/RunTask.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

void skinGridBenchIdle()
{
    for (int round = 0; round < 3; ++round) {
        TestSupport::runPending();
        QCoreApplication::processEvents();
    }
}

void GridScroll(benchmark::State& state)
{
    QTemporaryDir home;
    QDir().mkpath(home.path() + QStringLiteral("/Skins"));
    TavlenTestSupport::PlayerModelFixture f(
        {{Tavlen::SkinLibraryModel::folderKey(), home.path() + QStringLiteral("/Skins")}});
    QList<SkinLibrary::SkinRecord> records;
    for (int id = 1; id <= 10000; ++id)
        records << SkinBrowserTestSupport::FakeSkinIndexReading::record(id, QStringLiteral("Skin %1").arg(id, 5, 10,
                                                                                                       QLatin1Char('0')));
    f.skinReader->setRecords(records);
    QImage prepared(275, 116, QImage::Format_ARGB32_Premultiplied);
    prepared.fill(Qt::darkCyan);
    f.skinThumbnails->image = prepared;

    QMainWindow host;
    host.resize(920, 640);
    auto* view = new Tavlen::SkinBrowserWindowView(*f.model, {}, &host);
    host.setCentralWidget(view);
    host.show();
    Tavlen::SkinGridView& grid = view->libraryBody().grid();
    SkinBrowser::SkinBrowserModel& model = f.skinBrowsers->skinBrowser();
    for (int guard = 0; guard < 100000 && model.items().size() < 10000; ++guard) {
        QScrollBar* bar = grid.list().verticalScrollBar();
        bar->setValue(bar->maximum());
        grid.list().checkRowsInView();
        skinGridBenchIdle();
    }
    if (model.items().size() < 10000) {
        state.SkipWithError("the grid did not load all pages");
        return;
    }
    QScrollBar* bar = grid.list().verticalScrollBar();
    bar->setValue(0);
    skinGridBenchIdle();

    double slowest = 0;
    for (auto _ : state) {
        QElapsedTimer frame;
        frame.start();
        const int next = bar->value() + 25;
        bar->setValue(next > bar->maximum() ? 0 : next);
        TestSupport::runPending();
        QCoreApplication::processEvents();
        grid.list().viewport()->repaint();
        slowest = std::max(slowest, frame.nsecsElapsed() / 1e6);
    }
    state.counters["slowestFrameMs"] = slowest;
    state.counters["thumbnailRequests"] = double(grid.images().requestsMade());
}

} // namespace

BENCHMARK(GridScroll)->Unit(benchmark::kMillisecond)->Iterations(600);
