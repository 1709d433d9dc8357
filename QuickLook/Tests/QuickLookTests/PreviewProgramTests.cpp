/*
 * Runs the installed tavlen-preview program through InstalledPrograms and compares what it prints
 * or writes with what PreviewProvider gives for the same skin. Three modes are covered: the page
 * on standard output, a page folder at OUTDIR, and --open, which writes under the XDG cache folder
 * and then starts xdg-open. The exit codes checked are 0 for any page written (the failure page
 * included), 2 for usage errors, 3 for write failures and 4 when xdg-open cannot start. Each test
 * gets fresh inputs and outputs folders, and the fixture writes the complete skin into inputs
 * before every test.
 */
#include "InstalledPrograms.h"
#include "Preview/PreviewFolder.h"
#include "Preview/PreviewProvider.h"
#include "QuickLookFixtures.h"
#include "TestSupport/FifoWithoutWriter.h"
#include "TestSupport/TemporaryFolder.h"

#include "SkinKitTestSupport/SkinFactory.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using QuickLookFixtures::listing;
class PreviewProgramTest : public testing::Test {
protected:
    TestSupport::TemporaryFolder inputs;
    TestSupport::TemporaryFolder outputs;
    // Written when the fixture is constructed, after inputs, so members must stay declared in this
    // order.
    QString skin = QuickLookFixtures::completeSkin().writeWsz(inputs.path(), "Cool Skin.wsz");
};

TEST_F(PreviewProgramTest, PrintsExactlyThePage)
{
    const ProgramResult result = InstalledPrograms::run("tavlen-preview", {skin});

    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    // Byte-for-byte equality: the program prints the provider's HTML with its cid: references
    // unchanged, and nothing else.
    EXPECT_EQ(result.standardOutput, QuickLook::PreviewProvider::providePreview(skin).html);
    EXPECT_TRUE(result.standardError.isEmpty());
}

TEST_F(PreviewProgramTest, WritesAFolderThatABrowserOpens)
{
    const QString out = outputs.filePath("page");

    const ProgramResult result = InstalledPrograms::run("tavlen-preview", {skin, out});

    ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
    const QuickLook::PreviewReply reply = QuickLook::PreviewProvider::providePreview(skin);
    EXPECT_EQ(listing(out), (QStringList{"index.html", "main.png"}));
    EXPECT_EQ(outputs.read("page/main.png"), reply.attachments["main"].data);
    const QByteArray page = outputs.read("page/index.html");
    // The expected page is the provider's HTML with only the attribute reference rewritten to the
    // file name, and no cid: may remain anywhere.
    EXPECT_EQ(page, QByteArray(reply.html).replace("src=\"cid:main\"", "src=\"main.png\""));
    EXPECT_FALSE(page.contains("cid:"));
}

TEST_F(PreviewProgramTest, UnreadableSkinWritesTheFailurePageOnly)
{
    const QString broken = inputs.write("Classic.wsz", "not a ZIP archive");
    const QString out = outputs.filePath("page");

    const ProgramResult result = InstalledPrograms::run("tavlen-preview", {broken, out});

    // An unusable skin still counts as success: the program writes the failure page, with no
    // image, and the input stays untouched.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(listing(out), QStringList{"index.html"});
    EXPECT_TRUE(outputs.read("page/index.html").contains("<h1>Can't preview Classic</h1>"));
    EXPECT_EQ(inputs.read("Classic.wsz"), "not a ZIP archive");
}

// A FIFO named like a skin, which no process writes to, gets the failure page at once.
TEST_F(PreviewProgramTest, AFifoNamedLikeASkinGetsTheFailurePageAtOnce)
{
    // Opening a FIFO that has no writer would block, so the program must notice the file is not
    // regular before it reads.
    const TestSupport::FifoWithoutWriter fifo(inputs.filePath("Stuck.wsz"));

    const ProgramResult result = InstalledPrograms::run("tavlen-preview", {fifo.path()});

    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.standardOutput.contains(
        "<h1>Can't preview Stuck</h1>\n<p>Unreadable archive: Not a regular file</p>"))
        << result.standardOutput.toStdString();
}

