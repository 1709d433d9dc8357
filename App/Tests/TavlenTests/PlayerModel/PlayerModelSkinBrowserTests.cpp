// The skin browsers: built on first access, the index notifications, the museum's actions and
// wiring, and moving downloaded museum skins to the trash.
#include "TavlenTestSupport/PlayerModelFixture.h"

#include "Shell/MuseumWiring.h"
#include "SkinKitTestSupport/SkinFactory.h"
#include "TestSupport/TemporaryFolder.h"

#include <QThreadPool>

#include <gtest/gtest.h>

using TavlenTestSupport::PlayerModelFixture;

// The launch hands the skin browser its actions (200, 40, 150 ms); index notifications before the
// museum exists leave one indexDidChange on the skin browser and never build the museum.
TEST(PlayerModelSkinBrowserTest, IndexPassesAndTrashingLeaveTheMuseumUnbuilt)
{
    PlayerModelFixture f;
    ASSERT_TRUE(f.skinBrowserActions);  // the launch sets the skin browser's trashed handler
    EXPECT_EQ(f.skinBrowserActions->pageSize, 200);
    EXPECT_EQ(f.skinBrowserActions->prefetchDistance, 40);
    EXPECT_EQ(f.skinBrowserActions->searchDelay, std::chrono::milliseconds(150));

    ASSERT_TRUE(f.skinLibrary->passFinished);
    f.skinLibrary->passFinished();
    ASSERT_TRUE(f.skinBrowser->onTrashed);
    f.skinBrowser->onTrashed();

    EXPECT_EQ(f.skinBrowser->calls, QStringList{QStringLiteral("indexDidChange")});
    EXPECT_FALSE(f.model->museumBrowserCreated());
    EXPECT_EQ(f.museumFactoryCalls, 0);

    // Asking twice builds the museum once; from then on each notification also reaches it, giving
    // 2 index changes.
    f.model->museumBrowser();
    f.model->museumBrowser();
    EXPECT_EQ(f.museumFactoryCalls, 1);
    EXPECT_TRUE(f.model->museumBrowserCreated());
    f.skinLibrary->passFinished();
    f.skinBrowser->onTrashed();
    EXPECT_EQ(f.museumBrowser->indexChanges, 2);
}

// Building the museum hands it actions with 60, 12 and 400 ms and the library's skins folder; its
// switch writes museumShowsNSFW, adding a skin reaches the library and the skin browser, and
// applying one loads it and stores it as the last skin.
TEST(PlayerModelSkinBrowserTest, TheMuseumActionsReachTheLibraryTheModelAndTheStoredSwitch)
{
    TestSupport::TemporaryFolder folder;
    const QString skin = SkinKitTestSupport::SkinFactory().writeWsz(folder.path(), QStringLiteral("m.wsz"));
    PlayerModelFixture f;
    f.skinLibrary->skinsFolder = folder.path();
    f.model->museumBrowser();
    ASSERT_TRUE(f.museumBrowserActions);
    const Tavlen::MuseumBrowserActions& actions = *f.museumBrowserActions;
    EXPECT_EQ(actions.pageSize, 60);
    EXPECT_EQ(actions.prefetchDistance, 12);
    EXPECT_EQ(actions.searchDelay, std::chrono::milliseconds(400));
    EXPECT_EQ(actions.folder(), folder.path());

    EXPECT_FALSE(actions.showsNSFW());
    actions.setShowsNSFW(true);
    EXPECT_TRUE(f.defaults.boolValue(QStringLiteral("museumShowsNSFW")).valueOr(false));
    EXPECT_TRUE(actions.showsNSFW());

    f.skinBrowser->calls.clear();
    TestSupport::runTask(actions.indexAdded(skin));
    EXPECT_EQ(f.skinLibrary->added, QStringList{skin});
    EXPECT_EQ(f.skinBrowser->calls, QStringList{QStringLiteral("indexDidChange")});

    actions.applySkin(skin);
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return f.model->skin().has_value(); }));
    // Waits for the pool's workers so the load's work has ended before lastSkinPath is read.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(f.defaults.stringValue(QStringLiteral("lastSkinPath")).valueOr(QString()), skin);
}

// Copies of both action sets outlive the model; afterwards they must change nothing: the stored
// switch stays true, showsNSFW reads false and the library gets no skin.
TEST(PlayerModelSkinBrowserTest, ActionsDoNothingOnceTheModelIsGone)
{
    PlayerModelFixture f;
    f.model->museumBrowser();
    const Tavlen::SkinBrowserActions skinActions = *f.skinBrowserActions;
    const Tavlen::MuseumBrowserActions museumActions = *f.museumBrowserActions;
    f.defaults.set(QStringLiteral("museumShowsNSFW"), true);
    f.model.reset();

    skinActions.applySkin(QStringLiteral("/nowhere/x.wsz"));
    museumActions.setShowsNSFW(false);
    EXPECT_FALSE(museumActions.showsNSFW());
    EXPECT_TRUE(f.defaults.boolValue(QStringLiteral("museumShowsNSFW")).valueOr(false));
    TestSupport::runTask(museumActions.indexAdded(QStringLiteral("/nowhere/x.wsz")));
    EXPECT_TRUE(f.skinLibrary->added.isEmpty());
}

