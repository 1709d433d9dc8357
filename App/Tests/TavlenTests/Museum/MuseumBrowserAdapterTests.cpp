// The museum grid's adapter and production factory: the model built with the player model's
// actions and constants, index changes forwarded, the index read through the real store, and the
// real museum objects made from the wiring's folders.
#include "Adapters/MuseumBrowserAdapter.h"

#include "TavlenTestSupport/PlayerModelFixture.h"

#include "SkinBrowserTestSupport/FakeMuseumDownloader.h"
#include "SkinBrowserTestSupport/FakeMuseumPaging.h"
#include "SkinBrowserTestSupport/FakeScreenshots.h"
#include "SkinBrowserTestSupport/MuseumSkinBuilder.h"
#include "SkinLibraryTestSupport/IndexFixtures.h"

#include "SkinLibrary/SkinIndexStore.h"
#include "SkinMuseum/MuseumResultCache.h"

#include "Support/ManualClock.h"

#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>

#include <gtest/gtest.h>

using SkinBrowserTestSupport::museumMD5;
using SkinBrowserTestSupport::museumPage;
using SkinBrowserTestSupport::museumSkins;
using SkinMuseum::MuseumQuery;
using Tavlen::MuseumBrowserActions;
using Tavlen::MuseumBrowserAdapter;

namespace {

// Actions over a skins folder and a store (none: no index), counting the look-ups.
struct MuseumAdapterActions {
    // Defaults to "/skins"; the badge test swaps in a real temporary folder so that relative paths
    // stored in the index resolve to files under it.
    std::optional<QString> folder = QStringLiteral("/skins");
    // Null unless a test sets it, so by default the lookup action hands the adapter a null store,
    // which means no index.
    std::shared_ptr<SkinLibrary::SkinIndexStore> store;
    // Goes up by one each time the lookup action is called, before its task is returned, so tests
    // can count how often the adapter asked for the index store.
    int lookups = 0;
    // Each value the model passes to setShowsNSFW, in call order.
    QList<bool> storedSwitch;
    // Each path handed to applySkin, in call order.
    QStringList applied;

    // Every lambda captures this object by pointer, so the struct must outlive any adapter or
    // model holding the returned actions; the tests destroy their adapters before it goes out of
    // scope.
    MuseumBrowserActions make()
    {
        MuseumBrowserActions actions;
        actions.folder = [this] { return folder; };
        // The store is read when lookup is called, not when make() ran, so a store assigned after
        // make() is still the one returned.
        actions.lookup = [this]() -> QCoro::Task<std::shared_ptr<SkinLibrary::SkinIndexStore>> {
            lookups += 1;
            return answer(store);
        };
        actions.indexAdded = [](const QString&) -> QCoro::Task<void> { return nothing(); };
        actions.applySkin = [this](const QString& path) { applied.append(path); };
        // Always true, which is why the model's first query is browse(0, 60, true).
        actions.showsNSFW = [] { return true; };
        actions.setShowsNSFW = [this](bool on) { storedSwitch.append(on); };
        return actions;
    }

    // Takes the store by value, so the coroutine frame holds its own shared pointer for the life
    // of the task.
    static QCoro::Task<std::shared_ptr<SkinLibrary::SkinIndexStore>> answer(std::shared_ptr<SkinLibrary::SkinIndexStore> store)
    {
        co_return store;
    }
    // A void task with nothing to do, given to indexAdded.
    static QCoro::Task<void> nothing() { co_return; }
};

// Services is filled by position, so the paging fake lands in the first member, the one the
// standard-services test reads as client; each call makes a fresh downloader fake and screenshots
// fake.
MuseumBrowserAdapter::Services museumAdapterFakeServices(std::shared_ptr<SkinBrowserTestSupport::FakeMuseumPaging> paging)
{
    return MuseumBrowserAdapter::Services{std::move(paging),
                                          std::make_shared<SkinBrowserTestSupport::FakeMuseumDownloader>(),
                                          std::make_shared<SkinBrowserTestSupport::FakeScreenshots>()};
}

// Dropping the last reference is not enough on its own: objects released through deferred deletion
// and tasks still pending are flushed here. This makes them finish while the test's clock, actions
// and folders still exist.
void museumAdapterDrop(std::shared_ptr<MuseumBrowserAdapter>& adapter)
{
    adapter.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TestSupport::runPending();
}

} // namespace

