// Switching sections in the library window's sidebar, offscreen, the view in a 960 × 600 window
// over the player model with the real library sources and a connected "musicAssistant" fake that
// answers at once. Timed: from the click on the sidebar row until the event loop is idle and the
// window has painted once (QWidget::grab). Target ≤ 50 ms each.
//   - SectionSwitchToLoadedAlbums: to Albums whose list already holds 10,000 albums.
//   - SectionSwitchToUnloadedArtists: to Artists whose first page of 100 is not loaded yet (its
//     arrival and paint included).
//   - SectionSwitchBack: back to Albums, shown before, from Artists.
//   - SectionSwitchToPlaylists: to Playlists whose list already holds 1,000 playlists in five
//     groups (own, built-in and three providers).
#include "LibraryWindow/LibrarySidebarModel.h"
#include "LibraryWindow/LibrarySidebarView.h"
#include "LibraryWindow/LibraryWindowView.h"
#include "LibraryBrowser/FavoritesModel.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "TavlenTestSupport/RealLibraryObjects.h"
#include "TestSupport/RunTask.h"

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using LibraryBrowser::LibrarySection;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;

// Three rounds of running the pending tasks and then the Qt events let work that one queue posts
// to the other run before the caller goes on, so a clicked section's page arrival, layout and
// repaint requests are all handled within the span being measured.
void sectionSwitchIdle()
{
    for (int round = 0; round < 3; ++round) {
        TestSupport::runPending();
        QCoreApplication::processEvents();
    }
}

// The library window in its host over the fixture, and the sidebar that the timed clicks go to.
struct SectionSwitchWindow {
    // Only the fixture is built here, with no stored values and the given capabilities; the window
    // waits for open(), so a subclass can fill the fake's library first.
    explicit SectionSwitchWindow(BackendCapabilities capabilities) : f(QVariantMap(), capabilities) {}
    // Closing the host and draining while every member is still alive lets the close and any
    // deferred deletes run against a live model; the members then go in reverse order: host with
    // its view, the library objects, and the fixture last.
    ~SectionSwitchWindow()
    {
        host.close();
        sectionSwitchIdle();
    }
    // Shows the window over what the fake holds by now.
    void open()
    {
        // The library objects are built from the fixture at this point, so they see whatever the
        // constructor has put into the fake by now.
        library = std::make_unique<TavlenTestSupport::RealLibraryObjects>(f);
        view = new Tavlen::LibraryWindowView(*f.model, *library->fallback, library->environment());
        // The host takes ownership of the view, which is why view and sidebar are plain pointers.
        host.setCentralWidget(view);
        host.resize(960, 600);
        host.show();
        sectionSwitchIdle();
        // The sidebar is looked up by its object name once the window is shown and idle, and every
        // later click goes to it.
        sidebar = view->findChild<Tavlen::LibrarySidebarView*>(QStringLiteral("library.sections"));
    }
    void click(const Tavlen::LibrarySidebarRules::Item& item)
    {
        // The item is mapped to its current row and the click lands on the centre of that row's
        // rectangle in the viewport, so it takes the same path as a user's click, not a direct
        // call on the model.
        const auto row = sidebar->rows().rowOf(item);
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {},
                          sidebar->visualRect(sidebar->rows().index(*row, 0)).center());
        // Draining and then grabbing the whole host puts the model change, any data that arrives
        // and one full paint inside the timed click.
        sectionSwitchIdle();
        benchmark::DoNotOptimize(host.grab());
    }
    void click(LibrarySection section) { click(Tavlen::LibrarySidebarRules::Item::ofSection(section)); }
    void leaveTo(LibrarySection section)
    {
        // This sets the section on the model directly and paints once; sectionSwitchTimed calls it
        // untimed, so each timed click starts from a settled, painted, different section.
        view->model()->setSection(section);
        sectionSwitchIdle();
        benchmark::DoNotOptimize(host.grab());
    }

    // Declared first so it outlives the library objects and the window, which both refer to its
    // model.
    TavlenTestSupport::PlayerModelFixture f;
    std::unique_ptr<TavlenTestSupport::RealLibraryObjects> library;
    QMainWindow host;
    Tavlen::LibraryWindowView* view = nullptr;
    Tavlen::LibrarySidebarView* sidebar = nullptr;
};

// Times clicks on the item, each from the section shown before it.
void sectionSwitchTimed(benchmark::State& state, SectionSwitchWindow& bench, LibrarySection from,
                        const Tavlen::LibrarySidebarRules::Item& item)
{
    // Only the click falls inside the timing; leaving to the starting section is paused, so every
    // iteration measures one switch.
    for (auto _ : state) {
        state.PauseTiming();
        bench.leaveTo(from);
        state.ResumeTiming();
        bench.click(item);
    }
}

