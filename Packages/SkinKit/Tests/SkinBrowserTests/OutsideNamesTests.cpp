// Names that come from outside (track titles, museum file names) with marks around the characters
// that matter to HTML and to paths: a prepended concatenation mark before them, a combining mark
// after them, a zero-width joiner beside them. Each forms one user-perceived character with its
// neighbour, but a browser and the file system read code points, so the page's HTML and the file
// name are judged as those read them: the page parsed back to its text, the name made into a file.
// (Both the page and the museum's file names are reachable from this test executable.)
#include "SkinKit/Display/PlaylistHTML.h"
#include "SkinMuseum/MuseumDownloader.h"

#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

QString codePoint(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

// The texts of the document's paragraphs (blanks at their ends dropped), and whether any object (an image) was made.
struct ParsedPage {
    QStringList blocks;
    bool hasObject = false;
};

ParsedPage parse(const QString& html)
{
    QTextDocument document;
    document.setHtml(html);
    ParsedPage parsed;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        parsed.blocks.append(block.text().trimmed()); // the source's line feed reads as a space
    parsed.hasObject = document.toPlainText().contains(QChar::ObjectReplacementCharacter);
    return parsed;
}

TEST(OutsideNames, MarksAroundSpecialCharactersHideNothingFromThePageOrThePath)
{
    const char32_t prependedMarks[] = {0x0600, 0x0601, 0x0602, 0x0603, 0x0604, 0x0605,
                                       0x06DD, 0x070F, 0x08E2, 0x110BD};
    const QString specials[] = {QStringLiteral("<"), QStringLiteral("/"), QStringLiteral("\"")};
    const QString combining = codePoint(0x0301);
    const QString joiner = codePoint(0x200D);

    QList<QString> shapes; // each: the special character with marks around it
    for (const QString& special : specials) {
        for (const char32_t mark : prependedMarks) {
            shapes.append(codePoint(mark) + special);
            shapes.append(codePoint(mark) + special + combining);
        }
        shapes.append(special + combining);
        shapes.append(joiner + special + joiner);
        shapes.append(special + joiner + QStringLiteral("x"));
    }

    const QString md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
    for (const QString& shape : std::as_const(shapes)) {
        const QString name = QStringLiteral("Song ") + shape + QStringLiteral("img src=x onerror=alert(1)//b");
        SCOPED_TRACE(name.toStdString());

        // The page: the row reads back as exactly the name, and no element came out of it.
        const ParsedPage page = parse(SkinKit::PlaylistHTML::document({{name, 185.7}}));
        EXPECT_TRUE(page.blocks.contains(QStringLiteral("1. ") + name + QStringLiteral(" (3:05)")))
            << page.blocks.join(u'|').toStdString();
        EXPECT_FALSE(page.hasObject);

        // The file name: one file, directly in the folder.
        TestSupport::TemporaryFolder folder;
        const QString made =
            SkinMuseum::MuseumDownloader::sanitizedFilename(QStringLiteral("a") + shape + QStringLiteral("b"), md5);
        QFile file(QDir(folder.path()).filePath(made));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) << made.toStdString();
        file.close();
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  QStringList{made});
    }
}

} // namespace
