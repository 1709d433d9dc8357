// What really ends a corpus run's process: the watchdog's _exit with 124 or 125, and a skin that
// kills the process, which a resumed run then records as crashed. Each case runs the probe
// program (a runner with the live abort and footprint) as a child process.
#include "SkinKit/Tooling/CorpusRecord.h"
#include "SkinKit/Tooling/CorpusRunner.h"
#include "TestSupport/TemporaryFolder.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace SkinKit;

namespace {

// How a probe child ended: a normal exit or a crash, and its exit code.
struct Exit {
    QProcess::ExitStatus status;
    int code;
};

// Starts the probe with mode, corpus and output folder as arguments and waits up to 120 seconds.
// On timeout it kills the child and adds a test failure, but still returns whatever status Qt then
// reports.
Exit runProbe(const QString& mode, const QString& corpus, const QString& out)
{
    QProcess probe;
    probe.start(QStringLiteral(CORPUS_PROBE_PATH), {mode, corpus, out});
    if (!probe.waitForFinished(120000)) {
        probe.kill();
        probe.waitForFinished();
        ADD_FAILURE() << "the probe did not end";
    }
    return {probe.exitStatus(), probe.exitCode()};
}

// Formats each record as "event path status", with absent fields as empty text. So "start a.wsz "
// keeps a trailing space and an end record becomes "end  ".
QStringList eventsOf(const QList<CorpusRecord>& records)
{
    QStringList lines;
    for (const CorpusRecord& record : records)
        lines.append(record.event + ' ' + record.path.value_or("") + ' ' + record.status.value_or(""));
    return lines;
}

// Gives each test fresh corpus and output folders and reads back the results.jsonl the probe wrote
// there.
class CorpusProcessTest : public testing::Test {
protected:
    QList<CorpusRecord> records() const { return CorpusRunner::readRecords(out.filePath("results.jsonl")); }

    TestSupport::TemporaryFolder corpus;
    TestSupport::TemporaryFolder out;
};

} // namespace

// The probe stops at hang.wsz: a timeout result is written and the process exits with 124, so
// z.wsz is never started. The elapsed ms is at least 11000 even though the message says 10.0 s.
TEST_F(CorpusProcessTest, AHangingArchiveEndsTheProcessWith124)
{
    corpus.write("a.wsz", "A");
    corpus.write("hang.wsz", "H");
    corpus.write("z.wsz", "Z");
    const Exit exit = runProbe("hang", corpus.path(), out.path());
    EXPECT_EQ(exit.status, QProcess::NormalExit);
    EXPECT_EQ(exit.code, 124);
    const QList<CorpusRecord> all = records();
    EXPECT_EQ(eventsOf(all), (QStringList {"start a.wsz ", "result a.wsz ok", "start hang.wsz ",
                                           "result hang.wsz timeout"}));
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all.last().error, "no result after 10.0 s");
    EXPECT_GE(*all.last().ms, 11000);
}

// Exit code 125 follows a footprint over the limit, which the test expects to exceed 64 MiB. Only
// the start record and the memory result are written.
TEST_F(CorpusProcessTest, GrowingPastTheMemoryLimitEndsTheProcessWith125)
{
    corpus.write("grow.wsz", "G");
    const Exit exit = runProbe("memory", corpus.path(), out.path());
    EXPECT_EQ(exit.status, QProcess::NormalExit);
    EXPECT_EQ(exit.code, 125);
    const QList<CorpusRecord> all = records();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.last().status, "memory");
    EXPECT_TRUE(all.last().error->startsWith("footprint over "));
    EXPECT_GT(*all.last().footprintMiB, 64);
}

// The first run dies during kill.wsz, leaving only its start record. The resumed run turns that
// open start into a crashed result with restart 1. It does not repeat a.wsz, finishes z.wsz,
// writes the end record and exits 0.
TEST_F(CorpusProcessTest, AKilledProcessIsRecordedAsCrashedOnResume)
{
    corpus.write("a.wsz", "A");
    corpus.write("kill.wsz", "K");
    corpus.write("z.wsz", "Z");
    const Exit killed = runProbe("kill", corpus.path(), out.path());
    EXPECT_EQ(killed.status, QProcess::CrashExit);
    EXPECT_EQ(eventsOf(records()), (QStringList {"start a.wsz ", "result a.wsz ok", "start kill.wsz "}));

    const Exit resumed = runProbe("resume", corpus.path(), out.path());
    EXPECT_EQ(resumed.status, QProcess::NormalExit);
    EXPECT_EQ(resumed.code, 0);
    const QList<CorpusRecord> all = records();
    EXPECT_EQ(eventsOf(all), (QStringList {"start a.wsz ", "result a.wsz ok", "start kill.wsz ",
                                           "result kill.wsz crashed", "start z.wsz ", "result z.wsz ok", "end  "}));
    ASSERT_EQ(all.size(), 7);
    EXPECT_EQ(all.at(3).restart, 1);
}