// The fake holds 10,000 albums, 1,000 playlists and 500 artists; albums and playlists are loaded
// in full before timing, artists are left unloaded, and Albums is the section shown when the
// constructor returns.
struct SectionSwitchBench : SectionSwitchWindow {
    SectionSwitchBench()
        : SectionSwitchWindow(BackendCapabilities::remoteOutputs | BackendCapabilities::playlists
                              | BackendCapabilities::radio)
    {
        // The year cycles over 2000 to 2019 through i % 20; album 25, for example, gets 2005.
        for (int i = 0; i < 10000; ++i) {
            f.musicAssistant->library.albums.append(
                MusicBackendKit::LibraryAlbum(MediaID(MediaKind::album, QString::number(i)),
                                              QStringLiteral("Album %1").arg(i), std::nullopt,
                                              QStringLiteral("Artist"), 2000 + i % 20, 10, std::nullopt));
        }
        // Playlists: five groups of 200, the providers' interleaved.
        const MusicBackendKit::PlaylistSource sources[] = {
            MusicBackendKit::PlaylistSource::user(), MusicBackendKit::PlaylistSource::builtIn(),
            MusicBackendKit::PlaylistSource::provider(QStringLiteral("Spotify")),
            MusicBackendKit::PlaylistSource::provider(QStringLiteral("Tidal")),
            MusicBackendKit::PlaylistSource::provider(QStringLiteral("Deezer"))};
        // sources[i % 5] cycles user, built-in, Spotify, Tidal, Deezer, so each group gets 200
        // playlists and consecutive playlists never share a provider.
        for (int i = 0; i < 1000; ++i) {
            f.musicAssistant->library.playlists.append(MusicBackendKit::LibraryPlaylist(
                MediaID(MediaKind::playlist, QString::number(i)), QStringLiteral("Playlist %1").arg(i), i % 50,
                std::nullopt, i % 3 != 0, i % 7 == 0, std::nullopt, sources[i % 5],
                MusicBackendKit::PlaylistEditing::addRemove, std::nullopt, QString::number(i)));
        }
        // The artists are never preloaded; SectionSwitchToUnloadedArtists expects their first page
        // to hold 100 of these 500.
        for (int i = 0; i < 500; ++i) {
            f.musicAssistant->library.artists.append(MusicBackendKit::LibraryArtist(
                MediaID(MediaKind::artist, QString::number(i)), QStringLiteral("Artist %1").arg(i), std::nullopt,
                std::nullopt));
        }
        open();
        auto& model = *view->model();
        model.setSection(LibrarySection::albums);
        sectionSwitchIdle();
        // Pages are requested one at a time and each is drained before the count is checked again,
        // until the list holds all 10,000 albums.
        while (model.allAlbums()->count() < 10000) {
            model.allAlbums()->loadMore();
            sectionSwitchIdle();
        }
        model.setSection(LibrarySection::playlists);
        sectionSwitchIdle();
        while (model.playlists()->count() < 1000) {
            model.playlists()->loadMore();
            sectionSwitchIdle();
        }
        model.setSection(LibrarySection::albums);
        sectionSwitchIdle();
    }
};

// Starts from Radio, a section this bench never fills, so the timed part is only the switch to the
// already loaded album list.
void SectionSwitchToLoadedAlbums(benchmark::State& state)
{
    SectionSwitchBench bench;
    sectionSwitchTimed(state, bench, LibrarySection::radio,
                       Tavlen::LibrarySidebarRules::Item::ofSection(LibrarySection::albums));
}

void SectionSwitchToUnloadedArtists(benchmark::State& state)
{
    SectionSwitchBench bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.leaveTo(LibrarySection::radio);
        // Resetting the artists list while paused makes each timed click load the first page again
        // rather than showing a page left over from the previous iteration.
        bench.view->model()->artists()->reset();
        state.ResumeTiming();
        bench.click(LibrarySection::artists);
        // A count other than 100 means the page did not arrive within the timed click, so the run
        // is reported as an error rather than as a fast time.
        if (bench.view->model()->artists()->count() != 100)
            state.SkipWithError("the first page of artists did not arrive");
    }
}

void SectionSwitchBack(benchmark::State& state)
{
    SectionSwitchBench bench;
    // Each iteration first leaves to Artists, untimed, so Albums is always the section that was
    // shown before; the first of these leaves also starts loading the artists outside the timing.
    sectionSwitchTimed(state, bench, LibrarySection::artists,
                       Tavlen::LibrarySidebarRules::Item::ofSection(LibrarySection::albums));
}

void SectionSwitchToPlaylists(benchmark::State& state)
{
    SectionSwitchBench bench;
    for (auto _ : state) {
        state.PauseTiming();
        bench.leaveTo(LibrarySection::radio);
        state.ResumeTiming();
        bench.click(LibrarySection::playlists);
        // The count check confirms that the switch showed the preloaded 1,000 playlists and did
        // not start from an empty list.
        if (bench.view->model()->playlists()->count() != 1000)
            state.SkipWithError("the playlists are not all loaded");
    }
}

} // namespace

// Each switch is run a fixed 20 times, since every iteration includes a full paint and an untimed
// leave.
BENCHMARK(SectionSwitchToLoadedAlbums)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(SectionSwitchToUnloadedArtists)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(SectionSwitchBack)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(SectionSwitchToPlaylists)->Unit(benchmark::kMillisecond)->Iterations(20);

