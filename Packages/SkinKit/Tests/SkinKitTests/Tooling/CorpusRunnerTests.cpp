// The corpus runner on fake hooks and a fake clock: what it writes, what it skips on resume,
// and how its watchdog fires, one poll at a time.
#include "FakeCorpusClock.h"
#include "SkinKit/Tooling/CorpusFile.h"
#include "SkinKit/Tooling/CorpusRecord.h"
#include "SkinKit/Tooling/CorpusRunError.h"
#include "SkinKit/Tooling/CorpusRunner.h"
#include "SkinKit/Tooling/CorpusSample.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <atomic>
#include <gtest/gtest.h>

using namespace SkinKit;

namespace {

// Returns a fixed ok outcome with 3 entries, a complete main window, and parse and render times of
// 2 and 1 ms; the result record sums these to an ms of 3.
CorpusOutcome okOutcome()
{
    CorpusOutcome outcome;
    outcome.status = "ok";
    outcome.entries = 3;
    outcome.mainWindowComplete = true;
    outcome.parseMs = 2;
    outcome.renderMs = 1;
    return outcome;
}

// One short line per record: "start a.wsz", "result a.wsz ok", "result c.wsz duplicate a.wsz", "end".
QStringList eventsOf(const QList<CorpusRecord>& records)
{
    QStringList lines;
    // Joins event, path, status and the "of" field with spaces, skipping each optional that is
    // unset, so an end record, which has none of them, prints just "end".
    for (const CorpusRecord& record : records) {
        QStringList parts {record.event};
        if (record.path)
            parts.append(*record.path);
        if (record.status)
            parts.append(*record.status);
        if (record.of)
            parts.append(*record.of);
        lines.append(parts.join(' '));
    }
    return lines;
}

// Walks each thread directory under /proc/self/task and returns true once a thread's comm file,
// trimmed, reads corpus-watchdog. This relies on Linux's proc filesystem, and a thread whose comm
// cannot be opened is skipped.
bool watchdogThreadListed()
{
    QDirIterator tasks("/proc/self/task", QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile comm(tasks.next() + "/comm");
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "corpus-watchdog")
            return true;
    }
    return false;
}

// Gives each test a fresh corpus folder, a fresh output folder, one fake clock shared with the
// runner, and hooks that record what the runner asks for. TearDown calls release on whichever
// clock the test ended with, since the watchdog test swaps in its own.
class CorpusRunnerTest : public testing::Test {
protected:
    void TearDown() override { clock->release(); }

    // Builds the three hooks in the order CorpusRunner::Hooks takes them. Processing logs the
    // archive's path relative to the corpus and returns onProcess's outcome, or okOutcome if none
    // is set. The footprint hook reports the current and peak values the test sets. The abort hook
    // stores the exit status and tells the clock it fired.
    CorpusRunner::Hooks hooks()
    {
        return {
            [this](const QString& path) {
                processed.append(QDir(corpus.path()).relativeFilePath(path));
                return onProcess ? onProcess(path) : okOutcome();
            },
            [this] { return ProcessFootprint {footprintNow.load(), peakFootprint.load()}; },
            [this](int status) {
                abortStatus = status;
                clock->fired();
            },
        };
    }

    // Builds a new runner on each call, since a runner refuses a second run. The runner gets the
    // corpus, the output folder, a progress sink that collects lines into progress, and the shared
    // clock.
    CorpusRunner::Totals run(const CorpusRunner::Config& config)
    {
        CorpusRunner runner(corpus.path(), outPath(), config, hooks(),
                            [this](const QString& line) { progress.append(line); }, clock);
        return runner.run();
    }

    // A default config with only resume turned on.
    CorpusRunner::Config resumed() const
    {
        CorpusRunner::Config config;
        config.resume = true;
        return config;
    }

