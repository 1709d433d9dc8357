/*
 * Drives SkinIndexer passes against a real SkinIndexStore in a temporary folder. FakeSkinIngester
 * counts, records and can hold digest and inspection calls, so each test can check what a pass
 * reads, writes, reports and refuses. The fixture builds one skins folder, store and ingester per
 * test. makeIndexer wires them into an indexer, and pass runs that indexer to completion while
 * collecting its progress reports. Store reads go through onStore, which queues them on the
 * store's perform job and waits. Table-driven and cancellation tests build their own folder, store
 * and ingester for each case so that no state carries between cases.
 */
#include "SkinLibrary/SkinContentHash.h"
#include "SkinLibrary/SkinIndexStore.h"
#include "SkinLibrary/SkinIndexer.h"
#include "SkinLibrary/SkinLibraryError.h"
#include "SkinLibraryTestSupport/EventPump.h"
#include "SkinLibraryTestSupport/FakeSkinIngester.h"
#include "SkinLibraryTestSupport/RawConnection.h"
#include "SkinLibraryTestSupport/SkinsFolderBuilder.h"

#include "Support/CancellationSource.h"
#include "Support/ManualClock.h"
#include "Support/UserFacingError.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace SkinLibrary;
using namespace std::chrono_literals;
using SkinLibraryTestSupport::FakeSkinIngester;
using SkinLibraryTestSupport::pumpUntil;
using SkinLibraryTestSupport::RawConnection;
using SkinLibraryTestSupport::SkinsFolderBuilder;
using IndexPassPhase = SkinIndexProgress::Phase;

namespace {

class SkinIndexPassFixture : public testing::Test {
protected:
    // Defaults for makeIndexer. Tests override single fields with designated initialisers:
    // Options{.batchSize = 1} still gives concurrency 2, interval 0ms and parser version 1.
    struct Options {
        qint64 concurrency = 2;
        qint64 batchSize = 64;
        std::chrono::milliseconds interval = 0ms;
        qint64 parserVersion = 1;
    };

    std::shared_ptr<SkinIndexer> makeIndexer(Options options)
    {
        // Constructor argument order is root, store, ingester, parser version, concurrency, batch
        // size, report interval, clock. The direct constructions later use the same order, so (…,
        // 1, 2, c.batchSize, 0ms, clock) means parser version 1 and concurrency 2.
        return std::make_shared<SkinIndexer>(folder.root(), store, ingester, options.parserVersion,
                                             options.concurrency, options.batchSize, options.interval, clock);
    }
    std::shared_ptr<SkinIndexer> makeIndexer() { return makeIndexer(Options{}); }

    // Clears reports first, so later checks on reports or phases() see only this pass. runTask
    // blocks until the pass's task ends, then returns its summary or rethrows its error.
    SkinIndexSummary pass(const std::shared_ptr<SkinIndexer>& indexer, bool full = false)
    {
        reports.clear();
        auto running = indexer->run(full, [this](const SkinIndexProgress& p) { reports.push_back(p); });
        return TestSupport::runTask(std::move(running));
    }
    SkinIndexSummary pass(bool full = false) { return pass(makeIndexer(), full); }

    // Runs fn through store->perform and waits for the result. Checks therefore read the store
    // through the same job queue the indexer writes through, not behind its back.
    template <typename Fn>
    auto onStore(Fn fn)
    {
        auto job = store->perform(std::move(fn));
        return TestSupport::runTask(std::move(job));
    }

    std::optional<QString> meta(const QString& key)
    {
        return onStore([key](SkinIndexStore& s) { return s.meta(key); });
    }
    std::optional<SkinRecord> skinAt(const QString& path)
    {
        return onStore([path](SkinIndexStore& s) { return s.skinAtPath(path); });
    }
    SkinIndexCounts counts()
    {
        return onStore([](SkinIndexStore& s) { return s.counts(); });
    }
    // Keeps only the phase of each collected report, in arrival order, for tests that check the
    // sequence but not the counts.
    std::vector<IndexPassPhase> phases() const
    {
        std::vector<IndexPassPhase> result;
        for (const SkinIndexProgress& p : reports)
            result.push_back(p.phase);
        return result;
    }

