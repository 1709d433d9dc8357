// The GUI thread of the library window over a music folder of 10,000 and 100,000 tracks
// (FolderBenchTree's folders). A heartbeat, a 1 ms timer on the main thread, notes the longest
// time between its ticks while the user
//   1. opens the library: the folder becomes the library's source and the window shows, over a
//      folder backend as the application makes it, with a cache file of the folder's index (a
//      launch after the first: the cached index served at once, then the incremental pass over the
//      unchanged folder, which ends and is adopted within this step);
//   2. switches to Albums, Artists and Albums again in the sidebar;
//   3. scrolls the album list from top to bottom a viewport at a time, every page of albums
//      loading on the way and the artwork of the rows that enter view requested;
//   4. types "song 7" into the search field, then a text no name holds, clearing it after each.
//   5. opens albums one after another, each until its tracks are listed, while an incremental
//      pass over the same folder runs (the folder's watcher reports a change; the backend's
//      debounce then starts the pass, which holds the index it replaces until it ends).
// Reported: `maxGapMs`, the longest gap of the whole (target <= 100 ms), and the longest gap of
// each step (`openGapMs`, `switchGapMs`, `scrollGapMs`, `searchGapMs`, `passGapMs`), with
// `passAlbums`, the albums opened while the pass ran. The window is the
// application's LibraryWindowView, 960 × 600, offscreen, over PlayerModelFixture with the real
// folder backend as the "folder" source (pages of 100, no search delay, 50 results a kind).
#include "AudioCore/Import/LocalTrackLoader.h"
#include "FolderBackendKit/FolderBackend.h"
#include "FolderBackendKit/FolderIndexCache.h"
#include "FolderBenchTree.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryWindow/AlbumListView.h"
#include "LibraryWindow/LibrarySidebarModel.h"
#include "LibraryWindow/LibrarySidebarView.h"
#include "LibraryWindow/LibraryWindowView.h"
#include "Support/SystemClock.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TavlenTestSupport/RealLibraryObjects.h"
#include "TavlenTestSupport/SettleViews.h"
#include "TestSupport/RunTask.h"
#include "Widgets/LibraryListView.h"

#include <QLineEdit>
#include <QMainWindow>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

using namespace FolderBackendKit;
using LibraryBrowser::LibrarySection;
using TavlenTestSupport::PlayerModelFixture;

namespace {

// A 1 ms timer on the main thread that notes the longest time between two of its ticks.
class Heartbeat {
public:
    Heartbeat()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { beat(); });
    }
    void start()
    {
        last_ = std::chrono::steady_clock::now();
        longest_ = {};
        timer_.start();
    }
    // The longest gap since start() or the last call, in milliseconds; counts afresh from now.
    double takeLongestMs()
    {
        beat();
        return std::chrono::duration<double, std::milli>(std::exchange(longest_, {})).count();
    }

private:
    void beat()
    {
        const auto now = std::chrono::steady_clock::now();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }

    QTimer timer_;
    std::chrono::steady_clock::time_point last_;
    std::chrono::steady_clock::duration longest_{};
};

bool heartbeatWait(const std::function<bool()>& condition)
{
    return PlayerModelFixture::waitUntil(condition, std::chrono::minutes(2));
}

// The application's watcher of the folder, whose report of a change the benchmark can send too,
// as the watcher does when a file of the folder changes.
class HeartbeatWatcher {
public:
    FolderBackend::WatcherFactory factory() const
    {
        return [report = report_](const QString& path, FolderWatching::OnChange onChange) {
            *report = onChange;
            return FolderBackend::defaultWatcherFactory()(path, std::move(onChange));
        };
    }
    void reportChange() const
    {
        if (*report_)
            (*report_)(FolderChange::changed);
    }

private:
    std::shared_ptr<FolderWatching::OnChange> report_ = std::make_shared<FolderWatching::OnChange>();
};

PlayerModelFixture::LaunchSetup heartbeatLaunch(std::shared_ptr<FolderBackend> backend)
{
    PlayerModelFixture::LaunchSetup launch;
    launch.folderLibrary = std::move(backend);
    return launch;
}

