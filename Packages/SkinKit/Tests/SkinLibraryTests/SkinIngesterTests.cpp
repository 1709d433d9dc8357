/*
 * Checks SkinIngester::inspect on archives built by test helpers, comparing status, readme and
 * warnings. Archives that cannot be read, including a path with no file, become failed inspections
 * whose single warning starts with "Unreadable archive: ", rather than throwing. For partial skins
 * the warnings must be exactly the engine parser's own list. A second group drives
 * SkinReadme::extract over in-memory archives to fix how a readme is chosen, decoded, cleaned and
 * capped, and which engine files it never picks.
 */
#include "SkinLibrary/SkinIngester.h"
#include "SkinLibrary/SkinReadme.h"
#include "SkinLibraryTestSupport/SkinArchives.h"

#include "SkinKit/Skin.h"
#include "SkinKit/SkinParser.h"
#include "SkinKitTestSupport/SkinFactory.h"
#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

using namespace SkinLibrary;
using SkinLibraryTestSupport::SkinArchives;

namespace {

struct SkinIngesterCase {
    const char* id;
    QByteArray archive;
    SkinStatus status;
    std::optional<QString> readme;
    // The warnings field is checked only for cases that are neither partial nor the unreadable
    // archive.
    QStringList warnings; // for failed; partial compares with the engine's own list
};

} // namespace

TEST(SkinIngester, InspectionsFollowTheEngine)
{
    TestSupport::TemporaryFolder folder;
    const SkinIngesterCase cases[] = {
        {"not a ZIP", SkinArchives::notZip(), SkinStatus::failed, std::nullopt, {}},
        {"modern", SkinArchives::modern("Made for Winamp 5."), SkinStatus::failed, "Made for Winamp 5.",
         {"Modern (Winamp 3/5) skin; not supported"}},
        {"text only", SkinArchives::noBitmaps(), SkinStatus::failed, "Only text.", {"No classic skin bitmaps found"}},
        {"full", SkinArchives::ok(), SkinStatus::ok, std::nullopt, {}},
        // The 42-pixel playpaus.bmp of classic skins holds every lamp the main window shows.
        {"classic playpaus", SkinKitTestSupport::SkinFactory().sheetSize("PLAYPAUS", {42, 9}).zipBytes(),
         SkinStatus::ok, std::nullopt, {}},
        {"partial", SkinArchives::partial(), SkinStatus::partial, std::nullopt, {}},
    };
    // Each archive is written to a file named after its case, because inspect takes a path, not
    // bytes.
    for (const SkinIngesterCase& c : cases) {
        SCOPED_TRACE(c.id);
        const QString path = folder.write(QString::fromUtf8(c.id) + ".wsz", c.archive);
        const SkinInspection inspection = SkinIngester().inspect(path);
        EXPECT_EQ(inspection.status, c.status);
        EXPECT_EQ(inspection.readme, c.readme);
        // The text after the prefix comes from the archive reader, so only the prefix is checked.
        if (QByteArray(c.id) == "not a ZIP") {
            ASSERT_EQ(inspection.warnings.size(), 1);
            EXPECT_TRUE(inspection.warnings[0].startsWith("Unreadable archive: ")) << inspection.warnings[0].toStdString();
        } else if (c.status == SkinStatus::partial) {
            // The engine parses the same file with default limits, and the inspection must pass
            // its warnings through unchanged and in the same order.
            const QStringList engine =
                SkinKit::SkinParser::parse(path, SkinKit::SkinArchive::Limits::defaults()).warnings();
            EXPECT_FALSE(engine.isEmpty());
            EXPECT_EQ(inspection.warnings, engine);
        } else {
            EXPECT_EQ(inspection.warnings, c.warnings);
        }
    }
}

TEST(SkinIngester, AMissingFileIsAFailedInspectionNotAnException)
{
    TestSupport::TemporaryFolder folder;
    const SkinInspection inspection = SkinIngester().inspect(folder.filePath("gone.wsz"));
    EXPECT_EQ(inspection.status, SkinStatus::failed);
    ASSERT_EQ(inspection.warnings.size(), 1);
    EXPECT_TRUE(inspection.warnings[0].startsWith("Unreadable archive: "));
}

