// The skin browsers: built over the skin library (the museum on first access), the index
// notifications, the museum's reach into the library, the model and the stored switch, and moving
// downloaded museum skins to the trash.
#include "TavlenTestSupport/PlayerModelFixture.h"

#include "Controllers/SkinBrowsers.h"
#include "Controllers/SkinLibraryModel.h"
#include "Shell/MuseumWiring.h"
#include "SkinBrowser/MuseumBrowserModel.h"
#include "SkinBrowser/SkinBrowserModel.h"
#include "SkinBrowser/SkinIndexStoreReader.h"
#include "SkinBrowserTestSupport/MuseumSkinBuilder.h"
#include "SkinKitTestSupport/SkinFactory.h"
#include "SkinLibrary/SkinIndexStore.h"
#include "SkinLibraryTestSupport/SkinArchives.h"
#include "TestSupport/TemporaryFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

#include <gtest/gtest.h>

using SkinMuseum::MuseumQuery;
using TavlenTestSupport::PlayerModelFixture;

namespace {

// Museum skin `number` carrying the MD5 of `archive`, the only skin on every page.
SkinMuseum::MuseumSkin skinBrowsersMuseumSkin(PlayerModelFixture& f, int number, const QByteArray& archive)
{
    // The builder's skin gets the archive's MD5 as lowercase hex, the value the index is searched
    // by (skinsWithMD5s) to tell whether the museum skin is already downloaded. The paging stub
    // ignores the query, so every page request answers with just this skin.
    SkinMuseum::MuseumSkin skin = SkinBrowserTestSupport::museumSkin(number);
    skin.md5 = QString::fromLatin1(QCryptographicHash::hash(archive, QCryptographicHash::Md5).toHex());
    f.museumPaging->pages = [skin](const MuseumQuery&) { return SkinBrowserTestSupport::museumPage({skin}, false); };
    return skin;
}

bool skinBrowsersWait(const std::function<bool()>& condition)
{
    // Each poll first runs pending tasks, so continuations queued by asynchronous work have landed
    // before the condition is checked.
    return PlayerModelFixture::waitUntil([&] {
        TestSupport::runPending();
        return condition();
    });
}

QString skinBrowsersLastSkin(const PlayerModelFixture& f)
{
    // An unset lastSkinPath reads as an empty string, which callers use as "nothing loaded".
    return f.defaults.stringValue(QStringLiteral("lastSkinPath")).valueOr(QString());
}

} // namespace

TEST(SkinBrowsersTest, PassesAndTrashingReachTheGridsAndTheMuseumIsBuiltOnFirstAccess)
{
    TestSupport::TemporaryFolder skins;
    const QByteArray archive = SkinLibraryTestSupport::SkinArchives::ok(3);
    // The archive goes under Museum/ and its MD5 matches museum skin three, so a scan indexes it
    // and the museum counts three as downloaded.
    const QString file = skins.write(QStringLiteral("Museum/Three.wsz"), archive);
    PlayerModelFixture f(PlayerModelFixture::withSkinsFolder({}, skins.path()));
    // The library grid reads the library's own index here, as the museum grid does.
    const std::shared_ptr<SkinLibrary::SkinIndexStore> store = TestSupport::runTask(f.skinLibrary->openStoreIfNeeded());
    ASSERT_TRUE(store);
    // The index provider reads the same store the scan writes, so the library grid sees what the
    // pass adds.
    f.skinIndexProvider->reader = std::make_shared<SkinBrowser::SkinIndexStoreReader>(store);
    const SkinMuseum::MuseumSkin three = skinBrowsersMuseumSkin(f, 3, archive);
    SkinBrowser::SkinBrowserModel& browser = f.skinBrowsers->skinBrowser();
    // The library grid asks for pages of 200 skins.
    EXPECT_EQ(browser.query().limit, 200);

    // A finished pass tells the library grid, which counts the new skin.
    f.skinLibrary->scan(false);
    ASSERT_TRUE(skinBrowsersWait([&] { return browser.canNavigate(); }));
    // Using the library grid and running a scan leave the museum unbuilt; its factory has not run.
    EXPECT_FALSE(f.skinBrowsers->museumBrowserCreated());
    EXPECT_EQ(f.museumFactoryCalls, 0);

    SkinBrowser::MuseumBrowserModel& museum = f.skinBrowsers->museumBrowser();
    // A second access returns the same object and the factory has still run only once.
    EXPECT_EQ(&f.skinBrowsers->museumBrowser(), &museum);
    EXPECT_EQ(f.museumFactoryCalls, 1);
    EXPECT_TRUE(f.skinBrowsers->museumBrowserCreated());
    // Appearing loads the museum's pages and checks each skin's MD5 against the index, which marks
    // three as downloaded.
    museum.appeared();
    ASSERT_TRUE(skinBrowsersWait([&] { return museum.isDownloaded(three); }));

    // Trashing through the library grid tells the museum, which drops the badge ...
    f.skinBrowsers->trashDownloadedMuseumSkin(file);
    ASSERT_TRUE(skinBrowsersWait([&] { return !museum.isDownloaded(three); }));
    EXPECT_EQ(f.skinsTrashed, QStringList{file});
    // ... and the next pass, which finds the file still there, tells it too.
    f.skinLibrary->scan(false);
    ASSERT_TRUE(skinBrowsersWait([&] { return museum.isDownloaded(three); }));
}

