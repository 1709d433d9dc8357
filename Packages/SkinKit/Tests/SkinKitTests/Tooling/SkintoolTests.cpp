// skintool end to end on a tiny corpus: each form's files, output and exit status.
#include "SkinKit/Rendering/PNGWriter.h"
#include "SkinKit/Tooling/CorpusRecord.h"
#include "SkinKit/Tooling/CorpusRunner.h"
#include "SkinKit/Tooling/CorpusSummary.h"
#include "SkinKitTestSupport/SkinFactory.h"
#include "TestSupport/TemporaryFolder.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace SkinKit;
using SkinKitTestSupport::SkinFactory;

namespace {

// Result of one tool run: exit code, plus stdout and stderr decoded as UTF-8, both of which the
// tests match as exact text.
struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

// Runs the binary at SKINTOOL_PATH with the given words. The environment asks for xcb and has no
// DISPLAY, so a run passes only if the tool chooses a display-free platform on its own. If the run
// is still going after 120 s it is killed and a failure is recorded, but whatever output was
// captured is still returned.
ToolRun skintool(const QStringList& words)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb"); // the tool must pick offscreen itself
    environment.remove("DISPLAY");
    // Qt warns on stderr without a runtime folder; the tool's own messages are what is checked.
    static const TestSupport::TemporaryFolder runtime;
    // The folder is static, so it is made once and shared by every run in the test process.
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(SKINTOOL_PATH), words);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "skintool did not end";
    }
    // A killed or crashed tool gives CrashExit; its stderr goes into the failure message so the
    // cause shows.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << process.readAllStandardError().toStdString();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// A clean skin whose region leaves the top-left pixel out of the window.
SkinFactory cleanSkin()
{
    // The region polygon runs from (1,1) to (275,116), so pixel (0,0) lies outside the window
    // shape and turns transparent when the region is applied.
    SkinFactory skin;
    skin.member("viscolor.txt", SkinFactory::visColorText(24))
        .member("pledit.txt", SkinFactory::cleanPlEditText())
        .member("region.txt", "[Normal]\nNumPoints=4\nPointList=1,1,275,1,275,116,1,116\n");
    return skin;
}

// Each test gets fresh temporary folders: corpus holds the input skins and out receives everything
// the tool writes.
class SkintoolTest : public testing::Test {
protected:
    TestSupport::TemporaryFolder corpus;
    TestSupport::TemporaryFolder out;
};

} // namespace

TEST_F(SkintoolTest, CorpusAndReportWriteTheirFiles)
{
    // The second skin sits in a subfolder and carries an extra member, so the corpus walk must
    // recurse and the two archives differ.
    cleanSkin().writeWsz(corpus.path(), "one.wsz");
    cleanSkin().member("readme.txt", "another").writeWsz(corpus.filePath("sub"), "two.wsz");
    const QString run = out.filePath("run");

    const ToolRun corpusRun = skintool({"corpus", corpus.path(), "--out", run, "--timeout", "30"});
    EXPECT_EQ(corpusRun.code, 0) << corpusRun.err.toStdString();
    EXPECT_TRUE(corpusRun.err.contains("[2/2] ok 100.0% partial 0.0% failed 0.0% modern 0.0%"));
    EXPECT_TRUE(QFile::exists(run + "/listing.json"));
    const QList<CorpusRecord> records = CorpusRunner::readRecords(run + "/results.jsonl");
    // Record 1 is a result for a clean skin and the last record is the end event.
    ASSERT_EQ(records.size(), 5);
    EXPECT_EQ(records.at(1).status, "ok");
    EXPECT_EQ(records.at(1).mainWindowComplete, true);
    EXPECT_EQ(records.last().event, "end");

    const QString env = out.write("env.json", "{\"os\":\"Debian 12\",\"cpu\":\"x86_64\"}");
    out.write("crashes/one.crash", "x");
    out.write("crashes/two.crash", "x");
    // Three files go into the crash folder, but crashLogs must be 2, so the dot-prefixed file is
    // not counted.
    out.write("crashes/.hidden", "x");
    const ToolRun pass = skintool({"corpus-report", run + "/results.jsonl", "--markdown", out.filePath("r.md"), "--json",
                               out.filePath("s.json"), "--env", env, "--crashes", out.filePath("crashes")});
    EXPECT_EQ(pass.code, 0) << pass.err.toStdString();
    const CorpusSummary summary = CorpusSummary::fromJson(out.read("s.json"));
    EXPECT_TRUE(summary.gatePass);
    EXPECT_EQ(summary.crashLogs, 2);
    EXPECT_EQ(summary.environment.value("os"), "Debian 12");
    EXPECT_TRUE(out.read("r.md").contains("| os | Debian 12 |\n"));
    EXPECT_TRUE(out.read("r.md").contains("(2 crash logs)"));

    // The unreadable archive makes a corpus of three skins. The corpus run still exits 0, but the
    // report gate fails with exit 3 because 2 of 3 complete is 66.7%, under 95%.
    corpus.write("broken.wsz", "not a zip");
    const ToolRun resumed = skintool({"corpus", corpus.path(), "--out", out.filePath("second")});
    EXPECT_EQ(resumed.code, 0);
    const ToolRun fail = skintool({"corpus-report", out.filePath("second/results.jsonl"), "--markdown",
                               out.filePath("f.md"), "--json", out.filePath("f.json")});
    EXPECT_EQ(fail.code, 3);
    EXPECT_TRUE(out.read("f.md").contains("gate: FAIL (crashes=0, sample complete=66.7% < 95%)\n"));
    EXPECT_FALSE(CorpusSummary::fromJson(out.read("f.json")).gatePass);
}