    TestSupport::TemporaryFolder temporary;
    SkinsFolderBuilder folder{temporary.filePath("skins")};
    // The one place a store gets a second constructor argument; every other store here is built
    // with the path alone.
    std::shared_ptr<SkinIndexStore> store =
        std::make_shared<SkinIndexStore>(temporary.filePath("index.sqlite"), 20);
    std::shared_ptr<FakeSkinIngester> ingester = std::make_shared<FakeSkinIngester>(folder.root());
    // Shared by every indexer built in the fixture. No test here advances it, so a nonzero report
    // interval never elapses during a pass.
    Support::ManualClock clock;
    std::vector<SkinIndexProgress> reports;
};

// Builds an expected report in field order: phase, changed, processed, total.
SkinIndexProgress skinIndexReport(IndexPassPhase phase, qint64 changed, qint64 processed, qint64 total)
{
    return SkinIndexProgress{phase, changed, processed, total};
}

} // namespace

// Both files vanish after the first pass. Every report of the second pass is all zeros because
// nothing is on disk, while summary.removed counts the two files that were indexed before.
TEST_F(SkinIndexPassFixture, AnEmptyFolderRemovesEveryIndexedFile)
{
    folder.file("a.wsz").file("b.wsz");
    pass();
    folder.remove("a.wsz").remove("b.wsz");

    const SkinIndexSummary summary = pass();

    EXPECT_EQ(reports, (std::vector<SkinIndexProgress>{skinIndexReport(IndexPassPhase::scanning, 0, 0, 0),
                                                        skinIndexReport(IndexPassPhase::indexing, 0, 0, 0),
                                                        skinIndexReport(IndexPassPhase::pruning, 0, 0, 0),
                                                        skinIndexReport(IndexPassPhase::done, 0, 0, 0)}));
    EXPECT_EQ(summary.totalFiles, 0);
    EXPECT_EQ(summary.totalSkins, 0);
    EXPECT_EQ(summary.removed, 2);
    EXPECT_EQ(summary.unchanged, 0);
    EXPECT_EQ(counts().files, 0);
}

// On the second pass every file matches its stored stamp, so neither digests nor inspect is
// called. The pass still writes last_scan, folder and last_summary to meta and logs a finish line.
TEST_F(SkinIndexPassFixture, AnUnchangedFolderOpensNothingAndRecordsThePass)
{
    folder.file("a.wsz").file("b.wsz").file("Classic/c.wsz");
    const SkinIndexSummary first = pass();
    EXPECT_EQ(first.added, 3);
    const int digestsBefore = ingester->digestsCalls();
    const int inspectBefore = ingester->inspectCalls();
    TestSupport::LogCapture log;

    const SkinIndexSummary summary = pass();

    EXPECT_EQ(ingester->digestsCalls(), digestsBefore);
    EXPECT_EQ(ingester->inspectCalls(), inspectBefore);
    EXPECT_EQ(summary.unchanged, 3);
    EXPECT_EQ(summary.totalFiles, 3);
    EXPECT_EQ(summary.totalSkins, 3);
    // Checks only the shape of a UTC timestamp to the second, not its value.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$").match(meta("last_scan").value_or("")).hasMatch())
        << meta("last_scan").value_or("<none>").toStdString();
    EXPECT_EQ(meta("folder"), folder.root());
    EXPECT_EQ(meta("last_summary"), "files 3, skins 3, added 0, updated 0, linked 0, removed 0, failed 0");
    EXPECT_TRUE(log.contains("pass finished: 3 files, 0 added, 0 updated, 0 linked, 0 removed, 0 failed, "
                             "cancelled false"))
        << log.lines().join("\n").toStdString();
}