TEST(SkinBrowsersTest, TheMuseumReachesTheLibraryTheModelAndTheStoredSwitch)
{
    TestSupport::TemporaryFolder skins;
    // The stored switch starts true, so the museum reads it as showing NSFW skins.
    PlayerModelFixture f(PlayerModelFixture::withSkinsFolder({{QStringLiteral("museumShowsNSFW"), true}}, skins.path()));
    const QByteArray archive = SkinLibraryTestSupport::SkinArchives::ok(5);
    const SkinMuseum::MuseumSkin five = skinBrowsersMuseumSkin(f, 5, archive);
    // The fake downloader serves this archive for skin five's MD5.
    f.museumDownloader->files.insert(five.md5, archive);
    SkinBrowser::MuseumBrowserModel& museum = f.skinBrowsers->museumBrowser();

    // The stored switch, read and written; pages of 60.
    EXPECT_TRUE(museum.showsNSFW());
    // The first query browses the first page of 60, carrying the stored switch.
    EXPECT_EQ(museum.query(), MuseumQuery::browse(0, 60, true));
    museum.setShowsNSFW(false);
    // Changing the switch writes it back to the stored defaults.
    EXPECT_FALSE(f.defaults.boolValue(QStringLiteral("museumShowsNSFW")).valueOr(true));

    // A download goes into the skins folder, the library indexes it, the library grid hears of it
    // and the model loads it.
    museum.appeared();
    ASSERT_TRUE(skinBrowsersWait([&] { return museum.items().size() == 1; }));
    // Clearing the reader's calls makes the count at the end cover only what follows the download.
    f.skinReader->clearCalls();
    EXPECT_EQ(museum.primaryAction(five), SkinBrowser::MuseumPrimaryActionResult::started);
    ASSERT_TRUE(skinBrowsersWait([&] { return !skinBrowsersLastSkin(f).isEmpty(); }));
    ASSERT_EQ(f.museumDownloader->calls().size(), 1);
    // The downloader is given the skins folder itself; the loaded path shows the file lands under
    // its Museum subfolder.
    EXPECT_EQ(f.museumDownloader->calls().first().folder, skins.path());
    EXPECT_TRUE(skinBrowsersLastSkin(f).startsWith(skins.path() + QStringLiteral("/Museum/")))
        << skinBrowsersLastSkin(f).toStdString();
    ASSERT_TRUE(f.model->skin().has_value());
    const std::shared_ptr<SkinLibrary::SkinIndexStore> store = TestSupport::runTask(f.skinLibrary->openStoreIfNeeded());
    ASSERT_TRUE(store);
    // The MD5 lookup finding five shows the library indexed the downloaded file.
    EXPECT_TRUE(TestSupport::runTask(store->perform([md5 = five.md5](SkinLibrary::SkinIndexStore& s) {
                    return s.skinsWithMD5s(QStringList{md5});
                })).contains(five.md5));
    // A counts read after the download shows the library grid was told the index changed.
    EXPECT_GE(f.skinReader->callCount(SkinBrowserTestSupport::FakeSkinIndexReading::Requirement::counts), 1);
}