TEST(MuseumBrowserAdapter, TheModelTakesTheActionsAndTheirConstantsAndHearsIndexChanges)
{
    Support::ManualClock clock;
    MuseumAdapterActions actions;
    auto paging = std::make_shared<SkinBrowserTestSupport::FakeMuseumPaging>();
    // Timing runs only on the manual clock, so the search delay below passes only through
    // clock.advance.
    auto adapter = std::make_shared<MuseumBrowserAdapter>(actions.make(), museumAdapterFakeServices(paging), clock);
    SkinBrowser::MuseumBrowserModel& model = *adapter->model();

    EXPECT_TRUE(model.showsNSFW());
    // The first query starts at offset 0 with a page size of 60 and takes showsNSFW = true from
    // the actions.
    EXPECT_EQ(model.query(), MuseumQuery::browse(0, 60, true));
    // appeared() starts the first page load; runPending lets the paging fake answer and the badge
    // lookup run.
    model.appeared();
    TestSupport::runPending();
    EXPECT_EQ(paging->pageQueries(), QList<MuseumQuery>{MuseumQuery::browse(0, 60, true)});
    EXPECT_EQ(actions.lookups, 1); // the first page's badges

    // An index change makes the adapter look the store up again, taking the count from 1 to 2.
    adapter->indexDidChange();
    TestSupport::runPending();
    EXPECT_EQ(actions.lookups, 2);

    // Prefetch 12: the 12th skin from the end loads the next page, the 13th does not.
    model.loadMoreIfNeeded(model.items().at(47));
    // The page holds 60 items. Index 47 has 60 − 47 = 13 items from it to the end, which is
    // outside the prefetch window, so only one page has been asked for.
    TestSupport::runPending();
    EXPECT_EQ(paging->pageCount(), 1);
    // Index 48 has 60 − 48 = 12 items left, inside the window, so the next page is asked for at
    // offset 60 with size 60.
    model.loadMoreIfNeeded(model.items().at(48));
    TestSupport::runPending();
    EXPECT_EQ(paging->pageQueries().last(), MuseumQuery::browse(60, 60, true));

    // Search delay 0.4 s.
    model.setSearchText(QStringLiteral("ab"));
    // 399 ms is one millisecond short of the 400 ms delay, so no search goes out and the count
    // stays at the two browse pages.
    clock.advance(std::chrono::milliseconds(399));
    TestSupport::runPending();
    EXPECT_EQ(paging->pageCount(), 2);
    // The last millisecond reaches 400 ms; the search for "ab" then starts again from offset 0.
    clock.advance(std::chrono::milliseconds(1));
    TestSupport::runPending();
    EXPECT_EQ(paging->pageQueries().last(), MuseumQuery::search(QStringLiteral("ab"), 0, 60, true));

    model.setShowsNSFW(false);
    // The switch change reaches the stored action once, with false.
    EXPECT_EQ(actions.storedSwitch, QList<bool>{false});
    museumAdapterDrop(adapter);
}