// Favourites, radio and discover ------------------------------------------------------------------
// The same window over a fake with favourites, radio and recommendations, everything loaded
// before the timing starts. Target ≤ 50 ms each.
//   - SectionSwitchToFavorites: to Favorites, the kinds and 10,000 favourite tracks loaded.
//   - SectionSwitchToRadio: to Radio with 1,000 stations loaded.
//   - SectionSwitchToDiscoverRow: to a recommendation row whose 200 items are loaded.

namespace {

// Adds favourites and recommendations to the capabilities, and fills and loads favourite tracks,
// stations and one recommendation row before any timing.
struct SectionSwitchLibraryBench : SectionSwitchWindow {
    static constexpr int favoriteTracks = 10000;
    static constexpr int stations = 1000;
    static constexpr int rowItems = 200;

    SectionSwitchLibraryBench()
        : SectionSwitchWindow(BackendCapabilities::remoteOutputs | BackendCapabilities::playlists
                              | BackendCapabilities::radio | BackendCapabilities::favorites
                              | BackendCapabilities::recommendations)
    {
        auto& fake = f.musicAssistant->library;
        for (int i = 0; i < favoriteTracks; ++i) {
            MusicBackendKit::LibraryTrack track;
            track.id = MediaID(MediaKind::track, QString::number(i));
            track.title = QStringLiteral("Track %1").arg(i);
            track.artistName = QStringLiteral("Artist");
            track.duration = 200;
            // Every favourite track is flagged as a favourite, matching the list it is put into.
            track.isFavorite = true;
            fake.favoriteTracks.append(track);
        }
        for (int i = 0; i < stations; ++i) {
            fake.radios.append(MusicBackendKit::LibraryRadio(MediaID(MediaKind::radio, QString::number(i)),
                                                             QStringLiteral("Station %1").arg(i), std::nullopt,
                                                             std::nullopt));
        }
        const MusicBackendKit::RecommendationRow row(QStringLiteral("bench"), QStringLiteral("mix"),
                                                     QStringLiteral("Mix"), QStringLiteral("Made for you"),
                                                     std::nullopt, true,
                                                     MusicBackendKit::RecommendationRow::Kind::shelf, std::nullopt);
        // The fake holds just this one row; its id is the key for both its items and the sidebar
        // item that is clicked.
        fake.recommendationRows = {row};
        QList<MusicBackendKit::RecommendationItem> items;
        for (int i = 0; i < rowItems; ++i) {
            MusicBackendKit::LibraryAlbum album(MediaID(MediaKind::album, QString::number(i)),
                                                QStringLiteral("Album %1").arg(i), std::nullopt,
                                                QStringLiteral("Artist"), 2000, 10, std::nullopt);
            items.append(MusicBackendKit::RecommendationItem::album(album));
        }
        fake.recommendationItems.insert(row.id(), items);
        // Kept so SectionSwitchToDiscoverRow can build the sidebar item for this row.
        rowKey = row.id();

        open();
        auto& model = *view->model();
        model.setSection(LibrarySection::favorites);
        sectionSwitchIdle();
        // The tracks list is taken once, so the count check and loadMore always go to the same
        // list until it holds all 10,000 tracks.
        const auto& tracks = model.favorites()->tracks();
        while (tracks->count() < favoriteTracks) {
            tracks->loadMore();
            sectionSwitchIdle();
        }
        model.setSection(LibrarySection::radio);
        sectionSwitchIdle();
        while (model.radios()->count() < stations) {
            model.radios()->loadMore();
            sectionSwitchIdle();
        }
        // Selecting the row last loads its 200 items before timing and leaves the discover row as
        // the section shown.
        model.selectDiscoverRow(rowKey);
        sectionSwitchIdle();
    }

    QString rowKey;
};

void SectionSwitchToFavorites(benchmark::State& state)
{
    SectionSwitchLibraryBench bench;
    sectionSwitchTimed(state, bench, LibrarySection::radio, Tavlen::LibrarySidebarRules::Item::ofSection(LibrarySection::favorites));
}

void SectionSwitchToRadio(benchmark::State& state)
{
    SectionSwitchLibraryBench bench;
    // Both ends of this switch are preloaded: Favorites is where it starts and Radio, with its
    // 1,000 stations, is where the click goes.
    sectionSwitchTimed(state, bench, LibrarySection::favorites, Tavlen::LibrarySidebarRules::Item::ofSection(LibrarySection::radio));
}

void SectionSwitchToDiscoverRow(benchmark::State& state)
{
    SectionSwitchLibraryBench bench;
    // The sidebar item is the discover row's, built from the saved key, not a section item.
    sectionSwitchTimed(state, bench, LibrarySection::radio, Tavlen::LibrarySidebarRules::Item::ofDiscoverRow(bench.rowKey));
}

} // namespace

// Twenty fixed iterations, as for the sections above.
BENCHMARK(SectionSwitchToFavorites)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(SectionSwitchToRadio)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(SectionSwitchToDiscoverRow)->Unit(benchmark::kMillisecond)->Iterations(20);