TEST_F(SkintoolTest, ReportRefusesBadInputsAndWritesNothing)
{
    // A results file with only an end event is valid, so each case below breaks exactly one other
    // input.
    const QString results = out.write("results.jsonl", "{\"event\":\"end\",\"t\":1}\n");
    const QString badEnv = out.write("env.json", "{\"os\":12}");
    struct Case {
        const char* id;
        QStringList words;
    };
    const Case cases[] = {
        {"missing results", {out.filePath("none.jsonl")}},
        {"env with a number", {results, "--env", badEnv}},
        {"env not json", {results, "--env", out.write("bad.json", "{")}},
        {"crashes not a folder", {results, "--crashes", out.filePath("nowhere")}},
        {"absurd times", {out.write("huge.jsonl", "{\"event\":\"result\",\"status\":\"ok\",\"ms\":1e308}\n"
                                                  "{\"event\":\"result\",\"status\":\"ok\",\"ms\":1e308}\n")}},
    };
    // Each bad input must give exit 1 and one stderr line prefixed "skintool: ", with neither
    // output file written. So every input has to be checked before anything is written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const ToolRun run = skintool(QStringList {"corpus-report"} + c.words
                                 + QStringList {"--markdown", out.filePath("r.md"), "--json", out.filePath("s.json")});
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.startsWith("skintool: ")) << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1);
        EXPECT_FALSE(QFile::exists(out.filePath("r.md")));
        EXPECT_FALSE(QFile::exists(out.filePath("s.json")));
    }
}

// Scale 2 turns the 275x116 main window into 550x232. Pixel (0,0) is outside the region and must
// be transparent, while (10,10) is inside and opaque.
TEST_F(SkintoolTest, SingleSkinWritesAClippedPng)
{
    const QString skin = cleanSkin().writeWsz(corpus.path(), "clean.wsz");
    const ToolRun run = skintool({"--png", out.filePath("x2.png"), "--scale", "2", skin});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, skin + ": ok\n");
    const QImage clipped = PNGWriter::read(out.filePath("x2.png"));
    EXPECT_EQ(clipped.size(), QSize(550, 232));
    EXPECT_EQ(qAlpha(clipped.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(clipped.pixel(10, 10)), 255);

    // With --no-region the image stays at 1x scale and the whole rectangle, corner included, is
    // opaque.
    EXPECT_EQ(skintool({"--png", out.filePath("whole.png"), "--no-region", "--state", "idle", skin}).code, 0);
    const QImage whole = PNGWriter::read(out.filePath("whole.png"));
    EXPECT_EQ(whole.size(), QSize(275, 116));
    EXPECT_EQ(qAlpha(whole.pixel(0, 0)), 255);
}

