// The library grid's model as the player model builds it, over the skin library's own index as in
// the application: its steps load skins through the player model, it follows the skin the player
// loaded, draws thumbnails of the skins folder's files and trashes them out of the index.
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "Controllers/SkinBrowsers.h"

#include "Controllers/SkinLibraryModel.h"
#include "SkinBrowser/SkinBrowserModel.h"
#include "SkinLibrary/SkinIndexStore.h"
#include "SkinLibraryTestSupport/EventPump.h"
#include "SkinLibraryTestSupport/IndexFixtures.h"
#include "SkinLibraryTestSupport/SkinArchives.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

using SkinLibraryTestSupport::pumpUntil;
using TavlenTestSupport::PlayerModelFixture;

TEST(SkinBrowserModelTest, DrivesTheLibraryGridModelOverTheSharedIndex)
{
    TestSupport::TemporaryFolder temporary;
    const QString folder = temporary.filePath(QStringLiteral("Skins"));
    const QString alpha = temporary.write(QStringLiteral("Skins/alpha.wsz"), SkinLibraryTestSupport::SkinArchives::ok(1));
    PlayerModelFixture::LaunchSetup launch;
    // With this launch flag the grid's records come from the library's own index store, so the
    // records filled below are the ones it pages through and loads.
    launch.skinGridOverTheLibrary = true;
    PlayerModelFixture f(PlayerModelFixture::withSkinsFolder({}, folder), launch);
    const std::shared_ptr<SkinLibrary::SkinIndexStore> store = TestSupport::runTask(f.skinLibrary->openStoreIfNeeded());
    ASSERT_TRUE(store);
    // Fill returns the hashes in the order given, so hashes.at(1) is Beta's; the checks below
    // expect Alpha as skin ID 1 and Beta as ID 2, with primary paths relative to the skins folder.
    const QStringList hashes = SkinLibraryTestSupport::IndexFixtures::fill(
        *store, {{QStringLiteral("Alpha"), SkinLibrary::SkinStatus::ok, {}, {}, {QStringLiteral("alpha.wsz")}, {}},
                 {QStringLiteral("Beta"), SkinLibrary::SkinStatus::ok, {}, {}, {QStringLiteral("beta.wsz")}, {}}});
    // With a prepared image set, the fixture's thumbnail source has something to hand back, so the
    // thumbnail call below can report success.
    f.skinThumbnails->image = QImage(275, 116, QImage::Format_ARGB32_Premultiplied);
    SkinBrowser::SkinBrowserModel& browser = f.skinBrowsers->skinBrowser();
    int trashed = 0;
    QObject::connect(&browser, &SkinBrowser::SkinBrowserModel::trashed, [&trashed] { ++trashed; });

    // The grid has no items before an index change is reported, so it cannot navigate yet.
    EXPECT_FALSE(browser.canNavigate());
    browser.indexDidChange();
    ASSERT_TRUE(pumpUntil([&] { return browser.canNavigate(); }));

    // With no current skin, next() reaches the first item, Alpha; the player model stores the
    // absolute path it loaded, which must equal the file written above.
    browser.next();
    ASSERT_TRUE(pumpUntil([&] {
        return f.defaults.stringValue(QStringLiteral("lastSkinPath")).valueOr(QString()) == alpha;
    })) << "the player model loads the first skin";
    ASSERT_TRUE(pumpUntil([&] { return browser.currentSkinID() == 1; })) << "and the grid follows the load";

    // The grid matches the absolute path against the folder and the relative primary path;
    // beta.wsz does not exist on disk yet, so this match needs no file.
    browser.skinDidLoad(folder + QStringLiteral("/beta.wsz"));
    ASSERT_TRUE(pumpUntil([&] { return browser.currentSkinID() == 2; }));

    temporary.write(QStringLiteral("Skins/beta.wsz"), "zip");
    SkinLibrary::SkinRecord beta;
    beta.hash = hashes.at(1);
    beta.status = SkinLibrary::SkinStatus::ok;
    beta.primaryPath = QStringLiteral("beta.wsz");
    // The request's path shows the thumbnail call joins the record's relative primaryPath onto the
    // skins folder.
    EXPECT_TRUE(TestSupport::runTask(browser.thumbnail(beta)));
    ASSERT_FALSE(f.skinThumbnails->requests().isEmpty());
    EXPECT_EQ(f.skinThumbnails->requests().last().path, folder + QStringLiteral("/beta.wsz"));

    // Trashing by relative path records the absolute path with the fixture, emits trashed once and
    // removes the record, so a later lookup of beta.wsz in the index finds nothing.
    EXPECT_TRUE(TestSupport::runTask(browser.moveToTrash(QStringLiteral("beta.wsz"), std::nullopt)));
    EXPECT_EQ(f.skinsTrashed, QStringList{folder + QStringLiteral("/beta.wsz")});
    EXPECT_EQ(trashed, 1);
    auto looking = store->perform([](SkinLibrary::SkinIndexStore& s) { return s.skinAtPath(QStringLiteral("beta.wsz")); });
    EXPECT_EQ(TestSupport::runTask(std::move(looking)), std::nullopt);

    // The error text is stored as given and read back unchanged.
    browser.setTrashError(QStringLiteral("\u201Cx.wsz\u201D is not in the skins folder."));
    EXPECT_EQ(browser.trashError(), QStringLiteral("\u201Cx.wsz\u201D is not in the skins folder."));
}