// The window over the player model, with the folder backend as the "folder" source.
struct HeartbeatWindow {
    explicit HeartbeatWindow(std::shared_ptr<FolderBackend> backend)
        : f(QVariantMap(), heartbeatLaunch(std::move(backend)))
    {
        f.browserSettings = {100, std::chrono::milliseconds(0), 50};
    }
    ~HeartbeatWindow()
    {
        host.close();
        TavlenTestSupport::settleViews();
    }
    void open()
    {
        f.fallback->userSelected(QStringLiteral("folder"));
        library = std::make_unique<TavlenTestSupport::RealLibraryObjects>(f);
        view = new Tavlen::LibraryWindowView(*f.model, *library->fallback, library->environment());
        host.setCentralWidget(view);
        host.resize(960, 600);
        host.show();
    }
    LibraryBrowser::LibraryBrowserModel& model() const { return *view->model(); }
    void click(LibrarySection section)
    {
        auto* sidebar = view->findChild<Tavlen::LibrarySidebarView*>(QStringLiteral("library.sections"));
        const auto row = sidebar->rows().rowOf(Tavlen::LibrarySidebarRules::Item::ofSection(section));
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {},
                          sidebar->visualRect(sidebar->rows().index(*row, 0)).center());
        TavlenTestSupport::settleViews();
    }
    // Types the text into the search field, waits for its results, then clears the field.
    bool search(const QString& text)
    {
        auto* field = view->findChild<QLineEdit*>(QStringLiteral("library.search"));
        field->setFocus();
        QTest::keyClicks(field, text);
        const bool found = heartbeatWait([this] {
            return model().search().kind == LibraryBrowser::LibraryBrowserModel::SearchPhase::Kind::loaded;
        });
        TavlenTestSupport::settleViews();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        TavlenTestSupport::settleViews();
        return found;
    }
    // Opens the album at `row` of the loaded albums (wrapped around) and waits until its tracks
    // are listed.
    bool openAlbum(qsizetype row)
    {
        const QList<MusicBackendKit::LibraryAlbum>& albums = model().allAlbums()->items();
        if (albums.isEmpty())
            return false;
        const MusicBackendKit::LibraryAlbum album = albums.at(row % albums.size());
        model().select(album);
        const bool listed = heartbeatWait([&] {
            return model().tracks().kind == LibraryBrowser::LoadState<QList<MusicBackendKit::LibraryTrack>>::Kind::loaded
                && model().selectedAlbum() && model().selectedAlbum()->id == album.id;
        });
        TavlenTestSupport::settleViews();
        return listed;
    }
    // Scrolls the album list to its end a viewport at a time, every page loaded on the way.
    bool scrollAlbums()
    {
        auto* albums = view->findChild<Tavlen::AlbumListView*>(QStringLiteral("library.albums"));
        if (!albums)
            return false;
        const auto& list = model().allAlbums();
        QScrollBar* bar = albums->list().verticalScrollBar();
        bar->setValue(0);
        TavlenTestSupport::settleViews();
        for (;;) {
            bar->setValue(bar->value() + albums->list().viewport()->height());
            TavlenTestSupport::settleViews();
            if (bar->value() < bar->maximum())
                continue;
            if (!list->hasMore())
                return true;
            const qsizetype loaded = list->count();
            if (!heartbeatWait([&] { return list->count() > loaded || !list->isLoadingMore(); }))
                return false;
            if (list->count() == loaded && list->hasMore())
                list->loadMore(); // the end was in view before the last page arrived
        }
    }

    PlayerModelFixture f;
    std::unique_ptr<TavlenTestSupport::RealLibraryObjects> library;
    QMainWindow host;
    Tavlen::LibraryWindowView* view = nullptr;
};

void BM_FolderLibraryHeartbeat(benchmark::State& state)
{
    const int tracks = int(state.range(0));
    const QString root = benchFolder(tracks).root.path();
    for (auto _ : state) {
        QTemporaryDir cache;
        {
            const FolderIndexer indexer(&AudioCore::LocalTrackLoader::loadTrackWithNumbers, 4);
            FolderIndexCache::save(TestSupport::runTask(indexer.build(root, std::nullopt)), cache.path());
        }
        const HeartbeatWatcher watcher;
        std::shared_ptr<FolderBackend> backend =
            FolderBackend::make([root] { return std::optional<QString>(root); }, nullptr, cache.path(),
                                FolderIndexer(&AudioCore::LocalTrackLoader::loadTrackWithNumbers, 4),
                                watcher.factory(), std::chrono::seconds(2), Support::SystemClock::shared());
        {
            HeartbeatWindow window(backend);
            Heartbeat heartbeat;
            heartbeat.start();

            window.open();
            bool ok = heartbeatWait([&] {
                return window.view->model() && window.model().artists()->count() > 0
                    && backend->status().kind == FolderIndexStatus::Case::ready;
            });
            TavlenTestSupport::settleViews();
            const double open = heartbeat.takeLongestMs();

            window.click(LibrarySection::albums);
            ok = ok && heartbeatWait([&] { return window.model().allAlbums()->count() > 0; });
            window.click(LibrarySection::artists);
            window.click(LibrarySection::albums);
            const double switching = heartbeat.takeLongestMs();

            ok = ok && window.scrollAlbums();
            const double scrolling = heartbeat.takeLongestMs();

            ok = ok && window.search(QStringLiteral("song 7"));
            ok = ok && window.search(QStringLiteral("no such name"));
            const double searching = heartbeat.takeLongestMs();

            const auto passRuns = [&backend] { return backend->status().kind == FolderIndexStatus::Case::indexing; };
            watcher.reportChange();
            ok = ok && heartbeatWait(passRuns);
            int passAlbums = 0;
            for (qsizetype row = 0; ok && passRuns(); row += 97) {
                ok = window.openAlbum(row);
                ++passAlbums;
            }
            ok = ok && passAlbums > 0
                && heartbeatWait([&backend] { return backend->status().kind == FolderIndexStatus::Case::ready; });
            TavlenTestSupport::settleViews();
            const double pass = heartbeat.takeLongestMs();

            if (!ok)
                state.SkipWithError("a step did not finish");
            state.counters["openGapMs"] = open;
            state.counters["switchGapMs"] = switching;
            state.counters["scrollGapMs"] = scrolling;
            state.counters["searchGapMs"] = searching;
            state.counters["passGapMs"] = pass;
            state.counters["passAlbums"] = passAlbums;
            state.counters["maxGapMs"] = std::max({open, switching, scrolling, searching, pass});
            state.counters["albums"] = double(window.model().allAlbums()->count());
        }
        TestSupport::runTask(backend->disconnect({}));
        backend.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.SetLabel("open, switch, scroll the albums, search, open albums during a pass; target maxGapMs <= 100");
}
BENCHMARK(BM_FolderLibraryHeartbeat)
    ->ArgNames({"tracks"})
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
