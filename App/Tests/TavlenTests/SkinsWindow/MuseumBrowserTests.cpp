// The museum grid's model as the player model builds it: its paging constants, the stored switch
// and index changes, badges read from the skin library's own index, and the real museum services
// made from the wiring's folders.
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "Controllers/SkinBrowsers.h"

#include "Controllers/SkinLibraryModel.h"
#include "Shell/MuseumWiring.h"
#include "SkinBrowser/MuseumBrowserModel.h"
#include "SkinBrowserTestSupport/FakeMuseumPaging.h"
#include "SkinBrowserTestSupport/MuseumSkinBuilder.h"
#include "SkinLibraryTestSupport/IndexFixtures.h"
#include "SkinLibraryTestSupport/SkinArchives.h"

#include "SkinLibrary/SkinIndexStore.h"
#include "SkinMuseum/MuseumResultCache.h"

#include "Support/ManualClock.h"

#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>

#include <gtest/gtest.h>

using SkinBrowserTestSupport::museumMD5;
using SkinBrowserTestSupport::museumPage;
using SkinBrowserTestSupport::museumSkins;
using SkinMuseum::MuseumQuery;
using TavlenTestSupport::PlayerModelFixture;

namespace {

// The skin library's opened index, with `skins` in it.
std::shared_ptr<SkinLibrary::SkinIndexStore> museumBrowserIndex(PlayerModelFixture& f,
                                                                const QList<SkinLibraryTestSupport::FixtureSkin>& skins)
{
    // Opens the library's index store on demand. The result may be null, which callers assert
    // against.
    std::shared_ptr<SkinLibrary::SkinIndexStore> store = TestSupport::runTask(f.skinLibrary->openStoreIfNeeded());
    if (store) {
        // On the store's own thread: the museum's badges may have read it through perform().
        auto filling = store->perform([skins](SkinLibrary::SkinIndexStore& s) {
            SkinLibraryTestSupport::IndexFixtures::fill(s, skins);
            return 0;
        });
        TestSupport::runTask(std::move(filling));
    }
    return store;
}

// Museum skin `number` as it lies in the skins folder's "Museum" folder.
SkinLibraryTestSupport::FixtureSkin museumBrowserHeld(int number, const QString& name)
{
    SkinLibraryTestSupport::FixtureSkin held;
    held.name = name;
    // The path is relative to the skins folder, under its Museum folder.
    held.paths = QStringList{QStringLiteral("Museum/") + name + QStringLiteral(".wsz")};
    // museumMD5 links this fixture to the page entry with the same number.
    held.md5 = museumMD5(number);
    return held;
}

bool museumBrowserWait(const std::function<bool()>& condition)
{
    // Each poll first runs queued tasks, so work the model posted keeps moving while the test
    // waits.
    return PlayerModelFixture::waitUntil([&] {
        TestSupport::runPending();
        return condition();
    });
}

} // namespace

TEST(MuseumBrowser, TheModelTakesTheStoredSwitchAndItsConstantsAndHearsIndexChanges)
{
    TestSupport::TemporaryFolder skins;
    // The stored museumShowsNSFW switch is on, so the model's first query includes NSFW skins.
    PlayerModelFixture f(PlayerModelFixture::withSkinsFolder({{QStringLiteral("museumShowsNSFW"), true}}, skins.path()));
    SkinBrowser::MuseumBrowserModel& model = f.skinBrowsers->museumBrowser();

    EXPECT_TRUE(model.showsNSFW());
    // The first query browses from offset 0 with a page size of 60.
    EXPECT_EQ(model.query(), MuseumQuery::browse(0, 60, true));
    model.appeared();
    TestSupport::runPending();
    // appeared() asks for exactly one page; before that call nothing is requested.
    EXPECT_EQ(f.museumPaging->pageQueries(), QList<MuseumQuery>{MuseumQuery::browse(0, 60, true)});
    ASSERT_EQ(model.items().size(), 60);

    // The first page's badges read the index; an index change reads it again.
    const SkinMuseum::MuseumSkin first = model.items().first();
    SkinLibraryTestSupport::FixtureSkin held = museumBrowserHeld(1, QStringLiteral("First"));
    // Using the md5 of the page's first skin makes the index hold that very skin.
    held.md5 = first.md5;
    ASSERT_TRUE(museumBrowserIndex(f, {held}));
    // Filling the index alone does not refresh the badges; indexDidChange is what makes the model
    // read the index again.
    EXPECT_FALSE(model.isDownloaded(first));
    model.indexDidChange();
    ASSERT_TRUE(museumBrowserWait([&] { return model.isDownloaded(first); }));

    // Prefetch 12: the 12th skin from the end loads the next page, the 13th does not.
    model.loadMoreIfNeeded(model.items().at(47));
    TestSupport::runPending();
    EXPECT_EQ(f.museumPaging->pageCount(), 1);
    // Index 48 is 60 − 48 = 12 from the end, inside the prefetch window, so the page at offset 60
    // is asked for. Index 47, 13 from the end, was not.
    model.loadMoreIfNeeded(model.items().at(48));
    TestSupport::runPending();
    EXPECT_EQ(f.museumPaging->pageQueries().last(), MuseumQuery::browse(60, 60, true));

    // Search delay 0.4 s.
    model.setSearchText(QStringLiteral("ab"));
    // 399 ms of the 400 ms delay leaves the page count at 2.
    f.clock().advance(std::chrono::milliseconds(399));
    TestSupport::runPending();
    EXPECT_EQ(f.museumPaging->pageCount(), 2);
    // The last millisecond fires the search, which starts again at offset 0.
    f.clock().advance(std::chrono::milliseconds(1));
    TestSupport::runPending();
    EXPECT_EQ(f.museumPaging->pageQueries().last(), MuseumQuery::search(QStringLiteral("ab"), 0, 60, true));

    model.setShowsNSFW(false);
    // The switch is written back to the defaults; valueOr(true) makes a missing value fail the
    // check.
    EXPECT_EQ(f.defaults.boolValue(QStringLiteral("museumShowsNSFW")).valueOr(true), false);
}