TEST_F(SkintoolTest, SingleSkinReportsWarningsAndErrors)
{
    // An undecodable EQMAIN sheet still loads, as partial with one warning, and exits 0. With -v
    // each warning is listed indented under the status line.
    const QString partial = SkinFactory().sheet("EQMAIN", SkinFactory::Format::undecodable).writeWsz(corpus.path(), "p.wsz");
    const ToolRun verbose = skintool({"-v", partial});
    EXPECT_EQ(verbose.code, 0);
    EXPECT_TRUE(verbose.out.startsWith(partial + ": partial (1 warnings)\n  Undecodable eqmain.bmp\n  "))
        << verbose.out.toStdString();

    // A file that is not a zip fails the run with exit 1, and the path and error go to stderr.
    const QString broken = corpus.write("broken.wsz", "not a zip");
    const ToolRun failed = skintool({broken});
    EXPECT_EQ(failed.code, 1);
    EXPECT_TRUE(failed.err.startsWith(broken + ": Unreadable archive: ")) << failed.err.toStdString();
}

// When --png names a folder, each skin's PNG mirrors its path under the corpus, and .png replaces
// the extension even when it is upper-case .WSZ.
TEST_F(SkintoolTest, FolderInputWritesAndComparesEverySkin)
{
    cleanSkin().writeWsz(corpus.path(), "a.wsz");
    cleanSkin().member("readme.txt", "b").writeWsz(corpus.filePath("deep"), "b.WSZ");
    const ToolRun references = skintool({"--png", out.filePath("refs"), corpus.path()});
    EXPECT_EQ(references.code, 0) << references.err.toStdString();
    EXPECT_TRUE(QFile::exists(out.filePath("refs/a.png")));
    EXPECT_TRUE(QFile::exists(out.filePath("refs/deep/b.png")));

    // The second run renders the same skins, so each of the two compares reports zero pixels
    // beyond tolerance.
    const ToolRun compared = skintool({"--png", out.filePath("again"), "--compare", out.filePath("refs"), corpus.path()});
    EXPECT_EQ(compared.code, 0) << compared.err.toStdString();
    EXPECT_EQ(compared.out.count("beyond tolerance outside ignored 0\n"), 2) << compared.out.toStdString();
    EXPECT_TRUE(compared.out.contains(": compared "));

    // With one reference removed, the compare run must fail with exit 1 and name the missing
    // reference path.
    ASSERT_TRUE(QFile::remove(out.filePath("refs/deep/b.png")));
    const ToolRun missing = skintool({"--png", out.filePath("again"), "--compare", out.filePath("refs"), corpus.path()});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains("no reference image at " + out.filePath("refs/deep/b.png")));
}

// Usage errors exit 2 and print exactly two non-empty stderr lines: the message, then the usage
// line of the form that was used.
TEST_F(SkintoolTest, UsageErrorsExitTwoWithTheUsageLine)
{
    struct Case {
        QStringList words;
        const char* message;
        const char* usage;
    };
    // Qt's own -platform option is refused as unknown, and --scale has an upper limit of 16.
    const Case cases[] = {
        {{"corpus"}, "missing <dir>", "usage: skintool corpus "},
        {{"corpus-report", "r.jsonl"}, "missing --markdown <report.md>", "usage: skintool corpus-report "},
        {{}, "missing <skin.wsz | folder>", "usage: skintool [-v|--verbose]"},
        {{"-platform", "offscreen", "a.wsz"}, "unknown option: -platform", "usage: skintool [-v|--verbose]"},
        {{"--png", "o.png", "--scale", "17", "a.wsz"}, "--scale above 16 is not supported", "usage: skintool [-v"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ToolRun run = skintool(c.words);
        EXPECT_EQ(run.code, 2);
        const QStringList lines = run.err.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << run.err.toStdString();
        EXPECT_EQ(lines[0], c.message);
        EXPECT_TRUE(lines[1].startsWith(c.usage));
    }
}