// A full pass digests each of the two files again but inspects none. Each file is counted as
// updated, never as added or linked.
TEST_F(SkinIndexPassFixture, AFullPassHashesEveryFileAndParsesNone)
{
    folder.file("a.wsz").file("b.wsz");
    pass();
    const int inspectBefore = ingester->inspectCalls();
    const int digestsBefore = ingester->digestsCalls();

    const SkinIndexSummary summary = pass(true);

    EXPECT_EQ(ingester->digestsCalls() - digestsBefore, 2);
    EXPECT_EQ(ingester->inspectCalls(), inspectBefore);
    EXPECT_EQ(summary.updated, 2);
    EXPECT_EQ(summary.added + summary.linked, 0);
    EXPECT_EQ(summary.unchanged, 0);
}

// Only a.wsz's time changes, so only it is digested again. Its content, and so its hash, is the
// same, so it is not inspected and keeps its skin id. It counts as updated while b.wsz stays
// unchanged.
TEST_F(SkinIndexPassFixture, ANewTimeAloneRehashesAndLinksToTheSameSkin)
{
    folder.file("a.wsz").file("b.wsz").setTime("a.wsz", 1600000000, 5);
    pass();
    const qint64 skinID = skinAt("a.wsz")->id;
    const int inspectBefore = ingester->inspectCalls();
    folder.setTime("a.wsz", 1600000001, 7);

    const SkinIndexSummary summary = pass();

    EXPECT_EQ(ingester->digestsPaths().last(), "a.wsz");
    EXPECT_EQ(ingester->inspectCalls(), inspectBefore);
    EXPECT_EQ(summary.updated, 1);
    EXPECT_EQ(summary.unchanged, 1);
    EXPECT_EQ(skinAt("a.wsz")->id, skinID);
}

// The content is the same, but records written under parser version 1 are older than version 2.
// Each of the two files is inspected again and counted as updated.
TEST_F(SkinIndexPassFixture, ANewerParserVersionInspectsEveryFileAgain)
{
    folder.file("a.wsz").file("b.wsz");
    pass();
    const int inspectBefore = ingester->inspectCalls();

    const SkinIndexSummary summary = pass(makeIndexer(Options{.parserVersion = 2}));

    EXPECT_EQ(ingester->inspectCalls() - inspectBefore, 2);
    EXPECT_EQ(summary.updated, 2);
}

// Two files hold the same content, so only a.wsz is inspected and b.wsz is linked to its skin.
// This holds whether both files share one batch (size 64) or a.wsz was indexed in an earlier batch
// (size 1). When the inspection fails, the failed count is 2: both files end on the one failed
// skin.
TEST_F(SkinIndexPassFixture, TheFirstFileOfANewContentIsParsedAndTheOthersLinked)
{
    struct Case {
        const char* id;
        qint64 batchSize;
        bool contentFails;
        qint64 added, linked, failed;
    };
    const Case cases[] = {
        {"one batch", 64, false, 1, 1, 0},
        {"one batch, failing content", 64, true, 1, 1, 2},
        {"an earlier batch", 1, false, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TestSupport::TemporaryFolder caseTemporary;
        SkinsFolderBuilder caseFolder(caseTemporary.filePath("skins"));
        caseFolder.file("a.wsz", "same").file("b.wsz", "same");
        auto caseStore = std::make_shared<SkinIndexStore>(caseTemporary.filePath("index.sqlite"));
        auto caseIngester = std::make_shared<FakeSkinIngester>(caseFolder.root());
        if (c.contentFails)
            caseIngester->setInspection("a.wsz", SkinInspection{std::nullopt, SkinStatus::failed, {"No classic skin bitmaps found"}});
        // Parser version 1, concurrency 2, and the case's batch size.
        auto indexer = std::make_shared<SkinIndexer>(caseFolder.root(), caseStore, caseIngester, 1, 2, c.batchSize, 0ms, clock);
        auto running = indexer->run(false);

        const SkinIndexSummary summary = TestSupport::runTask(std::move(running));

        EXPECT_EQ(caseIngester->inspectedPaths(), QStringList{"a.wsz"});
        EXPECT_EQ(summary.added, c.added);
        EXPECT_EQ(summary.linked, c.linked);
        EXPECT_EQ(summary.failed, c.failed);
        EXPECT_EQ(summary.totalSkins, 1);
    }
}

// An unreadable file is never inspected. It is stored as a failed skin whose hash comes from
// "unreadable:" plus its path, with an empty md5 and the read error as its one warning. A later
// pass after a time change keeps the same skin id, counting the file as updated rather than
// failed.
TEST_F(SkinIndexPassFixture, AnUnreadableFileBecomesAFailedSkinAndStaysLinkedToIt)
{
    folder.file("bad.wsz").file("good.wsz").setTime("bad.wsz", 1600000000, 0);
    ingester->setUnreadable("bad.wsz", "Permission denied");

    const SkinIndexSummary first = pass();

    EXPECT_EQ(first.failed, 1);
    const std::optional<SkinRecord> bad = skinAt("bad.wsz");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->hash, SkinContentHash::hex(QByteArray("unreadable:bad.wsz")));
    EXPECT_EQ(bad->md5.value_or(""), ""); // stored empty
    EXPECT_EQ(bad->status, SkinStatus::failed);
    EXPECT_EQ(bad->warnings, QStringList{"Unreadable file: Permission denied"});
    EXPECT_FALSE(ingester->inspectedPaths().contains("bad.wsz"));

    folder.setTime("bad.wsz", 1600000100, 0);
    const SkinIndexSummary second = pass();

    EXPECT_EQ(second.failed, 0);
    EXPECT_EQ(second.updated, 1);
    EXPECT_EQ(skinAt("bad.wsz")->id, bad->id);
}

