// The skin library controller's one shared index: opening it once for every caller, passes over
// index files it cannot use, the reset and its recovery of such files.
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

QString skinLibraryNewerText()
{
    return QStringLiteral("The skin index is from a newer version (3, this build reads 2). Reset it to rebuild.");
}

struct SkinLibraryUnusableIndexCase {
    const char* id;
    std::function<void(const QString&)> write;
};

const std::vector<SkinLibraryUnusableIndexCase>& skinLibraryUnusableIndexCases()
{
    static const std::vector<SkinLibraryUnusableIndexCase> cases{
        {"newer version", &IndexFixtures::writeNewerFile},
        {"text bytes", &IndexFixtures::writeTextFile},
        {"schema page overwritten", &IndexFixtures::writeCorruptIndex},
    };
    return cases;
}

// Whether a store opens the file (on a copy, so the file stays as written).
bool skinLibraryStoreOpens(const QString& path)
{
    TestSupport::TemporaryFolder scratch;
    const QString copy = scratch.filePath(QStringLiteral("copy.sqlite"));
    QFile::copy(path, copy);
    try {
        SkinLibrary::SkinIndexStore store(copy, 20);
        return true;
    } catch (const SkinLibraryError& error) {
        EXPECT_TRUE(error.isUnusableIndex()) << error.description().toStdString();
        return false;
    }
}

} // namespace

TEST_F(SkinLibraryModelFixture, CallersDuringOneOpenShareItAndItsStore)
{
    storeFolder(folderA.root());
    Tavlen::SkinLibraryModel& library = make();
    opener.hold();

    auto one = library.openStoreIfNeeded();
    auto two = library.openStoreIfNeeded();
    EXPECT_EQ(opener.calls(), 1);
    opener.release();
    const auto first = TestSupport::runTask(std::move(one));
    const auto second = TestSupport::runTask(std::move(two));

    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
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
    opener.fail(std::make_exception_ptr(SkinLibraryError::sqlite(5, QStringLiteral("database is locked"))));

    auto one = library.openStoreIfNeeded();
    auto two = library.openStoreIfNeeded();
    opener.fail(nullptr);
    opener.release();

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

    EXPECT_EQ(TestSupport::runTask(library.openStoreIfNeeded()), nullptr);
    EXPECT_EQ(opener.calls(), 0);
    EXPECT_FALSE(QFile::exists(databasePath));
}

TEST_F(SkinLibraryModelFixture, APassOverANewerIndexReportsItAndLeavesTheFile)
{
    QDir().mkpath(QFileInfo(databasePath).absolutePath());
    IndexFixtures::writeNewerFile(databasePath);
    const QByteArray bytes = databaseBytes();
    storeFolder(folderA.root());
    Tavlen::SkinLibraryModel& library = make();
    TestSupport::LogCapture log;

    library.scan(false);
    ASSERT_TRUE(waitForPasses(1));

    EXPECT_EQ(library.errorMessage(), skinLibraryNewerText());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("co.quorbel.tavlen.SkinLibrary: index pass failed: ")
                                     + skinLibraryNewerText()));
    EXPECT_FALSE(library.isIndexing());
    EXPECT_EQ(library.summary(), std::nullopt);
    EXPECT_EQ(databaseBytes(), bytes);
}

TEST_F(SkinLibraryModelFixture, AConfirmedResetRebuildsAnIndexNoStoreCanOpen)
{
    QDir().mkpath(QFileInfo(databasePath).absolutePath());
    folderA.file(QStringLiteral("a.wsz"));
    storeFolder(folderA.root());
    for (const SkinLibraryUnusableIndexCase& row : skinLibraryUnusableIndexCases()) {
        SCOPED_TRACE(row.id);
        SkinLibrary::SkinIndexStore::discardFiles(databasePath);
        row.write(databasePath);
        const bool opens = skinLibraryStoreOpens(databasePath);
        const QByteArray bytes = databaseBytes();

        // A plain pass refuses the file and leaves it as it is.
        events.clear();
        Tavlen::SkinLibraryModel& passing = make();
        passing.scan(false);
        ASSERT_TRUE(waitForPasses(1));
        if (!opens) {
            EXPECT_NE(passing.errorMessage(), std::nullopt);
            EXPECT_EQ(databaseBytes(), bytes);
        }
        model.reset();

        // The reset discards it, opens a fresh version-2 index and scans.
        events.clear();
        Tavlen::SkinLibraryModel& library = make();
        TestSupport::LogCapture log;
        library.resetIndex();
        ASSERT_TRUE(waitForPasses(1));

        EXPECT_EQ(library.errorMessage(), std::nullopt);
        EXPECT_EQ(log.lines().filter(QStringLiteral("reset removed an unreadable index: ")).size(), opens ? 0 : 1);
        ASSERT_TRUE(library.counts());
        EXPECT_EQ(library.counts()->files, 1);
        EXPECT_NE(library.lastScan(), std::nullopt);
        EXPECT_EQ(SkinLibraryTestSupport::RawConnection(databasePath).integer(QStringLiteral("PRAGMA user_version")),
                  2);
        model.reset();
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
        opener.fail(std::make_exception_ptr(SkinLibraryError::sqlite(14, QStringLiteral("unable to open"))));
        library.resetIndex();
        opener.fail(nullptr);
        if (clearFolder)
            library.setFolder(std::nullopt);

        opener.release();
        ASSERT_TRUE(SkinLibraryTestSupport::pumpUntil([&] { return !library.isIndexing(); }));
        TestSupport::runPending();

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
    EXPECT_TRUE(library.isIndexing());
    opener.release();

    ASSERT_TRUE(waitForPasses(1));
    EXPECT_EQ(indexersMade, QStringList{folderB.root()});
}