TEST_F(PreviewProgramTest, HostileReadmeIsShownEscaped)
{
    SkinKitTestSupport::SkinFactory factory;
    factory.member("readme.txt", QuickLookFixtures::hostileReadme());
    const QString input = factory.writeWsz(inputs.path(), "hostile.wsz");
    const QString out = outputs.filePath("page");

    ASSERT_EQ(InstalledPrograms::run("tavlen-preview", {input, out}).exitCode, 0);

    const QByteArray page = outputs.read("page/index.html");
    // Markup from the readme must appear only as entities, and no raw script tag or quoted file
    // URL may remain in the page.
    EXPECT_TRUE(page.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_TRUE(page.contains("&lt;img src=&quot;file:///etc/passwd&quot;&gt;"));
    EXPECT_FALSE(page.contains("<script"));
    EXPECT_FALSE(page.contains("file:///etc/passwd\""));
}

TEST_F(PreviewProgramTest, WriteFailureExitsThreeAndLeavesNoFileOfTheRun)
{
    outputs.write("file", "mine");
    QDir(outputs.path()).mkpath("taken/index.html");
    // A regular file where the folder should be; a folder where the page should be.
    for (const QString& out : {outputs.filePath("file"), outputs.filePath("taken")}) {
        SCOPED_TRACE(out.toStdString());
        const ProgramResult result = InstalledPrograms::run("tavlen-preview", {skin, out});
        EXPECT_EQ(result.exitCode, 3);
        EXPECT_TRUE(result.standardError.startsWith("tavlen-preview: "))
            << result.standardError.toStdString();
    }
    // The user's own file and the blocking folder survive, and no other entry appears in the
    // outputs folder.
    EXPECT_EQ(outputs.read("file"), "mine");
    EXPECT_EQ(listing(outputs.filePath("taken")), QStringList{"index.html"});
    EXPECT_EQ(listing(outputs.path()), (QStringList{"file", "taken"}));
}

TEST_F(PreviewProgramTest, MalformedCommandLinesAreUsageErrors)
{
    // No arguments, three arguments, an empty INPUT, --open without an input, --open with an extra
    // output, and --open with an empty input.
    const QList<QStringList> cases = {{},           {skin, outputs.filePath("a"), "extra"}, {""},
                                      {"--open"},   {"--open", skin, outputs.filePath("a")},
                                      {"--open", ""}};
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ProgramResult result = InstalledPrograms::run(
            "tavlen-preview", arguments, {{"XDG_CACHE_HOME", outputs.filePath("cache")}});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.standardError, "usage: tavlen-preview INPUT [OUTDIR]\n"
                                        "       tavlen-preview --open INPUT\n");
        EXPECT_TRUE(result.standardOutput.isEmpty());
    }
    EXPECT_TRUE(listing(outputs.path()).isEmpty());
}

TEST_F(PreviewProgramTest, OpenSaysWhatStoppedIt)
{
    // Only the installed programs on PATH: no xdg-open to start.
    const QString onlyInstalled = InstalledPrograms::path("bin");
    const QString cache = outputs.filePath("cache");
    // The page folders for --open go under this fixed subfolder of XDG_CACHE_HOME.
    const QString pages = cache + "/co.quorbel.tavlen/Previews";

    const ProgramResult unopened = InstalledPrograms::run(
        "tavlen-preview", {"--open", skin}, {{"PATH", onlyInstalled}, {"XDG_CACHE_HOME", cache}});

    EXPECT_EQ(unopened.exitCode, 4);
    EXPECT_TRUE(unopened.standardError.startsWith("tavlen-preview: cannot start xdg-open: "))
        << unopened.standardError.toStdString();
    const QStringList written = listing(pages);
    // Exactly one page folder is written, whatever its generated name, and it holds the page and
    // its image.
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(listing(pages + '/' + written[0]), (QStringList{"index.html", "main.png"}));

    // A caches folder that cannot be made: nothing is written, nothing is opened.
    const QString blocked = outputs.write("blocked", "mine");
    const ProgramResult unwritten = InstalledPrograms::run(
        "tavlen-preview", {"--open", skin}, {{"PATH", onlyInstalled}, {"XDG_CACHE_HOME", blocked}});

    EXPECT_EQ(unwritten.exitCode, 3);
    EXPECT_TRUE(unwritten.standardError.startsWith("tavlen-preview: " + blocked.toUtf8()))
        << unwritten.standardError.toStdString();
    EXPECT_EQ(outputs.read("blocked"), "mine");
}

} // namespace