// All md5s are cleared, so the next pass runs a hashing phase. a.wsz still matches its stored
// content and gets its md5 back. b.wsz's bytes changed behind an unchanged stamp, so its md5 stays
// NULL.
TEST_F(SkinIndexPassFixture, TheBackfillFillsMissingMD5sOfFilesThatStillMatch)
{
    folder.file("a.wsz", "alpha").file("b.wsz", "bravo").setTime("b.wsz", 1600000000, 0);
    pass();
    RawConnection(store->url()).exec("UPDATE skins SET md5 = NULL");
    // "BRAVO" has the length of "bravo" and the time is reset, so the stamp matches and the file
    // is not digested again.
    folder.file("b.wsz", "BRAVO").setTime("b.wsz", 1600000000, 0); // same size and time: not re-read

    pass();

    EXPECT_EQ(skinAt("a.wsz")->md5, SkinContentHash::digests(QByteArray("alpha")).md5);
    EXPECT_EQ(skinAt("b.wsz")->md5, std::nullopt);
    const std::vector<IndexPassPhase> seen = phases();
    EXPECT_NE(std::find(seen.begin(), seen.end(), IndexPassPhase::hashing), seen.end());

    // With no NULL md5 left, the next pass has no hashing phase at all.
    RawConnection(store->url()).exec("UPDATE skins SET md5 = 'd41d8cd98f00b204e9800998ecf8427e' WHERE md5 IS NULL");
    pass();
    EXPECT_EQ(phases(), (std::vector<IndexPassPhase>{IndexPassPhase::scanning, IndexPassPhase::indexing, IndexPassPhase::pruning, IndexPassPhase::done}));
}

// With batch size 1 and no interval, there is one opening indexing report (processed 0 of 3), then
// one per batch, then pruning and done repeating the final counts. With 250ms and a clock that
// never moves, only the opening indexing report of that phase gets through.
TEST_F(SkinIndexPassFixture, ReportsFollowTheBatchesAndTheThrottle)
{
    folder.file("a.wsz").file("b.wsz").file("c.wsz");

    pass(makeIndexer(Options{.batchSize = 1, .interval = 0ms}));
    EXPECT_EQ(reports, (std::vector<SkinIndexProgress>{
                           skinIndexReport(IndexPassPhase::scanning, 0, 0, 0), skinIndexReport(IndexPassPhase::indexing, 3, 0, 3),
                           skinIndexReport(IndexPassPhase::indexing, 3, 1, 3), skinIndexReport(IndexPassPhase::indexing, 3, 2, 3),
                           skinIndexReport(IndexPassPhase::indexing, 3, 3, 3), skinIndexReport(IndexPassPhase::pruning, 3, 3, 3),
                           skinIndexReport(IndexPassPhase::done, 3, 3, 3)}));

    pass(makeIndexer(Options{.batchSize = 1, .interval = 250ms}), true);
    EXPECT_EQ(phases(), (std::vector<IndexPassPhase>{IndexPassPhase::scanning, IndexPassPhase::indexing, IndexPassPhase::pruning, IndexPassPhase::done}));
}