// With the fixture's skins folder, even the file under the temporary folder is refused with its
// quoted name; after pointing the library at that folder, a file elsewhere and a path that climbs
// out through ".." are refused too.
TEST(PlayerModelSkinBrowserTest, OnlyFilesInsideTheSkinsFolderAreTrashed)
{
    TestSupport::TemporaryFolder skins;
    TestSupport::TemporaryFolder elsewhere;
    const QString inside = skins.write(QStringLiteral("sub/x.wsz"), "zip");
    const QString outside = elsewhere.write(QStringLiteral("y.wsz"), "zip");
    PlayerModelFixture f;

    f.model->trashDownloadedMuseumSkin(inside);
    EXPECT_EQ(f.skinBrowser->trashError, QStringLiteral("\u201Cx.wsz\u201D is not in the skins folder."));

    f.skinLibrary->skinsFolder = skins.path();
    f.skinBrowser->trashError.reset();
    f.model->trashDownloadedMuseumSkin(outside);
    // skins/sub/../../y.wsz climbs above the skins folder, so starting with the folder's path is
    // not enough to be accepted.
    f.model->trashDownloadedMuseumSkin(skins.path() + QStringLiteral("/sub/../../") + QFileInfo(outside).fileName());
    EXPECT_EQ(f.skinBrowser->trashError, QStringLiteral("\u201Cy.wsz\u201D is not in the skins folder."));

    // An accepted file reaches the skin browser as a path relative to the skins folder, and
    // trashing does not build the museum.
    f.model->trashDownloadedMuseumSkin(inside);
    TestSupport::runPending();
    EXPECT_EQ(f.skinBrowser->calls, QStringList{QStringLiteral("moveToTrash sub/x.wsz")});
    EXPECT_FALSE(f.model->museumBrowserCreated());
}

// A skins folder reached through a link: a downloaded skin already gone from it still lies inside
// it, so its trashing goes on to the skin browser (which reports the missing file).
TEST(PlayerModelSkinBrowserTest, AFileGoneFromALinkedSkinsFolderIsStillInIt)
{
    TestSupport::TemporaryFolder real;
    TestSupport::TemporaryFolder links;
    // The real folder holds Museum, and Skins is a link to it; gone.wsz is never created.
    ASSERT_TRUE(QDir().mkpath(real.filePath(QStringLiteral("Museum"))));
    ASSERT_TRUE(QFile::link(real.path(), links.filePath(QStringLiteral("Skins"))));
    PlayerModelFixture f;
    f.skinLibrary->skinsFolder = links.filePath(QStringLiteral("Skins"));

    f.model->trashDownloadedMuseumSkin(links.filePath(QStringLiteral("Skins/Museum/gone.wsz")));
    TestSupport::runPending();

    EXPECT_EQ(f.skinBrowser->trashError, std::nullopt);
    EXPECT_EQ(f.skinBrowser->calls, QStringList{QStringLiteral("moveToTrash Museum/gone.wsz")});
}

// With no version, the user agent starts "Tavlen/0 (+"; with "1.2" it starts "Tavlen/1.2 (+". Both
// folders lie under the given cache folder, results live 86400 s (one day), 20971520 bytes is 20
// MiB, 209715200 is 200 MiB and 16777216 is 16 MiB.
TEST(MuseumWiringTest, TheStandardWiringNamesTheFoldersLimitsAndUserAgent)
{
    const Tavlen::MuseumWiring wiring = Tavlen::MuseumWiring::standard(QStringLiteral("/home/u/.cache"), std::nullopt);

    EXPECT_EQ(wiring.resultsFolder, QStringLiteral("/home/u/.cache/co.quorbel.tavlen/Museum/Results"));
    EXPECT_EQ(wiring.screenshotsFolder, QStringLiteral("/home/u/.cache/co.quorbel.tavlen/Museum/Screenshots"));
    EXPECT_EQ(wiring.resultsTimeToLive, std::chrono::seconds(86400));
    EXPECT_EQ(wiring.resultsMaxEntries, 500);
    EXPECT_EQ(wiring.resultsMaxBytes, 20971520);
    EXPECT_EQ(wiring.screenshotsMaxDiskBytes, 209715200);
    EXPECT_EQ(wiring.screenshotsMaxMemoryEntries, 300);
    EXPECT_EQ(wiring.screenshotsMaxConcurrentFetches, 4);
    EXPECT_EQ(wiring.downloadMaxBytes, 16777216);
    EXPECT_TRUE(wiring.userAgent.startsWith(QStringLiteral("Tavlen/0 (+"))) << wiring.userAgent.toStdString();
    EXPECT_TRUE(Tavlen::MuseumWiring::standard(QStringLiteral("/c"), QStringLiteral("1.2"))
                    .userAgent.startsWith(QStringLiteral("Tavlen/1.2 (+")));
}