namespace {

struct SkinReadmeCase {
    const char* id;
    QList<std::pair<QString, QByteArray>> members;
    std::optional<QString> readme;
};

} // namespace

// The cases fix the rules. A readme-like name is preferred over other text files, and engine files
// are never chosen. Among other candidates the larger file wins, with equal sizes decided by name.
// Undefined bytes become U+FFFD, CR LF and lone CR become LF, NULs are dropped, trailing
// whitespace goes, and blank text gives an empty string rather than no value.
TEST(SkinReadme, PicksAndCleansTheReadme)
{
    // 100000 bytes is more than the cap, as the "capped" case expects only maxCharacters of them.
    const QByteArray hundredThousand(100000, 'a');
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, two UTF-16 units
    // The emoji starts at unit maxCharacters - 1, so a cut at maxCharacters would split its
    // surrogate pair. The expected text keeps the pair whole, making the result maxCharacters + 1
    // units long.
    const QByteArray straddling = QByteArray(SkinReadme::maxCharacters - 1, 'b') + emoji.toUtf8() + "tail";
    const SkinReadmeCase cases[] = {
        {"first keyword wins", {{"read me first.txt", "second"}, {"readme.txt", "first"}}, "first"},
        {"smallest keyword name", {{"readme.txt", "plain"}, {"a_readme.txt", "prefixed"}}, "prefixed"},
        {"third keyword", {{"read_me.nfo", "nfo"}, {"notes.txt", "bigger notes"}}, "nfo"},
        {"ignored only", {{"pledit.txt", "x"}, {"viscolor.txt", "y"}}, std::nullopt},
        {"no candidates", {{"main.bmp", "x"}}, std::nullopt},
        {"equal sizes by name", {{"notes.txt", QByteArray(300, 'n')}, {"info.txt", QByteArray(300, 'i')}},
         QString(300, u'i')},
        {"larger wins", {{"notes.txt", QByteArray(301, 'n')}, {"info.txt", QByteArray(300, 'i')}}, QString(301, u'n')},
        {"windows-1252", {{"readme.txt", "Caf\xE9"}}, QString::fromUtf8("Café")},
        {"undefined 1252 byte", {{"readme.txt", "a\x81z\xE9"}}, QString::fromUtf8("a\xEF\xBF\xBDz\xEF\xBF\xBD")},
        {"line ends", {{"readme.txt", "one\r\ntwo\rthree\n"}}, "one\ntwo\nthree"},
        {"NULs", {{"readme.txt", QByteArray("a\0b\0", 4)}}, "ab"},
        {"blank", {{"readme.txt", " \r\n\t \n"}}, QString()},
        {"capped", {{"readme.txt", hundredThousand}}, QString(SkinReadme::maxCharacters, u'a')},
        {"emoji at the cut", {{"readme.txt", straddling}}, QString(SkinReadme::maxCharacters - 1, u'b') + emoji},
    };
    for (const SkinReadmeCase& c : cases) {
        SCOPED_TRACE(c.id);
        QHash<QString, QByteArray> files;
        for (const auto& [name, bytes] : c.members)
            files.insert(name, bytes);
        // SkinArchive is built from the in-memory name-to-bytes map, so no ZIP file is needed.
        const std::optional<QString> readme = SkinReadme::extract(SkinKit::SkinArchive(files));
        ASSERT_EQ(readme.has_value(), c.readme.has_value());
        if (readme) {
            EXPECT_EQ(readme->size(), c.readme->size());
            // Comparing with == and printing only the first 80 characters keeps a failure from
            // dumping texts of the cap's length.
            EXPECT_TRUE(*readme == *c.readme) << readme->left(80).toStdString();
            // A lone surrogate would not survive the trip through UTF-8, so equality here shows
            // that no pair was split.
            EXPECT_EQ(QString::fromUtf8(readme->toUtf8()), *readme); // valid UTF-16 throughout
        }
    }
}

TEST(SkinReadme, IgnoresTheSixEngineFiles)
{
    // The ignored names are exactly these six.
    EXPECT_EQ(SkinReadme::ignored(), (QSet<QString>{"pledit.txt", "viscolor.txt", "region.txt", "winampmb.txt",
                                                    "pledit_example.txt", "mb.ini"}));
}