// Values 0 and -3 both behave as 1. That gives four indexing reports and never more than one
// ingester call in flight. The first iteration adds the three files and the second, a full pass,
// updates them, so added plus updated is 3 each time.
TEST_F(SkinIndexPassFixture, ConcurrencyAndBatchSizeBelowOneActAsOne)
{
    folder.file("a.wsz").file("b.wsz").file("c.wsz");
    for (const qint64 value : {qint64(0), qint64(-3)}) {
        SCOPED_TRACE(value);
        const SkinIndexSummary summary = pass(makeIndexer(Options{.concurrency = value, .batchSize = value}), true);
        EXPECT_EQ(summary.updated + summary.added, 3);
        const std::vector<IndexPassPhase> seen = phases();
        EXPECT_EQ(std::count(seen.begin(), seen.end(), IndexPassPhase::indexing), 4); // opening + one per file
        EXPECT_EQ(ingester->peakInFlight(), 1);
    }
}

// hold() blocks ingester calls. With eight files and concurrency 3, exactly three block, and after
// release() the peak never exceeds 3. The indexer also uses at most three threads.
TEST_F(SkinIndexPassFixture, NoMoreThanConcurrencyCallsRunAtOnce)
{
    for (int i = 0; i < 8; ++i)
        folder.file(QStringLiteral("s%1.wsz").arg(i));
    ingester->hold();
    auto running = makeIndexer(Options{.concurrency = 3})->run(false);

    ASSERT_TRUE(pumpUntil([&] { return ingester->heldCount() == 3; }));
    EXPECT_EQ(ingester->peakInFlight(), 3);
    ingester->release();
    const SkinIndexSummary summary = TestSupport::runTask(std::move(running));

    EXPECT_EQ(summary.added, 8);
    EXPECT_EQ(ingester->peakInFlight(), 3);
    EXPECT_LE(ingester->threads().size(), 3);
}

// Each case first shows that cancel() before any pass has no effect. It then clears md5s so the
// cancelled pass would otherwise need a hashing phase. It cancels while a.wsz's first call is
// held, by token or by cancel().
TEST_F(SkinIndexPassFixture, CancellingDuringTheFirstBatchKeepsItAndSkipsTheRest)
{
    for (const bool byToken : {false, true}) {
        SCOPED_TRACE(byToken ? "token" : "cancel()");
        TestSupport::TemporaryFolder caseTemporary;
        SkinsFolderBuilder caseFolder(caseTemporary.filePath("skins"));
        caseFolder.file("old.wsz");
        auto caseStore = std::make_shared<SkinIndexStore>(caseTemporary.filePath("index.sqlite"));
        auto caseIngester = std::make_shared<FakeSkinIngester>(caseFolder.root());
        // Parser version 1, concurrency 1 and batch size 1, so one call is held at a time and each
        // file is its own batch.
        auto indexer = std::make_shared<SkinIndexer>(caseFolder.root(), caseStore, caseIngester, 1, 1, 1, 0ms, clock);
        indexer->cancel(); // before a pass: forgotten
        auto first = indexer->run(false);
        EXPECT_FALSE(TestSupport::runTask(std::move(first)).cancelled);
        RawConnection(caseStore->url()).exec("UPDATE skins SET md5 = NULL");
        caseFolder.file("a.wsz").file("b.wsz").file("c.wsz");

        caseIngester->hold();
        Support::CancellationSource source;
        std::vector<IndexPassPhase> seen;
        auto running = indexer->run(false, [&](const SkinIndexProgress& p) { seen.push_back(p.phase); }, source.token());
        ASSERT_TRUE(pumpUntil([&] { return caseIngester->heldCount() == 1; }));
        if (byToken)
            source.cancel();
        else
            indexer->cancel();
        caseIngester->release();
        const SkinIndexSummary summary = TestSupport::runTask(std::move(running));

        EXPECT_TRUE(summary.cancelled);
        // The batch already under way finishes: a.wsz is added. b.wsz and c.wsz are never
        // processed, and the skipped hashing phase leaves old.wsz's md5 NULL.
        EXPECT_EQ(summary.added, 1);
        EXPECT_EQ(summary.unchanged, 1); // old.wsz; b and c are counted nowhere
        EXPECT_EQ(std::find(seen.begin(), seen.end(), IndexPassPhase::hashing), seen.end());
        auto lastSummary = caseStore->perform([](SkinIndexStore& s) { return s.meta("last_summary"); });
        EXPECT_TRUE(TestSupport::runTask(std::move(lastSummary)).value_or("").endsWith(", cancelled"));
        EXPECT_EQ(RawConnection(caseStore->url()).integer("SELECT count(*) FROM skins WHERE md5 IS NULL"), 1);
    }
}

