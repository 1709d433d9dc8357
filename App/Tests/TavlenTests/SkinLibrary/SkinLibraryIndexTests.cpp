// The skin library controller's one shared index: opening it once for every caller, damaged index
// files set aside at the open, passes over a newer index, the reset and its recovery of one.
#include "SkinLibraryModelFixture.h"

#include "SkinLibrary/SkinLibraryError.h"
#include "SkinLibraryTestSupport/IndexFixtures.h"
#include "SkinLibraryTestSupport/RawConnection.h"
#include "TestSupport/LogCapture.h"

#include <functional>

using namespace std::chrono_literals;
using SkinLibrary::SkinLibraryError;
using SkinLibraryTestSupport::IndexFixtures;

namespace {

// The expected text for an index of a newer version. The model's error message and the logged pass
// failure are both compared with it.
QString skinLibraryNewerText()
{
    return QStringLiteral("The skin index is from a newer version (3, this build reads 2). Reset it to rebuild.");
}

// What a user's disk leaves in the index's place; each is set aside by the first open.
struct SkinLibraryDamagedIndexCase {
    // Used as the SCOPED_TRACE label, so a failure names the kind of damage.
    const char* id;
    // Puts the damage at the given index path before the model is made.
    std::function<void(const QString&)> write;
};

const std::vector<SkinLibraryDamagedIndexCase>& skinLibraryDamagedIndexCases()
{
    // A function-local static, built once on first use and shared by every iteration of the
    // damaged-index test.
    static const std::vector<SkinLibraryDamagedIndexCase> cases{
        {"truncated",
         [](const QString& path) {
             {
                 // A real store is filled with twenty skins whose readmes are each repeated fifty
                 // times, which makes the file large. The inner block destroys the store after the
                 // checkpoint, and only then is the file cut to half its size.
                 SkinLibrary::SkinIndexStore store(path);
                 QList<SkinLibraryTestSupport::FixtureSkin> skins;
                 for (int i = 0; i < 20; ++i)
                     skins.append({QStringLiteral("Skin %1").arg(i), SkinLibrary::SkinStatus::ok, {},
                                   QStringLiteral("readme %1 ").arg(i).repeated(50),
                                   {QStringLiteral("skin-%1.wsz").arg(i)}, {}});
                 IndexFixtures::fill(store, skins);
                 store.checkpoint();
             }
             QFile file(path);
             if (file.open(QIODevice::ReadWrite))
                 file.resize(file.size() / 2);
         }},
        {"text bytes", &IndexFixtures::writeTextFile},
        {"schema page overwritten", &IndexFixtures::writeCorruptIndex},
        {"a folder",
         [](const QString& path) {
             // A directory stands where the index file belongs. The file written inside lets the
             // set-aside check confirm the directory was moved whole.
             QDir().mkpath(path);
             QFile inside(path + QStringLiteral("/inside"));
             if (inside.open(QIODevice::WriteOnly))
                 inside.write("a folder");
         }},
    };
    return cases;
}

} // namespace

TEST_F(SkinLibraryModelFixture, CallersDuringOneOpenShareItAndItsStore)
{
    storeFolder(folderA.root());
    Tavlen::SkinLibraryModel& library = make();
    // hold keeps the first open pending, so the second call arrives while it is still running. One
    // opener call proves the second call joined the first.
    opener.hold();

    auto one = library.openStoreIfNeeded();
    auto two = library.openStoreIfNeeded();
    EXPECT_EQ(opener.calls(), 1);
    opener.release();
    const auto first = TestSupport::runTask(std::move(one));
    const auto second = TestSupport::runTask(std::move(two));

    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // A folder change after the open reuses the same store; the opener is still called only once.
    library.setFolder(folderB.root());
    EXPECT_EQ(TestSupport::runTask(library.openStoreIfNeeded()), first);
    EXPECT_EQ(opener.calls(), 1);
    ASSERT_TRUE(waitForPasses(1));
}

TEST_F(SkinLibraryModelFixture, AFailedOpenReachesEveryCallerAndIsNotKept)
{
    storeFolder(folderA.root());
    Tavlen::SkinLibraryModel& library = make();
    opener.hold();
    // The failure is armed before the calls and cleared before release. Only the held open carries
    // it, so the later open at the end succeeds.
    opener.fail(std::make_exception_ptr(SkinLibraryError::sqlite(5, QStringLiteral("database is locked"))));

    auto one = library.openStoreIfNeeded();
    auto two = library.openStoreIfNeeded();
    opener.fail(nullptr);
    opener.release();

    // Each waiter must get the same SkinLibraryError with SQLite code 5. A second opener call
    // afterwards shows the failure was not cached as the store.
    for (auto* waiting : {&one, &two}) {
        try {
            TestSupport::runTask(std::move(*waiting));
            ADD_FAILURE() << "the open did not fail";
        } catch (const SkinLibraryError& error) {
            EXPECT_EQ(error.code(), 5);
        }
    }
    EXPECT_EQ(opener.calls(), 1);
    EXPECT_NE(TestSupport::runTask(library.openStoreIfNeeded()), nullptr);
    EXPECT_EQ(opener.calls(), 2);
}

