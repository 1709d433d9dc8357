/*
 * Checks PreviewProvider::providePreview on a valid skin and on skins it cannot show. A valid skin
 * gives a titled HTML page with one PNG attachment, "main", which the page references as cid:main.
 * Any unusable skin gives a failure page with the same size and encoding and no attachments. The
 * title comes from the file name without .wsz and is escaped only inside the page.
 */
#include "Preview/PreviewProvider.h"
#include "QuickLookFixtures.h"
#include "TestSupport/TemporaryFolder.h"

#include "SkinKit/Rendering/PNGWriter.h"
#include "SkinKitTestSupport/SkinFactory.h"

#include <QBuffer>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

using QuickLook::PreviewProvider;
using QuickLook::PreviewReply;

// Decodes PNG bytes from memory to get their pixel size, or an empty size if they do not decode.
QSize pngSize(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "png");
    return reader.read().size();
}

TEST(PreviewProviderTest, ValidSkinGivesThePageWithTheRenderedWindow)
{
    const TestSupport::TemporaryFolder folder;
    const QString path = QuickLookFixtures::completeSkin().writeWsz(folder.path(), "Cool Skin.wsz");

    const PreviewReply reply = PreviewProvider::providePreview(path);

    // The title is the file name without its .wsz suffix.
    EXPECT_EQ(reply.title, "Cool Skin");
    EXPECT_EQ(reply.contentType, "text/html");
    EXPECT_EQ(reply.stringEncoding, "UTF-8");
    EXPECT_EQ(reply.contentSize, QSizeF(620, 560));
    EXPECT_TRUE(reply.html.contains("src=\"cid:main\""));
    EXPECT_TRUE(reply.html.contains("A skin for tests."));
    ASSERT_EQ(reply.attachments.keys(), QStringList{"main"});
    EXPECT_EQ(reply.attachments["main"].contentType, "image/png");
    // 1100 x 464 is the 275 x 116 main window rendered at four times its size.
    EXPECT_EQ(pngSize(reply.attachments["main"].data), QSize(1100, 464));
}

TEST(PreviewProviderTest, UnusableSkinGivesTheFailurePageWithoutAttachments)
{
    const TestSupport::TemporaryFolder folder;
    struct Case {
        QString path;
        QString title;
        QByteArray reason;
    };
    // Three ways a skin can be unusable: not a ZIP at all, a modern skin, and a ZIP without
    // classic bitmaps. Each failure page keeps the same 620 x 560 content size.
    const Case cases[] = {
        {folder.write("Classic.wsz", "plain text, no ZIP"), "Classic",
         "<p>Unreadable archive: "},
        {folder.write("Modern.wsz", QuickLookFixtures::modernSkinZip()), "Modern",
         "<p>Modern (Winamp 3/5) skin; not supported</p>"},
        {folder.write("Empty.wsz", QuickLookFixtures::bitmaplessZip()), "Empty",
         "<p>No classic skin bitmaps found</p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        const PreviewReply reply = PreviewProvider::providePreview(c.path);
        EXPECT_EQ(reply.title, c.title);
        EXPECT_EQ(reply.stringEncoding, "UTF-8");
        EXPECT_EQ(reply.contentSize, QSizeF(620, 560));
        // Headings and reasons are compared as UTF-8 bytes because the html field is a QByteArray.
        EXPECT_TRUE(reply.html.contains("<h1>Can't preview " + c.title.toUtf8() + "</h1>"));
        EXPECT_TRUE(reply.html.contains(c.reason)) << reply.html.toStdString();
        EXPECT_TRUE(reply.attachments.isEmpty());
    }
}

TEST(PreviewProviderTest, TitleKeepsMarkupCharactersThatThePageEscapes)
{
    const TestSupport::TemporaryFolder folder;
    const QString path = folder.write("a<b&\"c.wsz", "not a skin");

    const PreviewReply reply = PreviewProvider::providePreview(path);

    // The title keeps the raw characters, while the page shows them only as entities.
    EXPECT_EQ(reply.title, "a<b&\"c");
    EXPECT_TRUE(reply.html.contains("a&lt;b&amp;&quot;c"));
    EXPECT_FALSE(reply.html.contains("a<b"));
}

} // namespace