TEST(SkinBrowsersTest, ActionsDoNothingOnceTheModelAndTheGridsHolderAreGone)
{
    TestSupport::TemporaryFolder skins;
    // A real archive named x.wsz exists, so applying record x could load it if the actions still
    // ran.
    SkinKitTestSupport::SkinFactory().writeWsz(skins.path(), QStringLiteral("x.wsz"));
    PlayerModelFixture f(PlayerModelFixture::withSkinsFolder({}, skins.path()));
    const SkinLibrary::SkinRecord record = SkinBrowserTestSupport::FakeSkinIndexReading::record(1, QStringLiteral("x"));
    f.skinReader->setRecords({record});
    // The library grid can outlive the player model (a trash in flight holds it).
    const std::shared_ptr<SkinBrowser::SkinBrowserModel> browser = f.skinBrowsers->skinBrowser().shared_from_this();
    // A museum download is under way when the model goes.
    const QByteArray archive = SkinLibraryTestSupport::SkinArchives::ok(6);
    const SkinMuseum::MuseumSkin six = skinBrowsersMuseumSkin(f, 6, archive);
    f.museumDownloader->files.insert(six.md5, archive);
    // The closed gate holds the download mid-flight until the model and holder are gone.
    f.museumDownloader->gate.close();
    SkinBrowser::MuseumBrowserModel& museum = f.skinBrowsers->museumBrowser();
    museum.appeared();
    ASSERT_TRUE(skinBrowsersWait([&] { return museum.items().size() == 1; }));
    museum.primaryAction(six);
    ASSERT_TRUE(skinBrowsersWait([&] { return f.museumDownloader->running() == 1; }));

    // Model and holder are destroyed first; then the surviving grid is told to apply the record
    // and the download is let through.
    f.model.reset();
    f.skinBrowsers.reset();
    browser->apply(record);
    f.museumDownloader->gate.open();
    // Pending tasks run, pool threads finish, then tasks they posted run, so any load or indexing
    // would have happened before the checks.
    TestSupport::runPending();
    QThreadPool::globalInstance()->waitForDone();
    TestSupport::runPending();

    EXPECT_EQ(skinBrowsersLastSkin(f), QString()) << "nothing is loaded";
    const std::shared_ptr<SkinLibrary::SkinIndexStore> store = TestSupport::runTask(f.skinLibrary->openStoreIfNeeded());
    ASSERT_TRUE(store);
    EXPECT_TRUE(TestSupport::runTask(store->perform([md5 = six.md5](SkinLibrary::SkinIndexStore& s) {
                    return s.skinsWithMD5s(QStringList{md5});
                })).isEmpty())
        << "nothing is indexed";
}

TEST(SkinBrowsersTest, OnlyFilesInsideTheSkinsFolderAreTrashed)
{
    TestSupport::TemporaryFolder skins;
    TestSupport::TemporaryFolder elsewhere;
    const QString inside = skins.write(QStringLiteral("sub/x.wsz"), "zip");
    const QString outside = elsewhere.write(QStringLiteral("y.wsz"), "zip");
    // Without a skins folder set, even a file under skins is refused; the message names only the
    // file name.
    PlayerModelFixture f;
    SkinBrowser::SkinBrowserModel& browser = f.skinBrowsers->skinBrowser();

    f.skinBrowsers->trashDownloadedMuseumSkin(inside);
    EXPECT_EQ(browser.trashError(), QStringLiteral("\u201Cx.wsz\u201D is not in the skins folder."));

    f.skinLibrary->setFolder(skins.path());
    browser.setTrashError(std::nullopt);
    f.skinBrowsers->trashDownloadedMuseumSkin(outside);
    // A plain outside path and one that climbs out of the folder through .. are both refused, and
    // the message names y.wsz.
    f.skinBrowsers->trashDownloadedMuseumSkin(skins.path() + QStringLiteral("/sub/../../") + QFileInfo(outside).fileName());
    EXPECT_EQ(browser.trashError(), QStringLiteral("\u201Cy.wsz\u201D is not in the skins folder."));

    browser.setTrashError(std::nullopt);
    // With the error cleared and the folder set, the inside file reaches the fixture's trash and
    // no error is set.
    f.skinBrowsers->trashDownloadedMuseumSkin(inside);
    ASSERT_TRUE(skinBrowsersWait([&] { return !f.skinsTrashed.isEmpty(); }));
    EXPECT_EQ(f.skinsTrashed, QStringList{inside});
    EXPECT_EQ(browser.trashError(), std::nullopt);
    // Trashing through the holder never builds the museum.
    EXPECT_FALSE(f.skinBrowsers->museumBrowserCreated());
}