// While a pass is held, both a second run and add fail with passAlreadyRunning, and the first pass
// still completes.
TEST_F(SkinIndexPassFixture, ASecondRunDuringAPassFailsAndTheFirstCompletes)
{
    folder.file("a.wsz");
    auto indexer = makeIndexer();
    ingester->hold();
    auto first = indexer->run(false);
    ASSERT_TRUE(pumpUntil([&] { return ingester->heldCount() == 1; }));
    EXPECT_TRUE(indexer->isRunning());

    auto second = indexer->run(false);
    auto adding = indexer->add({"a.wsz"});
    for (auto* refused : {&second, &adding}) {
        try {
            TestSupport::runTask(std::move(*refused));
            ADD_FAILURE() << "ran during a pass";
        } catch (const SkinLibraryError& error) {
            EXPECT_EQ(error.kind, SkinLibraryError::Kind::passAlreadyRunning);
        }
    }
    ingester->release();
    EXPECT_EQ(TestSupport::runTask(std::move(first)).added, 1);
    EXPECT_FALSE(indexer->isRunning());
}

// Batch size 1. allow(2) lets a.wsz's two calls through, and the wait ends when b.wsz's digest
// call is held. Another connection then takes the write lock before the release. The pass fails
// with SQLite's busy code 5, keeps the one committed file, never writes last_scan, and is no
// longer running.
TEST_F(SkinIndexPassFixture, AWriteLockHeldElsewhereEndsThePassAndKeepsEarlierBatches)
{
    folder.file("a.wsz").file("b.wsz").file("c.wsz");
    auto indexer = makeIndexer(Options{.batchSize = 1});
    ingester->hold();
    auto running = indexer->run(false);
    ASSERT_TRUE(pumpUntil([&] { return ingester->heldCount() == 1; }));
    ingester->allow(2); // the first batch: digests and inspection of a.wsz
    ASSERT_TRUE(pumpUntil([&] { return ingester->digestsCalls() == 2 && ingester->heldCount() == 1; }));
    RawConnection other(store->url());
    other.holdWriteLock();
    ingester->release();

    try {
        TestSupport::runTask(std::move(running));
        ADD_FAILURE() << "the pass finished";
    } catch (const SkinLibraryError& error) {
        EXPECT_EQ(error.kind, SkinLibraryError::Kind::sqlite);
        EXPECT_EQ(error.code(), 5);
    }
    other.release();
    EXPECT_FALSE(indexer->isRunning());
    EXPECT_EQ(counts().files, 1);
    EXPECT_EQ(meta("last_scan"), std::nullopt);
}

// Points a new indexer at a folder that does not exist. The pass throws, and the file indexed
// earlier is still counted.
TEST_F(SkinIndexPassFixture, AMissingFolderEndsThePassBeforeAnyWrite)
{
    folder.file("a.wsz");
    pass();
    auto indexer = std::make_shared<SkinIndexer>(temporary.filePath("gone"), store, ingester, 1, 1, 64, 0ms, clock);
    auto running = indexer->run(false);
    EXPECT_THROW(TestSupport::runTask(std::move(running)), SkinLibraryError);
    EXPECT_EQ(counts().files, 1);
    EXPECT_FALSE(indexer->isRunning());
}