TEST(MuseumBrowser, BadgesReadTheSkinIndexStoreAndAppliedSkinsAreLoaded)
{
    TestSupport::TemporaryFolder skins;
    // A real archive written where museumBrowserHeld places skin 3, so the downloaded map can
    // point at an existing file.
    const QString three = skins.write(QStringLiteral("Museum/Three.wsz"), SkinLibraryTestSupport::SkinArchives::ok(3));
    PlayerModelFixture f(PlayerModelFixture::withSkinsFolder({}, skins.path()));
    ASSERT_TRUE(museumBrowserIndex(f, {museumBrowserHeld(3, QStringLiteral("Three"))}));
    // The page holds skins 2 and 3, but only 3 is in the index, so only 3 counts as downloaded.
    f.museumPaging->setPage(MuseumQuery::browse(0, 60, false), museumPage(museumSkins({2, 3}), false));
    SkinBrowser::MuseumBrowserModel& model = f.skinBrowsers->museumBrowser();
    model.appeared();

    ASSERT_TRUE(museumBrowserWait([&] { return !model.downloaded().isEmpty(); }));
    // The downloaded map goes from md5 to the absolute local path.
    EXPECT_EQ(model.downloaded(), (QHash<QString, QString>{{museumMD5(3), three}}));
    // For a skin that is already downloaded, the main action applies it instead of downloading.
    EXPECT_EQ(model.primaryAction(SkinBrowserTestSupport::museumSkin(3)),
              SkinBrowser::MuseumPrimaryActionResult::applied);
    ASSERT_TRUE(museumBrowserWait([&] {
        // Applying it stores the local path as lastSkinPath.
        return f.defaults.stringValue(QStringLiteral("lastSkinPath")).valueOr(QString()) == three;
    })) << "the player model loads the local copy";
}

TEST(MuseumBrowser, TheStandardServicesUseTheWiringsFolders)
{
    TestSupport::TemporaryFolder caches;
    Support::ManualClock clock;
    const Tavlen::MuseumWiring wiring = Tavlen::MuseumWiring::standard(caches.path(), QStringLiteral("1.0"));
    const MuseumQuery query = MuseumQuery::browse(0, 60, false);
    const SkinMuseum::MuseumPage page = museumPage(museumSkins({1, 2}), true, 2);
    // A page is stored straight into the wiring's results folder. The client finding it below
    // shows that both use that folder.
    SkinMuseum::MuseumResultCache(wiring.resultsFolder, 86400.0, 500, 20971520).storeNow(page, query.cacheKey());

    const Tavlen::MuseumServices services = wiring.services(clock, clock);
    ASSERT_TRUE(services.client && services.downloader && services.screenshots);
    const std::optional<SkinMuseum::MuseumCachedPage> cached = TestSupport::runTask(services.client->cachedPage(query));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->page, page);
    // The page that was just stored reads back as fresh.
    EXPECT_FALSE(cached->isStale);
    EXPECT_FALSE(QDir(wiring.screenshotsFolder).exists()); // nothing fetched, nothing written
}

TEST(MuseumBrowser, TheStandardServicesAreTheRealMuseumsAndTheModelStaysIdleUntilShown)
{
    Support::ManualClock clock;
    const Tavlen::MuseumServices services = Tavlen::MuseumWiring::standardServices(clock, clock);
    // The standard services build all three parts from the clocks alone.
    EXPECT_TRUE(services.client && services.downloader && services.screenshots);

    PlayerModelFixture f;
    SkinBrowser::MuseumBrowserModel& model = f.skinBrowsers->museumBrowser();
    // The model asks for no page until it is shown.
    EXPECT_EQ(model.phase(), SkinBrowser::MuseumBrowserPhase::idle());
    EXPECT_EQ(model.query(), MuseumQuery::browse(0, 60, false));
    EXPECT_TRUE(f.museumPaging->pageQueries().isEmpty());
}