TEST(MuseumBrowserAdapter, BadgesReadTheSkinIndexStore)
{
    TestSupport::TemporaryFolder folder;
    Support::ManualClock clock;
    MuseumAdapterActions actions;
    actions.folder = folder.path();
    // The index store lives inside the temporary folder, so the folder removes it when the test
    // ends.
    actions.store = std::make_shared<SkinLibrary::SkinIndexStore>(folder.path() + QStringLiteral("/index.sqlite"));
    SkinLibraryTestSupport::FixtureSkin held;
    held.name = QStringLiteral("Three");
    held.paths = QStringList{QStringLiteral("Museum/Three.wsz")};
    // museumMD5(3) matches the checksum of museum skin 3, so that museum entry counts as already
    // held.
    held.md5 = museumMD5(3);
    SkinLibraryTestSupport::IndexFixtures::fill(*actions.store, {held});

    auto paging = std::make_shared<SkinBrowserTestSupport::FakeMuseumPaging>();
    // The first browse page lists skins 2 and 3, and only skin 3 has an index entry.
    paging->setPage(MuseumQuery::browse(0, 60, true), museumPage(museumSkins({2, 3}), false));
    auto adapter = std::make_shared<MuseumBrowserAdapter>(actions.make(), museumAdapterFakeServices(paging), clock);
    adapter->model()->appeared();

    // Polls, running pending tasks each round, until the badge lookup fills downloaded; ASSERT
    // stops the test if the wait reports failure.
    ASSERT_TRUE(TavlenTestSupport::PlayerModelFixture::waitUntil([&] {
        TestSupport::runPending();
        return !adapter->model()->downloaded().isEmpty();
    }));
    // Skin 2 is missing because it has no index entry. Skin 3 maps to the actions' folder joined
    // with the stored relative path "Museum/Three.wsz".
    EXPECT_EQ(adapter->model()->downloaded(),
              (QHash<QString, QString>{{museumMD5(3), folder.path() + QStringLiteral("/Museum/Three.wsz")}}));
    // Skin 3 is already on disk, so its primary action applies it rather than downloading it, and
    // the full path reaches applySkin.
    EXPECT_EQ(adapter->model()->primaryAction(SkinBrowserTestSupport::museumSkin(3)),
              SkinBrowser::MuseumPrimaryActionResult::applied);
    EXPECT_EQ(actions.applied, QStringList{folder.path() + QStringLiteral("/Museum/Three.wsz")});
    museumAdapterDrop(adapter);
}

TEST(MuseumBrowserAdapter, TheStandardServicesUseTheWiringsFolders)
{
    TestSupport::TemporaryFolder caches;
    Support::ManualClock clock;
    const Tavlen::MuseumWiring wiring = Tavlen::MuseumWiring::standard(caches.path(), QStringLiteral("1.0"));
    const MuseumQuery query = MuseumQuery::browse(0, 60, false);
    const SkinMuseum::MuseumPage page = museumPage(museumSkins({1, 2}), true, 2);
    // Writes the page under the query's cache key straight into the wiring's results folder. The
    // client can therefore return it only if it reads that same folder.
    SkinMuseum::MuseumResultCache(wiring.resultsFolder, 86400.0, 500, 20971520).storeNow(page, query.cacheKey());

    // The same manual clock is passed for both clock parameters.
    const MuseumBrowserAdapter::Services services = MuseumBrowserAdapter::standardServices(wiring, clock, clock);
    ASSERT_TRUE(services.client && services.downloader && services.screenshots);
    // runTask drives cachedPage to completion before its result is checked.
    const std::optional<SkinMuseum::MuseumCachedPage> cached = TestSupport::runTask(services.client->cachedPage(query));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->page, page);
    EXPECT_FALSE(cached->isStale);
    EXPECT_FALSE(QDir(wiring.screenshotsFolder).exists()); // nothing fetched, nothing written
}

TEST(MuseumBrowserAdapter, TheStandardFactoryMakesAnIdleModelOverTheRealMuseum)
{
    Support::ManualClock clock;
    MuseumAdapterActions actions;
    // The factory is given the manual clock twice, as standardServices is.
    const auto factory = MuseumBrowserAdapter::standardFactory(clock, clock);
    std::shared_ptr<Tavlen::MuseumBrowserPort> port = factory(actions.make());
    // Checks at runtime that the factory's port really is a MuseumBrowserAdapter; ASSERT stops the
    // test if it is not.
    auto adapter = std::dynamic_pointer_cast<MuseumBrowserAdapter>(port);
    ASSERT_TRUE(adapter);
    EXPECT_EQ(adapter->model()->phase(), SkinBrowser::MuseumBrowserPhase::idle());
    EXPECT_EQ(adapter->model()->query(), MuseumQuery::browse(0, 60, true));
    // No lookup happens before appeared(), so merely building the model leaves the index store
    // untouched.
    EXPECT_EQ(actions.lookups, 0);
    // The port is released first, so the adapter pointer is the last reference when
    // museumAdapterDrop resets it.
    port.reset();
    museumAdapterDrop(adapter);
}
