/*
 * Tests SkinIndexer::add, which ingests a list of paths relative to the skins folder without
 * running a full pass. The fixture indexes a.wsz and b.wsz with one pass and then deletes b.wsz,
 * so every test starts with an indexed entry whose file is gone, and only a pass removes such an
 * entry. An add returns a SkinIndexSummary counted like a pass and rejects any path that is not a
 * regular file before writing. A cancel does not stop it. One pass asked for during an add waits
 * for it, while further requests fail with passAlreadyRunning.
 */
#include "SkinLibrary/SkinIndexStore.h"
#include "SkinLibrary/SkinIndexer.h"
#include "SkinLibrary/SkinLibraryError.h"
#include "SkinLibraryTestSupport/EventPump.h"
#include "SkinLibraryTestSupport/FakeSkinIngester.h"
#include "SkinLibraryTestSupport/SkinsFolderBuilder.h"

#include "Support/ManualClock.h"
#include "Support/UserFacingError.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace SkinLibrary;
using namespace std::chrono_literals;
using SkinLibraryTestSupport::FakeSkinIngester;
using SkinLibraryTestSupport::pumpUntil;
using SkinLibraryTestSupport::SkinsFolderBuilder;

namespace {

class SkinIndexAddFixture : public testing::Test {
protected:
    SkinIndexAddFixture()
    {
        folder.file("a.wsz", "alpha").file("b.wsz", "bravo");
        // The first pass indexes both files, so every test starts from two files and two skins.
        auto first = indexer->run(false);
        TestSupport::runTask(std::move(first));
        folder.remove("b.wsz"); // vanished, still indexed
    }

    SkinIndexSummary add(const QStringList& paths)
    {
        auto adding = indexer->add(paths);
        return TestSupport::runTask(std::move(adding));
    }

    // Runs fn on the store's thread through perform() and blocks until the result arrives, so the
    // helpers below can read the index between steps.
    template <typename Fn>
    auto onStore(Fn fn)
    {
        auto job = store->perform(std::move(fn));
        return TestSupport::runTask(std::move(job));
    }
    SkinIndexCounts counts()
    {
        return onStore([](SkinIndexStore& s) { return s.counts(); });
    }
    std::optional<QString> meta(const QString& key)
    {
        return onStore([key](SkinIndexStore& s) { return s.meta(key); });
    }

    TestSupport::TemporaryFolder temporary;
    SkinsFolderBuilder folder{temporary.filePath("skins")};
    std::shared_ptr<SkinIndexStore> store = std::make_shared<SkinIndexStore>(temporary.filePath("index.sqlite"));
    std::shared_ptr<FakeSkinIngester> ingester = std::make_shared<FakeSkinIngester>(folder.root());
    Support::ManualClock clock;
    // The indexer and the fake ingester share the fixture's folder root and store, so the files
    // written through folder are the ones add() and run() see.
    std::shared_ptr<SkinIndexer> indexer =
        std::make_shared<SkinIndexer>(folder.root(), store, ingester, 1, 2, 64, 0ms, clock);
};

} // namespace

TEST_F(SkinIndexAddFixture, NothingGivenWritesNothingAndReturnsTheIndexTotals)
{
    TestSupport::LogCapture log;
    const SkinIndexSummary summary = add({});
    // b.wsz counts in both totals, since it stays indexed until a pass removes it.
    EXPECT_EQ(summary, (SkinIndexSummary{.totalFiles = 2, .totalSkins = 2}));
    EXPECT_TRUE(log.contains("added 0 files without a pass"));
}

TEST_F(SkinIndexAddFixture, IngestsEachPathOnceAndCountsLikeAPass)
{
    folder.file("Museum/copy.wsz", "alpha").file("Museum/new", "novel");
    // Ingestion calls are counted from here, because the set-up pass already digested two files.
    const int digestsBefore = ingester->digestsCalls();
    const QString lastScan = meta("last_scan").value_or("");

    // The duplicate Museum/new is ingested once, which gives three digest calls for four paths.
    const SkinIndexSummary summary = add({"Museum/new", "Museum/copy.wsz", "Museum/new", "a.wsz"});

    EXPECT_EQ(ingester->digestsCalls() - digestsBefore, 3);
    EXPECT_EQ(summary.added, 1);   // Museum/new: a file without the extension is fine
    EXPECT_EQ(summary.linked, 1);  // known content
    EXPECT_EQ(summary.updated, 1); // an indexed path
    EXPECT_EQ(summary.removed, 0);
    EXPECT_EQ(summary.unchanged, 0);
    EXPECT_FALSE(summary.cancelled);
    EXPECT_EQ(summary.totalFiles, 4); // b.wsz vanished but stays: no removal without a pass
    EXPECT_EQ(summary.totalSkins, 3);
    // add() leaves last_scan as it was, because only a pass records it.
    EXPECT_EQ(meta("last_scan").value_or(""), lastScan);
}

