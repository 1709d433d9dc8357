// The sub-models as the library browser model drives them: reported favourite changes and
// played events from the change stream.
#include "LibraryBrowser/DiscoverModel.h"
#include "LibraryBrowser/FavoritesModel.h"
#include "LibraryBrowserModelFixture.h"

using namespace LibraryBrowserModelTesting;
using LibraryBrowser::FavoriteKind;
using LibraryBrowser::LibrarySection;
using MusicBackendKit::BackendCapabilities;
using MusicBackendKit::LibraryChange;
using MusicBackendKit::MediaKind;
using MusicBackendKit::RecommendationItem;
using MusicBackendKit::RecommendationRow;

namespace {

using namespace std::chrono_literals;

// Adds nothing to the shared fixture; it only gives these tests their own suite name.
class LibraryBrowserSubModelTests : public LibraryBrowserModelFixture {};

} // namespace

TEST_F(LibraryBrowserSubModelTests, AReportedFavouriteChangeReachesTheBrowserListsAndTheFavourites)
{
    make();
    connectModel();
    // Showing playlists and then favourites loads both sections, and by then favoriteCount has
    // been called 5 times, the baseline the later count check adds to.
    model->setSection(LibrarySection::playlists);
    model->setSection(LibrarySection::favorites);
    TestSupport::runPending();
    const qsizetype countsBefore = fake->callCount(BrowserOp::favoriteCount);
    ASSERT_EQ(countsBefore, 5);

    // The change marks p1 as a favourite, and the playlists check below reads it from the first
    // item, so p1 must be the first playlist the backend returns.
    fake->pushLibraryChange(LibraryChange::favoriteChanged(browserID(MediaKind::playlist, "p1"), true));
    TestSupport::runPending();
    const auto favorites = model->favorites();
    EXPECT_EQ(favorites->confirmed().value(browserID(MediaKind::playlist, "p1")), true);
    EXPECT_EQ(model->playlists()->items().first().isFavorite, true);
    EXPECT_EQ(fake->callCount(BrowserOp::favoriteCount), countsBefore + 5) << "loaded counts are reloaded";
    EXPECT_EQ(fake->callCount(BrowserOp::favoritePlaylists), 0) << "a list never shown stays unloaded";

    // An unknown (nullopt) state for t1: the lookup below passes true as its default, so it only
    // passes if the model keeps the entry and stores it as false rather than dropping it.
    fake->pushLibraryChange(LibraryChange::favoriteChanged(browserID(MediaKind::track, "t1"), std::nullopt));
    TestSupport::runPending();
    EXPECT_EQ(favorites->confirmed().value(browserID(MediaKind::track, "t1"), true), false);
    EXPECT_EQ(fake->callCount(BrowserOp::favoriteTracks), 2) << "the shown tracks list reloads";
    // The tracks kind is still the selected one, so that list counts as shown and is the one the
    // change reloads.
    EXPECT_EQ(favorites->selectedKind(), FavoriteKind::tracks);
}

TEST_F(LibraryBrowserSubModelTests, ABurstOfPlayedEventsGivesOneDiscoverRefresh)
{
    make(browserAllCapabilities() | BackendCapabilities::recommendations);
    // The parts "p" and "r" make the key "p/r" that selectDiscoverRow, state() and the items map
    // all use.
    const RecommendationRow row("p", "r", "Row", std::nullopt, std::nullopt, true, RecommendationRow::Kind::shelf,
                                std::nullopt);
    fake->library.recommendationRows = {row};
    fake->library.recommendationItems["p/r"] = {
        RecommendationItem::other("uri", std::nullopt, "Item", std::nullopt, std::nullopt)};
    connectModel();
    model->selectDiscoverRow("p/r");
    TestSupport::runPending();
    // The items must be loaded before the burst; the refresh checked below only counts calls made
    // after this load.
    model->discover()->loadItemsIfNeeded(row);
    TestSupport::runPending();
    ASSERT_EQ(model->discover()->state("p/r").kind, LibraryBrowser::LoadState<LibraryBrowser::DiscoverModel::Items>::Kind::loaded);
    const qsizetype before = fake->callCount(BrowserOp::recommendationItems);

    // Played events come at 0, 400 and 800 ms, with pending work run after each, and the clock
    // ends the loop at 1200 ms.
    for (int i = 0; i < 3; ++i) {
        fake->pushLibraryChange(LibraryChange::played());
        TestSupport::runPending();
        clock.advance(400ms);
    }
    // At 2299 ms, 1499 ms after the last event, no reload has run yet; at 2300 ms, 1500 ms after
    // it, exactly one has, so the three events cost a single reload.
    clock.advance(1099ms);
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(BrowserOp::recommendationItems), before);
    clock.advance(1ms);
    TestSupport::runPending();
    EXPECT_EQ(fake->callCount(BrowserOp::recommendationItems), before + 1);
}
