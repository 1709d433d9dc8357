/*
 * Tests for SkinPreviewPage::make, which turns a skin file into a title, an HTML page and a map of
 * attachments. A page that parses shows a heading, one image taken from the "main" attachment, the
 * skin's warnings as a list and at most one readme in a pre block. frame rebuilds the exact
 * skeleton the page must have, so any change to the page's markup or styles must be mirrored
 * there. Failure pages keep the same frame and put a heading and the error's description in the
 * body.
 */
#include "SkinKit/Pages/SkinPreviewPage.h"

#include "SkinKitTestSupport/SkinFactory.h"
#include "TestSupport/TemporaryFolder.h"

#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

using SkinKit::SkinArchive;
using SkinKit::SkinPreviewPage;
using SkinKitTestSupport::SkinFactory;

namespace {

// Returns the complete expected page for a title and body; the style block is compared byte for
// byte.
QString frame(const QString& title, const QString& body)
{
    return QStringLiteral(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>)")
        + title + QStringLiteral(R"(</title>
<style>
body { font: 13px -apple-system, sans-serif; margin: 20px; color: #222; background: #fff; }
h1 { font-size: 17px; margin: 0 0 12px; }
img { display: block; margin-bottom: 12px; }
pre { white-space: pre-wrap; font: 12px ui-monospace, Menlo, monospace; }
.warnings { color: #a15c00; }
@media (prefers-color-scheme: dark) { body { color: #ddd; background: #1e1e1e; } .warnings { color: #e0a040; } }
</style></head><body>
)") + body + QStringLiteral("</body></html>");
}

// The attachment is 1100 × 464 pixels and this tag draws it at 550 × 232, half its pixel size,
// with pixelated scaling.
const QString image = QStringLiteral(
    R"(<img src="cid:main" width="550" height="232" style="image-rendering: pixelated" alt="">)"
    "\n");

// Writes the archive under the given file name in a temporary folder and builds the page with
// default limits. The page title comes from that file name.
SkinPreviewPage preview(const SkinFactory& factory, const QString& fileName = "Clean.wsz")
{
    TestSupport::TemporaryFolder folder;
    return SkinPreviewPage::make(factory.writeWsz(folder.path(), fileName), SkinArchive::Limits::defaults());
}

// The text between <pre> and </pre>, or nothing when the page has no readme.
std::optional<QString> readmeOf(const SkinPreviewPage& page)
{
    const qsizetype start = page.html.indexOf("<pre>");
    if (start < 0)
        return std::nullopt;
    const qsizetype end = page.html.indexOf("</pre>\n", start);
    // Five is the length of "<pre>". The end is searched only after the start so the readme's own
    // text cannot match first.
    return page.html.mid(start + 5, end - start - 5);
}

TEST(SkinPreviewPage, CleanSkinShowsTitleAndImageOnly)
{
    const SkinPreviewPage page = preview(SkinFactory());
    EXPECT_EQ(page.title, "Clean");
    // With no warnings and no readme, the body holds only the heading and the image, and "main" is
    // the only attachment.
    EXPECT_EQ(page.html, frame("Clean", "<h1>Clean</h1>\n" + image));
    ASSERT_EQ(page.attachments.keys(), QStringList{"main"});
    const QImage main = QImage::fromData(page.attachments.value("main"), "PNG");
    EXPECT_EQ(main.size(), QSize(1100, 464));
}

TEST(SkinPreviewPage, WarningsAreListedInTheSkinsOrder)
{
    SkinFactory factory;
    factory.sheet("CBUTTONS", SkinFactory::Format::absent)
        .sheet("POSBAR", SkinFactory::Format::absent)
        .sheet("MONOSTER", SkinFactory::Format::undecodable);
    const SkinPreviewPage page = preview(factory, "Warned.wsz");
    // The undecodable monoster.bmp is listed before the missing sheets, following the skin's
    // warning order rather than the order the factory set them.
    EXPECT_EQ(page.html, frame("Warned", "<h1>Warned</h1>\n" + image + R"(<ul class="warnings">
<li>Undecodable monoster.bmp</li>
<li>Missing cbuttons.bmp</li>
<li>Missing posbar.bmp</li>
</ul>
)"));
    EXPECT_EQ(page.attachments.size(), 1);
}

TEST(SkinPreviewPage, ReadmeChoice)
{
    struct Case {
        const char* id;
        QStringList members;
        std::optional<QString> shown;
    };
    // A member named readme.txt wins in any folder or case. Otherwise the first .txt in name order
    // is taken. pledit.txt and viscolor.txt are not taken as readmes, and other extensions are not
    // considered.
    const QList<Case> cases{
        {"readmeFirst", {"a.txt", "readme.txt"}, "readme.txt"},
        {"firstInOrder", {"b.txt", "a.txt"}, "a.txt"},
        {"skinDataIsNoReadme", {"pledit.txt", "viscolor.txt"}, std::nullopt},
        {"readmeSortsBeforeReadmeFirst", {"readme_first.txt", "readme.txt"}, "readme.txt"},
        {"nestedAndUpperCase", {"Docs/README.TXT", "a.txt"}, "readme.txt"},
        {"notText", {"readme.ini"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SkinFactory factory;
        for (const QString& member : c.members)
            factory.member(member, QFileInfo(member).fileName().toLower().toUtf8());
        EXPECT_EQ(readmeOf(preview(factory)), c.shown) << c.id;
    }
}

TEST(SkinPreviewPage, ReadmeIsCutAtTwentyKilobytesOfUtf8)
{
    struct Case {
        const char* id;
        QByteArray bytes;
        QString shown;
    };
    // The limit is 20480 bytes. A longer text is cut at the last whole character inside it and
    // gets an ellipsis. For example, 20479 'a' followed by a two-byte é keeps the 20479 'a'. A
    // single Windows-1252 é byte is counted as its two UTF-8 bytes, so it is cut too.
    const QList<Case> cases{
        {"exactlyTheLimit", QByteArray(20480, 'a'), QString(20480, 'a')},
        {"oneByteMore", QByteArray(20481, 'a'), QString(20480, 'a') + "…"},
        {"cutInsideACharacter", QByteArray(20479, 'a') + "é", QString(20479, 'a') + "…"},
        {"cutInsideAFourByteCharacter", QByteArray(20478, 'a') + "😀", QString(20478, 'a') + "…"},
        {"windows1252CountsAsUtf8", QByteArray(20479, 'a') + "\xe9", QString(20479, 'a') + "…"},
    };
    for (const Case& c : cases) {
        SkinFactory factory;
        factory.member("readme.txt", c.bytes);
        EXPECT_EQ(readmeOf(preview(factory)), c.shown) << c.id;
    }
}

TEST(SkinPreviewPage, ReadmeEncodings)
{
    struct Case {
        const char* id;
        QByteArray bytes;
        std::optional<QString> shown;
    };
    // UTF-8 is tried first, then Windows-1252, where 0x80, 0x96 and 0x93 become €, – and “. The
    // bytes 0x81 and 0x8d are undefined there and leave no readme at all. A byte-order mark
    // selects UTF-16 in either byte order. An empty text, or a mark with nothing after it, shows
    // nothing.
    const QList<Case> cases{
        {"utf8", "caf\xc3\xa9", "café"},
        {"windows1252", "caf\xe9 \x80 \x96 \x93", "café € – “"},
        {"undefinedByte", "caf\xe9 \x81", std::nullopt},
        {"undefinedByteAlone", "\x8d", std::nullopt},
        {"empty", "", std::nullopt},
        {"utf16LittleEndian", QByteArray("\xff\xfe" "c\0a\0f\0\xe9\0", 10), "café"},
        {"utf16BigEndian", QByteArray("\xfe\xff" "\0c\0a\0f\0\xe9", 10), "café"},
        {"utf16OnlyTheMark", "\xff\xfe", std::nullopt},
    };
    for (const Case& c : cases) {
        SkinFactory factory;
        factory.member("readme.txt", c.bytes);
        EXPECT_EQ(readmeOf(preview(factory)), c.shown) << c.id;
    }
}

TEST(SkinPreviewPage, TextsFromTheArchiveAreEscaped)
{
    SkinFactory factory;
    factory.member("readme.txt", R"(a < b > c & "d" 'e')");
    // The title field keeps the raw name. In the markup, &, <, > and double quotes are escaped,
    // and single quotes are left as they are.
    const SkinPreviewPage page = preview(factory, "Tom & Jerry.wsz");
    EXPECT_EQ(page.title, "Tom & Jerry");
    EXPECT_TRUE(page.html.contains("<title>Tom &amp; Jerry</title>"));
    EXPECT_TRUE(page.html.contains("<h1>Tom &amp; Jerry</h1>"));
    EXPECT_EQ(readmeOf(page), R"(a &lt; b &gt; c &amp; &quot;d&quot; 'e')");
}

TEST(SkinPreviewPage, PageLoadsNothingFromOutside)
{
    SkinFactory factory;
    factory.member("readme.txt", R"(<script src="http://x/a.js"></script><link href="y"><a href="z">)");
    const SkinPreviewPage page = preview(factory, "<img src=x onerror=y>.wsz");
    // Every tag of the page's markup: escaped text holds no "<".
    QStringList tags;
    // Collecting every tag shows that the file name and readme add no markup. Only the frame's
    // tags and one img pointing at cid:main appear, and no CSS url( is present.
    const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    for (auto it = tag.globalMatch(page.html); it.hasNext();)
        tags.append(it.next().captured());
    const QStringList expected{"<!doctype html>", "<html>", "<head>", R"(<meta charset="utf-8">)",
                               "<title>", "</title>", "<style>", "</style>", "</head>", "<body>",
                               "<h1>", "</h1>", image.trimmed(), "<pre>", "</pre>", "</body>",
                               "</html>"};
    EXPECT_EQ(tags, expected);
    EXPECT_FALSE(page.html.contains("url("));
    EXPECT_TRUE(page.html.contains("&lt;script src=&quot;http://x/a.js&quot;&gt;"));
}

TEST(SkinPreviewPage, FailurePages)
{
    TestSupport::TemporaryFolder folder;
    const SkinArchive::Limits& limits = SkinArchive::Limits::defaults();

    // A file that is not a zip and a file that does not exist both give an "Unreadable archive"
    // page with no attachments. The error text after the colon is not checked.
    const SkinPreviewPage notZip =
        SkinPreviewPage::make(folder.write("Classic.wsz", "just some text"), limits);
    EXPECT_EQ(notZip.title, "Classic");
    EXPECT_TRUE(notZip.attachments.isEmpty());
    EXPECT_TRUE(notZip.html.startsWith(frame("Classic", "")
                                           .chopped(QStringLiteral("</body></html>").size())));
    EXPECT_TRUE(notZip.html.contains("\n<h1>Can't preview Classic</h1>\n<p>Unreadable archive: "));
    EXPECT_TRUE(notZip.html.endsWith("</p>\n</body></html>"));

    const SkinPreviewPage missing = SkinPreviewPage::make(folder.filePath("Gone.wsz"), limits);
    EXPECT_TRUE(missing.html.contains("<h1>Can't preview Gone</h1>\n<p>Unreadable archive: "));

    SkinFactory modern;
    modern.member("skin.xml", "<WinampAbstractionLayer/>");
    // Modern skins and skins with no bitmaps show the SkinError description. An archive holding
    // only a readme counts as having no bitmaps, and its readme is not shown.
    EXPECT_EQ(preview(modern, "Modern.wsz").html,
              frame("Modern", "<h1>Can't preview Modern</h1>\n"
                              "<p>Modern (Winamp 3/5) skin; not supported</p>\n"));

    SkinFactory empty = SkinFactory::withoutSheets();
    empty.member("readme.txt", "hello");
    const SkinPreviewPage noBitmaps = preview(empty, "Empty.wsz");
    EXPECT_EQ(noBitmaps.html, frame("Empty", "<h1>Can't preview Empty</h1>\n"
                                             "<p>No classic skin bitmaps found</p>\n"));
    EXPECT_TRUE(noBitmaps.attachments.isEmpty());
}

TEST(SkinPreviewPage, TitleDropsOnlyTheLastExtension)
{
    TestSupport::TemporaryFolder folder;
    const SkinArchive::Limits& limits = SkinArchive::Limits::defaults();
    // Only the last extension is removed, so the dot in "v1.2" stays. These files are never
    // written, yet the title is still set.
    EXPECT_EQ(SkinPreviewPage::make(folder.filePath("My Skin.wsz"), limits).title, "My Skin");
    EXPECT_EQ(SkinPreviewPage::make(folder.filePath("v1.2 Skin.wsz"), limits).title, "v1.2 Skin");
    EXPECT_EQ(SkinPreviewPage::make(folder.filePath("Don't.wsz"), limits).title, "Don't");
}

} // namespace
