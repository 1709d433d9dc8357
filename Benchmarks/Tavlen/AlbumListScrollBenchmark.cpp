// Scrolling the library window's album list, offscreen: AlbumListView in a 960 × 600 window over a
// connected browser model holding 10,000 albums (100 pages of 100), each with its own 200-px
// artwork that the fake answers at once. One pass scrolls from top to bottom in 50-px steps
// (3,000 px/s at 60 Hz); each step processes events and renders the list's viewport into a QImage.
// Reported per pass: mean and 99th percentile of the time per frame (counters "meanMs", "p99Ms"),
// at device pixel ratio 1 and 2, on a cold pass (a new list and cache: requests included) and a
// warm pass (the same list again). Counters also give the artwork requests made, the distinct
// references of rows that entered view (the two must be equal) and the pixmaps held. Target: p99
// ≤ 4 ms per frame.
#include "LibraryWindow/AlbumListView.h"
#include "Widgets/LibraryListView.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "MusicLibraryKit/ArtworkCache.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TestSupport/RunTask.h"

#include <QBuffer>
#include <QMainWindow>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

using MusicBackendKit::ArtworkRef;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::LibraryAlbum;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;

void albumScrollIdle()
{
    for (int round = 0; round < 3; ++round) {
        TestSupport::runPending();
        QCoreApplication::processEvents();
    }
}

QByteArray albumScrollImage(int n)
{
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(n % 360, 200, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct AlbumScrollBench {
    AlbumScrollBench() : f(QVariantMap(), BackendCapabilities::remoteOutputs | BackendCapabilities::favorites)
    {
        for (int i = 0; i < 10000; ++i) {
            LibraryAlbum album(MediaID(MediaKind::album, QString::number(i)), QStringLiteral("Album %1").arg(i),
                               std::nullopt, QStringLiteral("Artist %1").arg(i % 97), 1960 + i % 60, 10,
                               ArtworkRef(QStringLiteral("art%1").arg(i)));
            f.musicAssistant->library.albums.append(album);
            f.musicAssistant->library.artwork.insert(*album.artwork, albumScrollImage(i));
        }
        // The active library's browser model, made again with pages of 100 and no search delay.
        f.browserSettings = {100, std::chrono::milliseconds(0), 25};
        f.librarySources->reload(f.musicAssistant->sourceID());
        browser = f.model->library();
        browser->appeared();
        albumScrollIdle();
        browser->setSection(LibraryBrowser::LibrarySection::albums);
        albumScrollIdle();
        while (browser->allAlbums()->count() < 10000) {
            browser->allAlbums()->loadMore();
            albumScrollIdle();
        }
        host.resize(960, 600);
    }
    ~AlbumScrollBench()
    {
        host.close();
        albumScrollIdle();
    }
    // A new list over a new cache.
    void makeList()
    {
        cache = MusicLibraryKit::ArtworkCache::create(f.musicAssistant, 200, qint64(1) << 26, 400);
        auto* list = new Tavlen::AlbumListView(*f.model, browser, browser->allAlbums(), true,
                                               [this] { return cache; });
        entered.clear();
        QObject::connect(&list->list(), &Tavlen::LibraryListView::rowsEntered, [this](const QList<int>& rows) {
            for (const int row : rows)
                if (row < browser->allAlbums()->items().size())
                    entered.insert(browser->allAlbums()->items().at(row).artwork->rawValue);
        });
        host.setCentralWidget(list);
        view = list;
        host.show();
        albumScrollIdle();
    }
    // One pass from the top; the frame times in milliseconds.
    QList<double> pass(qreal ratio)
    {
        Tavlen::LibraryListView& list = view->list();
        QScrollBar* bar = list.verticalScrollBar();
        bar->setValue(0);
        albumScrollIdle();
        QImage frame(list.viewport()->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(ratio);
        QList<double> times;
        for (int y = 0; y <= bar->maximum(); y += 50) {
            const auto start = std::chrono::steady_clock::now();
            bar->setValue(y);
            TestSupport::runPending();
            QCoreApplication::processEvents();
            list.viewport()->render(&frame);
            times << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        return times;
    }
    static void report(benchmark::State& state, QList<double> times)
    {
        if (times.isEmpty())
            return;
        double sum = 0;
        for (const double time : times)
            sum += time;
        std::sort(times.begin(), times.end());
        state.counters["meanMs"] = sum / times.size();
        state.counters["p99Ms"] = times.at(std::min<qsizetype>(times.size() - 1, qsizetype(times.size() * 0.99)));
        state.counters["frames"] = double(times.size());
    }

    TavlenTestSupport::PlayerModelFixture f;
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> browser;
    std::shared_ptr<MusicLibraryKit::ArtworkCache> cache;
    QMainWindow host;
    Tavlen::AlbumListView* view = nullptr;
    QSet<QString> entered;
};

void AlbumListScrollCold(benchmark::State& state)
{
    AlbumScrollBench bench;
    const qreal ratio = qreal(state.range(0));
    QList<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        bench.makeList();
        state.ResumeTiming();
        times = bench.pass(ratio);
    }
    AlbumScrollBench::report(state, times);
    state.counters["requests"] = double(bench.view->artwork().requestsMade());
    state.counters["enteredRefs"] = double(bench.entered.size());
    state.counters["pixmaps"] = double(bench.view->artwork().pixmapsHeld());
}

void AlbumListScrollWarm(benchmark::State& state)
{
    AlbumScrollBench bench;
    const qreal ratio = qreal(state.range(0));
    bench.makeList();
    bench.pass(ratio);
    QList<double> times;
    for (auto _ : state)
        times = bench.pass(ratio);
    AlbumScrollBench::report(state, times);
    state.counters["pixmaps"] = double(bench.view->artwork().pixmapsHeld());
}

} // namespace

BENCHMARK(AlbumListScrollCold)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(AlbumListScrollWarm)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);