TEST_F(SkinLibraryModelFixture, WithoutAFolderNoIndexIsOpened)
{
    Tavlen::SkinLibraryModel& library = make();

    // With no folder stored, the call returns a null store without calling the opener, and no
    // database file is created.
    EXPECT_EQ(TestSupport::runTask(library.openStoreIfNeeded()), nullptr);
    EXPECT_EQ(opener.calls(), 0);
    EXPECT_FALSE(QFile::exists(databasePath));
}

TEST_F(SkinLibraryModelFixture, APassOverANewerIndexReportsItAndLeavesTheFile)
{
    // The directory must exist before writeNewerFile writes at the index path. The bytes are
    // captured so the test can prove the pass leaves the file untouched.
    QDir().mkpath(QFileInfo(databasePath).absolutePath());
    IndexFixtures::writeNewerFile(databasePath);
    const QByteArray bytes = databaseBytes();
    storeFolder(folderA.root());
    Tavlen::SkinLibraryModel& library = make();
    TestSupport::LogCapture log;

    library.scan(false);
    ASSERT_TRUE(waitForPasses(1));

    // The refusal appears both as the model's error message and as a log line under the category
    // prefix. Indexing stops and no summary is produced.
    EXPECT_EQ(library.errorMessage(), skinLibraryNewerText());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("co.quorbel.tavlen.SkinLibrary: index pass failed: ")
                                     + skinLibraryNewerText()));
    EXPECT_FALSE(library.isIndexing());
    EXPECT_EQ(library.summary(), std::nullopt);
    EXPECT_EQ(databaseBytes(), bytes);
}

TEST_F(SkinLibraryModelFixture, AConfirmedResetRebuildsANewerIndexNoStoreCanOpen)
{
    QDir().mkpath(QFileInfo(databasePath).absolutePath());
    folderA.file(QStringLiteral("a.wsz"));
    storeFolder(folderA.root());
    IndexFixtures::writeNewerFile(databasePath);
    const QByteArray bytes = databaseBytes();

    // A plain pass refuses the file and leaves it as it is.
    Tavlen::SkinLibraryModel& passing = make();
    passing.scan(false);
    ASSERT_TRUE(waitForPasses(1));
    EXPECT_NE(passing.errorMessage(), std::nullopt);
    EXPECT_EQ(databaseBytes(), bytes);
    // Destroying the first model before making the second leaves only one model on the index.
    // Clearing events makes the second model's record start empty.
    model.reset();

    // The reset discards it, opens a fresh version-2 index and scans.
    events.clear();
    Tavlen::SkinLibraryModel& library = make();
    TestSupport::LogCapture log;
    library.resetIndex();
    ASSERT_TRUE(waitForPasses(1));

    EXPECT_EQ(library.errorMessage(), std::nullopt);
    // Exactly one log line must report the removal. The count of one file is the a.wsz written
    // above, and the raw user_version of 2 shows a fresh index was written.
    EXPECT_EQ(log.lines().filter(QStringLiteral("reset removed an unreadable index: ")).size(), 1);
    ASSERT_TRUE(library.counts());
    EXPECT_EQ(library.counts()->files, 1);
    EXPECT_NE(library.lastScan(), std::nullopt);
    EXPECT_EQ(SkinLibraryTestSupport::RawConnection(databasePath).integer(QStringLiteral("PRAGMA user_version")), 2);
}

