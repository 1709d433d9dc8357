// The skin browser port over the real library grid model, a filled index, the thumbnail adapter
// over a cache with a fake render, and recording apply and trash actions.
#include "Adapters/SkinBrowserAdapter.h"

#include "SkinsWindow/SkinThumbnailAdapter.h"
#include "SkinLibrary/SkinIndexStore.h"
#include "SkinLibrary/Thumbnails/SkinThumbnailCache.h"
#include "SkinLibraryTestSupport/EventPump.h"
#include "SkinLibraryTestSupport/FakeRender.h"
#include "SkinLibraryTestSupport/IndexFixtures.h"
#include "Support/ManualClock.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

using SkinLibraryTestSupport::pumpUntil;

namespace {

// Wraps a store that is already open in a coroutine that completes with it at once. This gives
// SkinBrowserActions::index the Task type it expects without running a real open.
QCoro::Task<std::shared_ptr<SkinLibrary::SkinIndexStore>>
skinBrowserAdapterStore(std::shared_ptr<SkinLibrary::SkinIndexStore> store)
{
    co_return store;
}

} // namespace

TEST(SkinBrowserAdapterTest, DrivesTheLibraryGridModelOverTheSharedIndex)
{
    TestSupport::TemporaryFolder temporary;
    const QString folder = temporary.filePath(QStringLiteral("Skins"));
    auto store = std::make_shared<SkinLibrary::SkinIndexStore>(temporary.filePath(QStringLiteral("index.sqlite")), 20);
    // fill returns the hashes in the order the skins are given, so hashes.at(1) is Beta's.
    const QStringList hashes = SkinLibraryTestSupport::IndexFixtures::fill(
        *store, {{QStringLiteral("Alpha"), SkinLibrary::SkinStatus::ok, {}, {}, {QStringLiteral("alpha.wsz")}, {}},
                 {QStringLiteral("Beta"), SkinLibrary::SkinStatus::ok, {}, {}, {QStringLiteral("beta.wsz")}, {}}});
    SkinLibraryTestSupport::FakeRender render;
    // The cache renders through FakeRender, which records each path it is asked to render; the
    // check at the thumbnail step reads those paths.
    auto thumbnails = std::make_shared<Tavlen::SkinThumbnailAdapter>(std::make_shared<SkinLibrary::SkinThumbnailCache>(
        temporary.filePath(QStringLiteral("SkinThumbnails")), SkinLibrary::SkinThumbnailCache::thumbnailVersion, 1, 16,
        1024 * 1024, 1024 * 1024, false, render.function()));
    Support::ManualClock clock;
    QStringList applied;
    QStringList removed;
    Tavlen::SkinBrowserActions actions;
    actions.index = [store] { return skinBrowserAdapterStore(store); };
    actions.folder = [folder] { return std::optional<QString>(folder); };
    actions.applySkin = [&applied](const QString& path) { applied << path; };
    // The same manual clock is passed for both clock parameters. The last argument is the removal
    // callback, which records each path the adapter asks to remove.
    auto adapter = Tavlen::SkinBrowserAdapter::make(std::move(actions), thumbnails, clock, clock,
                                                    [&removed](const QString& path) { removed << path; });
    int trashed = 0;
    adapter->setOnTrashed([&trashed] { ++trashed; });

    // Before indexDidChange the adapter has read no index and cannot navigate. pumpUntil processes
    // events until the condition holds, and the ASSERT stops the test if it never does.
    EXPECT_FALSE(adapter->canNavigate());
    adapter->indexDidChange();
    ASSERT_TRUE(pumpUntil([&] { return adapter->canNavigate(); }));

    // next applies the first skin. The applied path is the folder joined with Alpha's relative
    // primary path, "alpha.wsz".
    adapter->next();
    ASSERT_TRUE(pumpUntil([&] { return applied.size() == 1; }));
    EXPECT_EQ(applied.first(), folder + QStringLiteral("/alpha.wsz"));

    // Reporting Beta's full path as loaded moves the model's current skin to ID 2, the second
    // record filled.
    adapter->skinDidLoad(folder + QStringLiteral("/beta.wsz"));
    ASSERT_TRUE(pumpUntil([&] { return adapter->model()->currentSkinID() == 2; }));

    // The skin file must exist on disk before the thumbnail can render. The recorded path shows
    // that the relative primaryPath was resolved against the folder.
    QDir().mkpath(folder);
    temporary.write(QStringLiteral("Skins/beta.wsz"), "zip");
    SkinLibrary::SkinRecord beta;
    beta.hash = hashes.at(1);
    beta.status = SkinLibrary::SkinStatus::ok;
    beta.primaryPath = QStringLiteral("beta.wsz");
    EXPECT_TRUE(TestSupport::runTask(adapter->model()->thumbnail(beta)));
    EXPECT_EQ(render.paths(), QStringList{folder + QStringLiteral("/beta.wsz")});

    // Trashing by relative path passes the absolute path to the removal callback and fires
    // onTrashed once. The record also leaves the index, so skinAtPath then finds nothing.
    EXPECT_TRUE(TestSupport::runTask(adapter->moveToTrash(QStringLiteral("beta.wsz"), std::nullopt)));
    EXPECT_EQ(removed, QStringList{folder + QStringLiteral("/beta.wsz")});
    EXPECT_EQ(trashed, 1);
    auto looking = store->perform([](SkinLibrary::SkinIndexStore& s) { return s.skinAtPath(QStringLiteral("beta.wsz")); });
    EXPECT_EQ(TestSupport::runTask(std::move(looking)), std::nullopt);

    // The error text set on the adapter reaches the grid model unchanged.
    adapter->setTrashError(QStringLiteral("\u201Cx.wsz\u201D is not in the skins folder."));
    EXPECT_EQ(adapter->model()->trashError(), QStringLiteral("\u201Cx.wsz\u201D is not in the skins folder."));
}