// A skins folder reached through a link: a downloaded skin already gone from it still lies inside
// it, so its trashing goes on to the skin browser (which reports the missing file).
TEST(SkinBrowsersTest, AFileGoneFromALinkedSkinsFolderIsStillInIt)
{
    TestSupport::TemporaryFolder real;
    TestSupport::TemporaryFolder links;
    ASSERT_TRUE(QDir().mkpath(real.filePath(QStringLiteral("Museum"))));
    // The skins folder is given as a link to another folder, and the file named below never
    // exists.
    ASSERT_TRUE(QFile::link(real.path(), links.filePath(QStringLiteral("Skins"))));
    PlayerModelFixture f(PlayerModelFixture::withSkinsFolder({}, links.filePath(QStringLiteral("Skins"))));

    f.skinBrowsers->trashDownloadedMuseumSkin(links.filePath(QStringLiteral("Skins/Museum/gone.wsz")));
    ASSERT_TRUE(skinBrowsersWait([&] { return !f.skinsTrashed.isEmpty(); }));

    // The path lies inside the linked folder as given, so the holder sets no error and the path
    // reaches the trash unchanged.
    EXPECT_EQ(f.skinBrowsers->skinBrowser().trashError(), std::nullopt);
    EXPECT_EQ(f.skinsTrashed, QStringList{links.filePath(QStringLiteral("Skins/Museum/gone.wsz"))});
}

TEST(MuseumWiringTest, TheStandardWiringNamesTheFoldersLimitsAndUserAgent)
{
    // The folders are built under the given cache folder; with no version given, the user agent
    // carries version 0.
    const Tavlen::MuseumWiring wiring = Tavlen::MuseumWiring::standard(QStringLiteral("/home/u/.cache"), std::nullopt);

    EXPECT_EQ(wiring.resultsFolder, QStringLiteral("/home/u/.cache/co.quorbel.tavlen/Museum/Results"));
    EXPECT_EQ(wiring.screenshotsFolder, QStringLiteral("/home/u/.cache/co.quorbel.tavlen/Museum/Screenshots"));
    // Results live one day (86400 s) with at most 500 entries and 20 MiB; screenshots take at most
    // 200 MiB on disk, 300 in memory and 4 fetches at once; downloads are capped at 16 MiB.
    EXPECT_EQ(wiring.resultsTimeToLive, std::chrono::seconds(86400));
    EXPECT_EQ(wiring.resultsMaxEntries, 500);
    EXPECT_EQ(wiring.resultsMaxBytes, 20971520);
    EXPECT_EQ(wiring.screenshotsMaxDiskBytes, 209715200);
    EXPECT_EQ(wiring.screenshotsMaxMemoryEntries, 300);
    EXPECT_EQ(wiring.screenshotsMaxConcurrentFetches, 4);
    EXPECT_EQ(wiring.downloadMaxBytes, 16777216);
    EXPECT_TRUE(wiring.userAgent.startsWith(QStringLiteral("Tavlen/0 (+"))) << wiring.userAgent.toStdString();
    // A given version replaces the 0 in the user agent.
    EXPECT_TRUE(Tavlen::MuseumWiring::standard(QStringLiteral("/c"), QStringLiteral("1.2"))
                    .userAgent.startsWith(QStringLiteral("Tavlen/1.2 (+")));
}