TEST_F(SkinLibraryModelFixture, ADamagedIndexOrAFolderInItsPlaceIsSetAsideOnceAndRebuiltByThePass)
{
    QDir().mkpath(QFileInfo(databasePath).absolutePath());
    folderA.file(QStringLiteral("a.wsz"));
    storeFolder(folderA.root());
    for (const SkinLibraryDamagedIndexCase& row : skinLibraryDamagedIndexCases()) {
        SCOPED_TRACE(row.id);
        // Each case writes its own damage and snapshots its bytes, then gets a fresh model with an
        // empty event record.
        row.write(databasePath);
        const QByteArray bytes = databaseBytes();
        events.clear();
        Tavlen::SkinLibraryModel& library = make();
        int toldSetAside = 0;
        QObject::connect(&library, &Tavlen::SkinLibraryModel::indexSetAside, [&toldSetAside] { ++toldSetAside; });
        TestSupport::LogCapture log;

        library.scan(false);
        ASSERT_TRUE(waitForPasses(1));

        EXPECT_EQ(library.errorMessage(), std::nullopt);
        ASSERT_TRUE(library.counts());
        EXPECT_EQ(library.counts()->files, 1);
        EXPECT_EQ(toldSetAside, 1);
        const QStringList lines = log.lines().filter(QStringLiteral("the skin index could not be read"));
        ASSERT_EQ(lines.size(), 1) << log.lines().join(u'\n').toStdString();
        EXPECT_TRUE(lines.first().endsWith(
            QStringLiteral("; it was set aside as %1.damaged and is rebuilt").arg(databasePath)))
            << lines.first().toStdString();
        const QString aside = databasePath + QStringLiteral(".damaged");
        // A folder set aside keeps its contents, so the file inside must still exist. A damaged
        // file must be kept byte for byte.
        if (QFileInfo(aside).isDir()) {
            EXPECT_TRUE(QFile::exists(aside + QStringLiteral("/inside")));
        } else {
            QFile kept(aside);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), bytes);
        }
        EXPECT_EQ(SkinLibraryTestSupport::RawConnection(databasePath).integer(QStringLiteral("PRAGMA user_version")),
                  2);

        // Later opens of the run find the store; a healthy index is not set aside again.
        library.scan(false);
        // A second pass on the same model must not set anything aside. A new model opening the
        // rebuilt index must not do so either, so the count stays at 1.
        ASSERT_TRUE(waitForPasses(2));
        EXPECT_EQ(toldSetAside, 1);
        model.reset();
        Tavlen::SkinLibraryModel& next = make();
        QObject::connect(&next, &Tavlen::SkinLibraryModel::indexSetAside, [&toldSetAside] { ++toldSetAside; });
        ASSERT_NE(TestSupport::runTask(next.openStoreIfNeeded()), nullptr);
        EXPECT_EQ(toldSetAside, 1);
        model.reset();
        // Removing the index files lets the next case start from its own damage alone.
        SkinLibrary::SkinIndexStore::discardFiles(databasePath);
    }
}

TEST_F(SkinLibraryModelFixture, AResetOfAnOpenIndexEmptiesItThenScans)
{
    folderA.file(QStringLiteral("a.wsz"));
    storeFolder(folderA.root());
    Tavlen::SkinLibraryModel& library = make();
    library.scan(false);
    ASSERT_TRUE(waitForPasses(1));
    ASSERT_EQ(library.counts()->files, 1);
    events.clear();
    TestSupport::LogCapture log;

    library.resetIndex();
    ASSERT_TRUE(waitForPasses(1));

    // A reset of an open index first reports indexing, then clears counts and summary, then stops
    // indexing, all before the new pass. The pass ends last with a count of one file.
    EXPECT_EQ(events.mid(0, 4), (QStringList{QStringLiteral("isIndexing true"), QStringLiteral("counts none"),
                                            QStringLiteral("summary none"), QStringLiteral("isIndexing false")}));
    EXPECT_EQ(events.last(), QStringLiteral("passFinished"));
    EXPECT_TRUE(events.contains(QStringLiteral("counts 1")));
    EXPECT_TRUE(log.lines().filter(QStringLiteral("reset removed")).isEmpty());
    // The reset re-read every file: the ingester saw a.wsz a second time.
    EXPECT_EQ(ingesterFor(folderA.root())->digestsCalls(), 2);
}

TEST_F(SkinLibraryModelFixture, AFailedResetShowsItsMessageUntilAPassStarts)
{
    for (const bool clearFolder : {false, true}) {
        SCOPED_TRACE(clearFolder ? "folder cleared meanwhile" : "folder kept");
        events.clear();
        storeFolder(folderA.root());
        Tavlen::SkinLibraryModel& library = make();
        opener.hold();
        // The failure is armed only for the held reset open and cleared before release, so any
        // later open succeeds.
        opener.fail(std::make_exception_ptr(SkinLibraryError::sqlite(14, QStringLiteral("unable to open"))));
        library.resetIndex();
        opener.fail(nullptr);
        if (clearFolder)
            library.setFolder(std::nullopt);

        opener.release();
        ASSERT_TRUE(SkinLibraryTestSupport::pumpUntil([&] { return !library.isIndexing(); }));
        TestSupport::runPending();

        // With the folder cleared no pass starts, so the reset's SQLite 14 message remains. With
        // the folder kept, the pass that follows clears the message.
        if (clearFolder) {
            EXPECT_EQ(library.errorMessage(), QStringLiteral("The skin index failed (SQLite 14): unable to open"));
        } else {
            ASSERT_TRUE(waitForPasses(1));
            EXPECT_EQ(library.errorMessage(), std::nullopt);
        }
        model.reset();
    }
}

TEST_F(SkinLibraryModelFixture, AFolderChangeDuringAResetScansTheNewFolderAfterIt)
{
    storeFolder(folderA.root());
    Tavlen::SkinLibraryModel& library = make();
    opener.hold();
    library.resetIndex();

    library.setFolder(folderB.root());
    // The held reset still counts as indexing after the folder change. Once it is released, only
    // one indexer is made, and it is for folder B rather than A.
    EXPECT_TRUE(library.isIndexing());
    opener.release();

    ASSERT_TRUE(waitForPasses(1));
    EXPECT_EQ(indexersMade, QStringList{folderB.root()});
}
