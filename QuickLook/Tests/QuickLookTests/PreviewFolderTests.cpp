/*
 * Checks how PreviewFolder turns a preview reply into a folder a browser can open: the page's
 * attachment references are pointed at files, and the images and the page are written next to each
 * other. Each test builds the same reply with pageWithImage and checks the result with the shared
 * listing helper. The failure tests check that a failed write throws Support::AtomicFileError and
 * leaves nothing of that run behind, while anything already on disk is kept.
 */
#include "Preview/PreviewFolder.h"
#include "Preview/PreviewReply.h"
#include "QuickLookFixtures.h"
#include "TestSupport/TemporaryFolder.h"

#include "Support/AtomicFile.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using QuickLookFixtures::listing;
using QuickLook::PreviewFolder;
using QuickLook::PreviewReply;

PreviewReply pageWithImage()
{
    PreviewReply reply;
    // Only the first src="cid:main" is an attribute naming the attachment key; the bare cid:main
    // text, the cid:other reference with no attachment and the longer cid:mainly are decoys that
    // must stay untouched.
    reply.html = "<img src=\"cid:main\" width=\"550\"><p>cid:main src=\"cid:other\" "
                 "src=\"cid:mainly\"</p>";
    reply.attachments.insert("main", {"PNG bytes", "image/png"});
    return reply;
}

TEST(PreviewFolderTest, PointsOnlyTheAttachmentReferencesAtTheirFiles)
{
    // The PNG content type is what gives the file name its .png suffix, so "main" becomes
    // main.png.
    EXPECT_EQ(PreviewFolder::localHTML(pageWithImage()),
              "<img src=\"main.png\" width=\"550\"><p>cid:main src=\"cid:other\" "
              "src=\"cid:mainly\"</p>");
}

TEST(PreviewFolderTest, WritesTheImagesAndThePageIntoANewFolder)
{
    const TestSupport::TemporaryFolder folder;
    const QString out = folder.filePath("new/preview");

    // The out path is two levels below the temporary folder, neither of which exists yet, so write
    // must create the whole chain.
    PreviewFolder::write(pageWithImage(), out);

    EXPECT_EQ(listing(out), (QStringList{"index.html", "main.png"}));
    EXPECT_EQ(folder.read("new/preview/main.png"), "PNG bytes");
    EXPECT_EQ(folder.read("new/preview/index.html"), PreviewFolder::localHTML(pageWithImage()));
}

TEST(PreviewFolderTest, FailedPageWriteRemovesTheImagesOfThisRun)
{
    const TestSupport::TemporaryFolder folder;
    // A folder where the page should go: the last write fails.
    QDir(folder.path()).mkpath("out/index.html");

    EXPECT_THROW(PreviewFolder::write(pageWithImage(), folder.filePath("out")),
                 Support::AtomicFileError);
    // Only the blocking folder remains; main.png, written earlier in this run, must be gone again.
    EXPECT_EQ(listing(folder.filePath("out")), QStringList{"index.html"});
}

TEST(PreviewFolderTest, RegularFileInsteadOfTheFolderIsRefusedAndKept)
{
    const TestSupport::TemporaryFolder folder;
    const QString out = folder.write("out", "mine");

    try {
        PreviewFolder::write(pageWithImage(), out);
        ADD_FAILURE() << "no error";
    } catch (const Support::AtomicFileError& error) {
        // The error names the path that was refused and carries a reason.
        EXPECT_EQ(error.path, out);
        EXPECT_FALSE(error.reason.isEmpty());
    }
    EXPECT_EQ(folder.read("out"), "mine");
    EXPECT_EQ(listing(folder.path()), QStringList{"out"});
}

TEST(PreviewFolderTest, MissingParentIsNotLeftBehindAfterAFailure)
{
    const TestSupport::TemporaryFolder folder;
    folder.write("file", "x");
    // Below a regular file: nothing can be made, and nothing of this run remains.
    EXPECT_THROW(PreviewFolder::write(pageWithImage(), folder.filePath("file/a/b")),
                 Support::AtomicFileError);
    // The parent chain file/a/b cannot be created below a regular file, and the listing proves no
    // partial folders were made.
    EXPECT_EQ(listing(folder.path()), QStringList{"file"});
}

} // namespace