    // The output folder lies one level below out, so the runner or writeResults has to create it.
    QString outPath() const { return out.filePath("run"); }
    QString resultsPath() const { return outPath() + "/results.jsonl"; }
    QList<CorpusRecord> records() const { return CorpusRunner::readRecords(resultsPath()); }
    QByteArray resultsBytes() const
    {
        QFile file(resultsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Seeds results.jsonl before a resumed run. WriteOnly truncates any earlier content, and a
    // failed ASSERT returns only from this helper, not from the test.
    void writeResults(const QByteArray& bytes) const
    {
        QDir().mkpath(outPath());
        QFile file(resultsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Writes listing.json, the saved archive list that a resumed run reads instead of scanning the
    // corpus.
    void writeListing(const QList<CorpusFile>& files) const
    {
        QDir().mkpath(outPath());
        QFile file(outPath() + "/listing.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(CorpusFile::encodeListing(files));
    }

    TestSupport::TemporaryFolder corpus;
    TestSupport::TemporaryFolder out;
    // Shared with every runner built here; tests that move time or poll the watchdog call it
    // directly.
    std::shared_ptr<FakeCorpusClock> clock = std::make_shared<FakeCorpusClock>();
    // Unset by default, so the processing hook falls back to okOutcome.
    std::function<CorpusOutcome(const QString&)> onProcess;
    std::atomic<qint64> footprintNow {100};
    // Records report this peak of 120 as footprintMiB, not the current value of 100.
    std::atomic<qint64> peakFootprint {120};
    // Stays zero until the abort hook stores the runner's exit status. In the tests below that
    // status is 124 on a timeout and 125 on a footprint over the limit.
    std::atomic<int> abortStatus {0};
    // Paths the processing hook saw, relative to the corpus and in call order; nothing clears it
    // between two runs in one test.
    QStringList processed;
    QStringList progress;
};

} // namespace

// ---- fresh runs ----

TEST_F(CorpusRunnerTest, EmptyCorpusWritesOnlyTheEndRecord)
{
    // With nothing to process, the runner still writes the end record with the peak footprint. It
    // also prints one progress line for 0 of 0, with every rate at 0.0%.
    EXPECT_EQ(run({}), (CorpusRunner::Totals {0, 0, 0, false}));
    EXPECT_EQ(eventsOf(records()), QStringList {"end"});
    EXPECT_EQ(records().at(0).footprintMiB, 120);
    EXPECT_EQ(progress, QStringList {"[0/0] ok 0.0% partial 0.0% failed 0.0% modern 0.0%"});
    EXPECT_EQ(QFile(outPath() + "/listing.json").size(), 2); // "[]"
}

// a/x.wsz and b/x.wsz share content, so b/x.wsz is written as a duplicate of a/x.wsz. That record
// comes only after every chosen archive has its start and result. The totals read 3 files, 2
// archives chosen and 2 finished.
TEST_F(CorpusRunnerTest, DuplicatesAreWrittenAfterTheProcessedArchives)
{
    corpus.write("a/x.wsz", "same");
    corpus.write("b/x.wsz", "same");
    corpus.write("c.wsz", "other");
    EXPECT_EQ(run({}), (CorpusRunner::Totals {3, 2, 2, false}));
    EXPECT_EQ(eventsOf(records()), (QStringList {"start a/x.wsz", "result a/x.wsz ok", "start c.wsz",
                                                 "result c.wsz ok", "result b/x.wsz duplicate a/x.wsz", "end"}));

    const QList<CorpusRecord> all = records();
    const CorpusRecord& start = all.at(0);
    // i is the index in the sorted listing: a/x.wsz is 0, b/x.wsz is 1 and c.wsz is 2. That is why
    // c's start carries 2 and the duplicate carries 1.
    EXPECT_EQ(start.i, 0);
    // The name is the file name without .wsz, and the size is the 4 bytes of "same".
    EXPECT_EQ(start.name, "x");
    EXPECT_EQ(start.size, 4);
    EXPECT_EQ(start.t, 1700000000);
    // Only the result of a processed archive carries the museum page URL; the start and the
    // duplicate do not.
    EXPECT_FALSE(start.museumUrl);
    const CorpusRecord& result = all.at(1);
    EXPECT_EQ(result.museumUrl, QString(CorpusRunner::museumSkinPageBase) + *start.md5);
    // 2 ms parse plus 1 ms render, from okOutcome.
    EXPECT_EQ(result.ms, 3);
    EXPECT_EQ(result.footprintMiB, 120);
    EXPECT_EQ(result.entries, 3);
    EXPECT_FALSE(result.warnings);
    EXPECT_EQ(all.at(2).i, 2);
    const CorpusRecord& duplicate = all.at(4);
    EXPECT_EQ(duplicate.i, 1);
    EXPECT_EQ(duplicate.md5, start.md5);
    EXPECT_FALSE(duplicate.museumUrl);
}

TEST_F(CorpusRunnerTest, ThreeIdenticalCopiesGiveTwoDuplicatesOfTheFirst)
{
    // Three identical files give one archive to run and two duplicates, both pointing at the first
    // in path order.
    for (const char* name : {"a.wsz", "b.wsz", "c.wsz"})
        corpus.write(name, "same");
    EXPECT_EQ(run({}), (CorpusRunner::Totals {3, 1, 1, false}));
    EXPECT_EQ(eventsOf(records()), (QStringList {"start a.wsz", "result a.wsz ok", "result b.wsz duplicate a.wsz",
                                                 "result c.wsz duplicate a.wsz", "end"}));
}

TEST_F(CorpusRunnerTest, AFreshRunEmptiesEarlierResults)
{
    // A fresh run truncates results.jsonl, so the seeded result for old.wsz does not survive and
    // the archive is processed again.
    writeResults("{\"event\":\"result\",\"path\":\"old.wsz\",\"status\":\"ok\"}\n");
    corpus.write("old.wsz", "x");
    run({});
    EXPECT_EQ(eventsOf(records()), (QStringList {"start old.wsz", "result old.wsz ok", "end"}));
}

// a.wsz and c.wsz share content, which leaves a and b as the unique archives. Once the sample
// draws only b, c is dropped along with a, and no duplicate record is written for it.
TEST_F(CorpusRunnerTest, SampleSkipsDuplicatesOfUndrawnFiles)
{
    corpus.write("a.wsz", "A");
    corpus.write("b.wsz", "B");
    corpus.write("c.wsz", "A");
    std::uint64_t seed = 0;
    // Searches for the first seed whose one-of-two draw is index 1, so the test needs no
    // hard-coded seed value.
    while (CorpusSample::indices(2, 1, seed) != std::vector<qint64> {1})
        ++seed;
    CorpusRunner::Config config;
    config.sample = 1;
    config.seed = seed;
    // 3 files, but only the 1 drawn archive is chosen and finished.
    EXPECT_EQ(run(config), (CorpusRunner::Totals {3, 1, 1, false}));
    EXPECT_EQ(eventsOf(records()), (QStringList {"start b.wsz", "result b.wsz ok", "end"}));
}

TEST_F(CorpusRunnerTest, ResultsCarryTheOutcomeAndTheManifest)
{
    const QString md5 = "d41d8cd98f00b204e9800998ecf8427e"; // of the empty file
    corpus.write("s.wsz", "");
    // The manifest names the archive by its md5 in upper case and marks it nsfw. The result takes
    // nsfw from the manifest, and its museum URL uses that upper-case spelling.
    const QString manifest = out.write("m.jsonl", "{\"md5\":\"" + md5.toUpper().toLatin1() + "\",\"nsfw\":true}\n");
    onProcess = [](const QString&) {
        CorpusOutcome outcome;
        outcome.status = "partial";
        outcome.warnings = {"Missing balance.bmp"};
        outcome.fallbacks = {"note"};
        outcome.parseMs = 12.5;
        outcome.renderMs = 3;
        outcome.mainWindowComplete = false;
        return outcome;
    };
    CorpusRunner::Config config;
    config.manifest = manifest;
    run(config);
    const CorpusRecord result = records().at(1);
    // 12.5 ms parse plus 3 ms render. entries stays unset because the outcome left it unset.
    EXPECT_EQ(result.ms, 15.5);
    EXPECT_EQ(result.warnings, QStringList {"Missing balance.bmp"});
    EXPECT_EQ(result.fallbacks, QStringList {"note"});
    EXPECT_EQ(result.mainWindowComplete, false);
    EXPECT_EQ(result.nsfw, true);
    EXPECT_EQ(result.museumUrl, QString(CorpusRunner::museumSkinPageBase) + md5.toUpper());
    EXPECT_FALSE(result.entries);
}

TEST_F(CorpusRunnerTest, AnOutcomeWithoutTimingsGetsTheHooksWallTime)
{
    corpus.write("s.wsz", "x");
    onProcess = [this](const QString&) {
        clock->advance(0.25);
        CorpusOutcome outcome;
        outcome.status = "failed";
        outcome.error = "Unreadable archive: nope";
        return outcome;
    };
    run({});
    EXPECT_EQ(records().at(1).ms, 250);
    EXPECT_EQ(records().at(1).error, "Unreadable archive: nope");
}

// ---- progress ----

TEST_F(CorpusRunnerTest, ProgressAtMostEveryFiveSecondsAndAtTheEnd)
{
    // Each archive moves wall time by 2 s. c ends at 6 s, past five seconds, so [3/5] prints with
    // 2 of 3 ok (66.7%). d and e end at 8 and 10 s, less than five seconds after that line, so
    // only the final [5/5] follows, with 4 of 5 ok (80.0%).
    for (const char* name : {"a.wsz", "b.wsz", "c.wsz", "d.wsz", "e.wsz"})
        corpus.write(name, name);
    onProcess = [this](const QString& path) {
        clock->advanceWall(2);
        CorpusOutcome outcome = okOutcome();
        if (path.endsWith("b.wsz"))
            outcome.status = "failed";
        return outcome;
    };
    run({});
    EXPECT_EQ(progress, (QStringList {"[3/5] ok 66.7% partial 0.0% failed 33.3% modern 0.0%",
                                      "[5/5] ok 80.0% partial 0.0% failed 20.0% modern 0.0%"}));
}

TEST_F(CorpusRunnerTest, EveryThousandthArchiveReportsProgress)
{
    // Builds 2500 listing entries with distinct 32-digit hex md5s and no files behind them, which
    // the fake processing hook never opens. With the clock standing still, progress comes only
    // from the count: at 1000, at 2000 and at the final 2500.
    QList<CorpusFile> files;
    for (int i = 0; i < 2500; ++i)
        files.append({QString("s%1.wsz").arg(i, 4, 10, QChar('0')), QString("%1").arg(i, 32, 16, QChar('0')), 1});
    writeListing(files);
    EXPECT_EQ(run(resumed()), (CorpusRunner::Totals {2500, 2500, 2500, false}));
    EXPECT_EQ(progress, (QStringList {"[1000/2500] ok 100.0% partial 0.0% failed 0.0% modern 0.0%",
                                      "[2000/2500] ok 100.0% partial 0.0% failed 0.0% modern 0.0%",
                                      "[2500/2500] ok 100.0% partial 0.0% failed 0.0% modern 0.0%"}));
}

// ---- resume ----

TEST_F(CorpusRunnerTest, ResumingACompletedRunOnlyAppendsAnEndRecord)
{
    // The first run writes start a, result a, b as a duplicate, and end. Resuming runs nothing, so
    // processed still holds only the first run's a.wsz, and the file keeps its old bytes followed
    // by one new end record.
    corpus.write("a.wsz", "A");
    corpus.write("b.wsz", "A");
    run({});
    const QByteArray first = resultsBytes();

    CorpusRunner runner(corpus.path(), outPath(), resumed(), hooks(), {}, clock);
    EXPECT_EQ(runner.run(), (CorpusRunner::Totals {2, 1, 0, false}));
    EXPECT_EQ(processed, QStringList {"a.wsz"});
    EXPECT_TRUE(resultsBytes().startsWith(first));
    EXPECT_EQ(eventsOf(CorpusRunner::readRecords(resultsPath())).mid(4), QStringList {"end"});
}

TEST_F(CorpusRunnerTest, ResumeRepairsATornLastLine)
{
    // A last line cut off mid-JSON is kept and closed with a line break before new records are
    // appended. Reading skips it, so only the three new records show.
    corpus.write("a.wsz", "A");
    writeResults("{\"event\":\"start\",\"pa");
    run(resumed());
    const QByteArray bytes = resultsBytes();
    EXPECT_TRUE(bytes.startsWith("{\"event\":\"start\",\"pa\n{\"event\":\"start\""));
    EXPECT_EQ(eventsOf(records()), (QStringList {"start a.wsz", "result a.wsz ok", "end"}));
}

TEST_F(CorpusRunnerTest, ResumeRecordsADanglingStartAsCrashedAndGoesOn)
{
    // b.wsz has start records but no result, so resuming writes a crashed result for it, copying
    // i, name, size and md5 from its start. The run then goes on with c.wsz.
    corpus.write("a.wsz", "A");
    corpus.write("b.wsz", "B");
    corpus.write("c.wsz", "C");
    writeListing({{"a.wsz", "aaaa", 1}, {"b.wsz", "bbbb", 1}, {"c.wsz", "cccc", 1}});
    writeResults("{\"event\":\"result\",\"path\":\"x.wsz\",\"status\":\"timeout\"}\n"
                 "{\"event\":\"result\",\"path\":\"y.wsz\",\"status\":\"timeout\"}\n"
                 "{\"event\":\"result\",\"path\":\"z.wsz\",\"status\":\"crashed\"}\n"
                 "{\"event\":\"start\",\"i\":0,\"path\":\"a.wsz\",\"status\":null}\n"
                 "{\"event\":\"result\",\"i\":0,\"path\":\"a.wsz\",\"status\":\"ok\"}\n"
                 "{\"event\":\"start\",\"i\":1,\"path\":\"b.wsz\",\"name\":\"b\",\"md5\":\"bbbb\",\"size\":1}\n"
                 "{\"event\":\"start\",\"i\":1,\"path\":\"b.wsz\",\"name\":\"b\",\"md5\":\"bbbb\",\"size\":1}\n");
    EXPECT_EQ(run(resumed()), (CorpusRunner::Totals {3, 3, 1, false}));
    EXPECT_EQ(processed, QStringList {"c.wsz"});

    const QList<CorpusRecord> all = records();
    // The 7 old lines, then the crashed b, the start and result of c, and end.
    ASSERT_EQ(all.size(), 7 + 4);
    const CorpusRecord& crashed = all.at(7);
    EXPECT_EQ(crashed.event, "result");
    EXPECT_EQ(crashed.status, "crashed");
    EXPECT_EQ(crashed.path, "b.wsz");
    EXPECT_EQ(crashed.i, 1);
    EXPECT_EQ(crashed.name, "b");
    EXPECT_EQ(crashed.size, 1);
    EXPECT_EQ(crashed.restart, 4);
    EXPECT_EQ(crashed.museumUrl, QString(CorpusRunner::museumSkinPageBase) + "bbbb");
    EXPECT_EQ(eventsOf(all.mid(8)), (QStringList {"start c.wsz", "result c.wsz ok", "end"}));
}

TEST_F(CorpusRunnerTest, ProgressTotalSubtractsEveryFinishedPath)
{
    // One archive to run, minus two finished paths that the corpus does not hold, gives a total of
    // -1 in the progress line.
    corpus.write("a.wsz", "A");
    writeResults("{\"event\":\"result\",\"path\":\"gone1.wsz\",\"status\":\"ok\"}\n"
                 "{\"event\":\"result\",\"path\":\"gone2.wsz\",\"status\":\"duplicate\"}\n");
    run(resumed());
    EXPECT_EQ(progress, QStringList {"[1/-1] ok 100.0% partial 0.0% failed 0.0% modern 0.0%"});
}

TEST_F(CorpusRunnerTest, ResumeReusesTheSavedListing)
{
    // A saved listing wins over the folder. With a saved empty listing, a.wsz on disk is never
    // processed and the listing is left as it was.
    corpus.write("a.wsz", "A");
    writeListing({});
    EXPECT_EQ(run(resumed()), (CorpusRunner::Totals {0, 0, 0, false}));
    EXPECT_TRUE(processed.isEmpty());
    EXPECT_EQ(QFile(outPath() + "/listing.json").size(), 2);
}

TEST_F(CorpusRunnerTest, ResumeRescansWhenTheListingIsUnusable)
{
    // Two listings are discarded: a truncated one, and one naming the same path twice with
    // different md5s. In each case the corpus is scanned again, a.wsz is run, and the rewritten
    // listing starts with it.
    corpus.write("a.wsz", "A");
    for (const QByteArray& listing : {QByteArray("[{\"path\":"),
                                      QByteArray("[{\"path\":\"q.wsz\",\"md5\":\"1\",\"size\":1},"
                                                 "{\"path\":\"q.wsz\",\"md5\":\"2\",\"size\":1}]")}) {
        // Empties results.jsonl so each pass resumes with nothing finished.
        writeResults({});
        QFile file(outPath() + "/listing.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(listing);
        file.close();
        // Cleared so each pass checks only its own run.
        processed.clear();
        CorpusRunner runner(corpus.path(), outPath(), resumed(), hooks(), {}, clock);
        EXPECT_EQ(runner.run(), (CorpusRunner::Totals {1, 1, 1, false}));
        EXPECT_EQ(processed, QStringList {"a.wsz"});
        QFile saved(outPath() + "/listing.json");
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(CorpusFile::decodeListing(saved.readAll())->at(0).path, "a.wsz");
    }
}

// ---- the watchdog ----

TEST_F(CorpusRunnerTest, WatchdogTimesOutStrictlyAfterTheTimeout)
{
    struct Case {
        double timeout;
        const char* error;
    };
    // Each case uses its own folders and clock. hang.wsz sorts second, so its index is 1, and
    // y.wsz and z.wsz share content, giving 4 files and 3 archives.
    for (const Case c : {Case {10, "no result after 10.0 s"}, Case {2.5, "no result after 2.5 s"}}) {
        SCOPED_TRACE(c.error);
        TestSupport::TemporaryFolder folder;
        folder.write("a.wsz", "A");
        folder.write("hang.wsz", "H");
        folder.write("z.wsz", "Z");
        folder.write("y.wsz", "Z");
        auto testClock = std::make_shared<FakeCorpusClock>();
        // Replaces the fixture's clock so TearDown releases this one.
        clock = testClock;
        abortStatus = 0;
        // Inside the hook the clock first reaches exactly the timeout, then half a second past it;
        // only the second poll aborts, with status 124.
        onProcess = [&](const QString& path) {
            if (path.endsWith("hang.wsz")) {
                testClock->advance(c.timeout);
                testClock->poll(); // exactly the timeout: nothing
                EXPECT_EQ(abortStatus, 0);
                testClock->advance(0.5);
                testClock->poll(); // beyond it
                EXPECT_EQ(abortStatus, 124);
            }
            return okOutcome();
        };
        TestSupport::TemporaryFolder output;
        CorpusRunner::Config config;
        config.timeout = c.timeout;
        CorpusRunner runner(folder.path(), output.path(), config, hooks(), {}, testClock);
        // The run stops at hang.wsz: a is finished, the stop flag is set, and nothing is written
        // for y, for z or for the end.
        EXPECT_EQ(runner.run(), (CorpusRunner::Totals {4, 3, 1, true}));
        testClock->release();

        const QList<CorpusRecord> all = CorpusRunner::readRecords(runner.resultsPath());
        EXPECT_EQ(eventsOf(all), (QStringList {"start a.wsz", "result a.wsz ok", "start hang.wsz",
                                               "result hang.wsz timeout"}));
        const CorpusRecord& timeout = all.at(3);
        // The error gives the timeout with one decimal: 10.0 and 2.5.
        EXPECT_EQ(timeout.error, c.error);
        // The hook spent the timeout plus 0.5 s: 10500 ms in the 10 s case and 3000 ms in the 2.5
        // s case.
        EXPECT_EQ(timeout.ms, (c.timeout + 0.5) * 1000);
        EXPECT_EQ(timeout.name, "hang");
        EXPECT_EQ(timeout.i, 1);
        EXPECT_EQ(timeout.md5, all.at(2).md5);
        EXPECT_EQ(timeout.footprintMiB, 120);
        EXPECT_FALSE(timeout.museumUrl);
    }
}

TEST_F(CorpusRunnerTest, WatchdogStopsAFootprintAboveTheLimit)
{
    // The limit here is 4096 MiB, as the error text shows. A current footprint of exactly 4096
    // does not abort, but 4097 does, with status 125, and next.wsz is never started.
    corpus.write("grow.wsz", "G");
    corpus.write("next.wsz", "N");
    onProcess = [this](const QString&) {
        footprintNow = 4096;
        clock->poll();
        EXPECT_EQ(abortStatus, 0);
        footprintNow = 4097;
        peakFootprint = 5000;
        clock->poll();
        EXPECT_EQ(abortStatus, 125);
        return okOutcome();
    };
    EXPECT_EQ(run({}), (CorpusRunner::Totals {2, 2, 0, true}));
    const QList<CorpusRecord> all = records();
    EXPECT_EQ(eventsOf(all), (QStringList {"start grow.wsz", "result grow.wsz memory"}));
    EXPECT_EQ(all.at(1).error, "footprint over 4096 MiB");
    // The record carries the peak of 5000 rather than the current 4097, and ms is 0 because the
    // clock never moved.
    EXPECT_EQ(all.at(1).footprintMiB, 5000);
    EXPECT_EQ(all.at(1).ms, 0);
}

TEST_F(CorpusRunnerTest, WatchdogThreadIsNamed)
{
    // The hook calls waitForSleeper on the clock before listing threads, so the watchdog is looked
    // for while an archive is being processed.
    corpus.write("a.wsz", "A");
    bool listed = false;
    onProcess = [&](const QString&) {
        clock->waitForSleeper();
        listed = watchdogThreadListed();
        return okOutcome();
    };
    run({});
    EXPECT_TRUE(listed);
}

// ---- failures of the run ----

TEST_F(CorpusRunnerTest, RunningTwiceOrIntoAFileFails)
{
    // A runner runs only once, so the second call throws alreadyRun. An output path below a plain
    // file cannot be made, so that run throws outputFolderNotCreated and names the path.
    CorpusRunner runner(corpus.path(), outPath(), {}, hooks(), {}, clock);
    runner.run();
    try {
        runner.run();
        ADD_FAILURE() << "second run accepted";
    } catch (const CorpusRunError& error) {
        EXPECT_EQ(error.kind, CorpusRunError::Kind::alreadyRun);
    }

    const QString file = out.write("plain-file", "x");
    CorpusRunner intoFile(corpus.path(), file + "/sub", {}, hooks(), {}, clock);
    try {
        intoFile.run();
        ADD_FAILURE() << "run into a file accepted";
    } catch (const CorpusRunError& error) {
        EXPECT_EQ(error.kind, CorpusRunError::Kind::outputFolderNotCreated);
        EXPECT_TRUE(error.description().contains(file + "/sub"));
    }
}