TEST_F(SkinIndexAddFixture, APathThatIsNotARegularFileFailsBeforeAnythingIsWritten)
{
    // The link points at a regular file yet is still refused, as are a folder and a FIFO. A
    // missing path reports the system's error sentence instead.
    folder.file("c.wsz", "charlie").folder("Museum").link("link.wsz", "c.wsz").fifo("pipe.wsz");
    const struct {
        QString path;
        QString description;
    } cases[] = {
        {"missing.wsz", "No such file or directory"},
        {"Museum", "The skins folder cannot be read: not a file: Museum"},
        {"link.wsz", "The skins folder cannot be read: not a file: link.wsz"},
        {"pipe.wsz", "The skins folder cannot be read: not a file: pipe.wsz"},
    };
    // c.wsz is valid, so each case shows that one bad path stops the whole list before c.wsz is
    // written.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            add({"c.wsz", c.path});
            ADD_FAILURE() << "added";
        } catch (const Support::UserFacingError& error) {
            EXPECT_EQ(error.description(), c.description);
        }
        // The index still holds only the two files from the set-up, and the indexer gave up its
        // running state after the failure.
        EXPECT_EQ(counts().files, 2);
        EXPECT_FALSE(indexer->isRunning());
    }
}

TEST_F(SkinIndexAddFixture, CancelDuringAnAddHasNoEffect)
{
    folder.file("c.wsz", "charlie").file("d.wsz", "delta");
    ingester->hold();
    auto adding = indexer->add({"c.wsz", "d.wsz"});
    // Holding the ingester parks the add in the middle of ingestion, so the cancel below lands
    // while the add is under way.
    ASSERT_TRUE(pumpUntil([&] { return ingester->heldCount() >= 1; }));
    indexer->cancel();
    ingester->release();
    const SkinIndexSummary summary = TestSupport::runTask(std::move(adding));
    // Both files are added in full, because the cancel does not reach an add.
    EXPECT_EQ(summary.added, 2);
    EXPECT_FALSE(summary.cancelled);
}

TEST_F(SkinIndexAddFixture, APassAskedForDuringAnAddRunsOnceTheAddEnds)
{
    folder.file("Museum/new.wsz", "novel");
    ingester->hold();
    auto adding = indexer->add({"Museum/new.wsz"});
    ASSERT_TRUE(pumpUntil([&] { return ingester->heldCount() == 1; }));

    // The first run() asked for while the add is running is queued. The second run() and the
    // second add() fail with passAlreadyRunning, as checked at the end.
    auto pass = indexer->run(false);
    auto secondPass = indexer->run(false);
    auto secondAdd = indexer->add({"a.wsz"});
    EXPECT_TRUE(indexer->isRunning());
    ingester->release();

    bool addDone = false;
    bool passDoneAfterAdd = false;
    // The watchers note when each task completes. passDoneAfterAdd copies addDone at the moment
    // the pass finishes, so it is true only if the add finished first.
    auto watchAdd = [&]() -> QCoro::Task<SkinIndexSummary> {
        SkinIndexSummary s = co_await std::move(adding);
        addDone = true;
        co_return s;
    };
    auto watchPass = [&]() -> QCoro::Task<SkinIndexSummary> {
        SkinIndexSummary s = co_await std::move(pass);
        passDoneAfterAdd = addDone;
        co_return s;
    };
    auto addWatch = watchAdd();
    auto passWatch = watchPass();
    const SkinIndexSummary added = TestSupport::runTask(std::move(addWatch));
    const SkinIndexSummary passed = TestSupport::runTask(std::move(passWatch));

    EXPECT_EQ(added.added, 1);
    EXPECT_TRUE(passDoneAfterAdd);
    EXPECT_EQ(passed.unchanged, 2); // a.wsz and the file just added
    EXPECT_EQ(passed.removed, 1);   // b.wsz, gone since the set-up
    EXPECT_EQ(passed.added + passed.updated + passed.linked, 0);
    // The rejected requests are awaited last, and each must rethrow passAlreadyRunning.
    for (auto* failing : {&secondPass, &secondAdd}) {
        try {
            TestSupport::runTask(std::move(*failing));
            ADD_FAILURE() << "did not fail";
        } catch (const SkinLibraryError& error) {
            EXPECT_EQ(error.kind, SkinLibraryError::Kind::passAlreadyRunning);
        }
    }
    EXPECT_FALSE(indexer->isRunning());
}

TEST_F(SkinIndexAddFixture, ACancelWhileThePassWaitsEndsItAtItsFirstCheck)
{
    folder.file("Museum/new.wsz", "novel").file("c.wsz", "charlie");
    ingester->hold();
    auto adding = indexer->add({"Museum/new.wsz"});
    ASSERT_TRUE(pumpUntil([&] { return ingester->heldCount() == 1; }));
    // The pass is queued behind the held add, and the cancel arrives before the pass starts.
    auto pass = indexer->run(false);
    indexer->cancel();
    ingester->release();

    TestSupport::runTask(std::move(adding));
    // The add still completes. The queued pass then starts, sees the cancel at its first check,
    // and reports cancelled with nothing added.
    const SkinIndexSummary passed = TestSupport::runTask(std::move(pass));
    EXPECT_TRUE(passed.cancelled);
    EXPECT_EQ(passed.added, 0); // c.wsz waits for the next pass
}
