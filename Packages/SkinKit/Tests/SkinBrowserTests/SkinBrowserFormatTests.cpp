// Count and duration labels, relative paths through links and missing files, file paths.
#include "SkinBrowser/SkinBrowserFormat.h"

#include "SkinLibraryTestSupport/SkinsFolderBuilder.h"

#include "TestSupport/TemporaryFolder.h"

#include <QDir>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

using SkinBrowser::SkinBrowserFormat;
using SkinLibraryTestSupport::SkinsFolderBuilder;

namespace {

// One row of the label table: the matching and total counts, each possibly unknown, the filter
// flag, and the expected label as UTF-8.
struct SkinBrowserCountLabelCase {
    const char* id;
    std::optional<qint64> matching;
    std::optional<qint64> total;
    bool isFiltered;
    const char* expected;
};

class SkinBrowserCountLabelTable : public ::testing::TestWithParam<SkinBrowserCountLabelCase> {};

TEST_P(SkinBrowserCountLabelTable, Formats)
{
    const SkinBrowserCountLabelCase& c = GetParam();
    EXPECT_EQ(SkinBrowserFormat::countLabel(c.matching, c.total, c.isFiltered), QString::fromUtf8(c.expected)) << c.id;
}

// A filtered label with either count at zero reads "No skins" and needs both counts, else it is
// empty; an unfiltered label uses the total when it is known and the matching count otherwise.
// Counts are grouped with commas, and there is no singular form, so a total of 1 gives "1 skins".
INSTANTIATE_TEST_SUITE_P(
    SkinBrowserFormat, SkinBrowserCountLabelTable,
    ::testing::Values(SkinBrowserCountLabelCase{"totalZeroFiltered", 5, 0, true, "No skins"},
                      SkinBrowserCountLabelCase{"matchingZeroFiltered", 0, 100, true, "No skins"},
                      SkinBrowserCountLabelCase{"matchingZeroNotFiltered", 0, std::nullopt, false, "No skins"},
                      SkinBrowserCountLabelCase{"filteredGrouped", 12, 1234, true, "12 of 1,234 skins"},
                      SkinBrowserCountLabelCase{"filteredTotalUnknown", 12, std::nullopt, true, ""},
                      SkinBrowserCountLabelCase{"filteredMatchingUnknown", std::nullopt, 40, true, ""},
                      SkinBrowserCountLabelCase{"matchingOnly", 12, std::nullopt, false, "12 skins"},
                      SkinBrowserCountLabelCase{"totalWins", 12, 1234567, false, "1,234,567 skins"},
                      SkinBrowserCountLabelCase{"nothingKnown", std::nullopt, std::nullopt, false, ""},
                      SkinBrowserCountLabelCase{"noSingular", std::nullopt, 1, false, "1 skins"}),
    [](const ::testing::TestParamInfo<SkinBrowserCountLabelCase>& info) { return std::string(info.param.id); });

// Halves round away from zero: 2500 µs gives 3 ms and 2499 µs gives 2 ms; whole seconds stay in
// milliseconds (12 s gives "12000 ms"), and an unknown duration gives nullopt.
TEST(SkinBrowserFormat, ElapsedLabelRoundsHalvesAwayFromZero)
{
    using namespace std::chrono;
    EXPECT_EQ(SkinBrowserFormat::elapsedLabel(microseconds(2500)), QStringLiteral("3 ms"));
    EXPECT_EQ(SkinBrowserFormat::elapsedLabel(microseconds(2499)), QStringLiteral("2 ms"));
    EXPECT_EQ(SkinBrowserFormat::elapsedLabel(nanoseconds(0)), QStringLiteral("0 ms"));
    EXPECT_EQ(SkinBrowserFormat::elapsedLabel(seconds(12)), QStringLiteral("12000 ms"));
    EXPECT_EQ(SkinBrowserFormat::elapsedLabel(std::nullopt), std::nullopt);
}

// The folder and the relative path are joined by exactly one slash, whether or not the folder ends
// with one.
TEST(SkinBrowserFormat, FileURLAppendsThePathAsAFile)
{
    EXPECT_EQ(SkinBrowserFormat::fileURL(QStringLiteral("/home/u/Skins"), QStringLiteral("a/x.wsz")),
              QStringLiteral("/home/u/Skins/a/x.wsz"));
    EXPECT_EQ(SkinBrowserFormat::fileURL(QStringLiteral("/home/u/Skins/"), QStringLiteral("x.wsz")),
              QStringLiteral("/home/u/Skins/x.wsz"));
}

// Each test gets a fresh temporary tree holding real files and symbolic links, so relativePath is
// checked against what the file system resolves.
class SkinBrowserRelativePath : public ::testing::Test {
protected:
    SkinBrowserRelativePath()
    {
        // Skins/a/b/x.wsz, Skins/sub/, Skins2/y.wsz, Outside/z.wsz, Skins/out → Outside,
        // Skins/linked → Skins/a/b, Via → Skins (the skins folder reached through a link).
        layout.file(QStringLiteral("Skins/a/b/x.wsz"))
            .folder(QStringLiteral("Skins/sub"))
            .file(QStringLiteral("Skins2/y.wsz"))
            .file(QStringLiteral("Outside/z.wsz"))
            .link(QStringLiteral("Skins/out"), layout.path(QStringLiteral("Outside")))
            .link(QStringLiteral("Skins/linked"), layout.path(QStringLiteral("Skins/a/b")))
            .link(QStringLiteral("Via"), layout.path(QStringLiteral("Skins")));
    }

    // Both arguments are named relative to the temporary folder, and the folder defaults to Skins.
    std::optional<QString> relative(const QString& file, const QString& folderName = QStringLiteral("Skins")) const
    {
        return SkinBrowserFormat::relativePath(layout.path(file), layout.path(folderName));
    }

    TestSupport::TemporaryFolder temporary;
    SkinsFolderBuilder layout{temporary.path()};
};

TEST_F(SkinBrowserRelativePath, InsideTheFolder)
{
    EXPECT_EQ(relative(QStringLiteral("Skins/a/b/x.wsz")), QStringLiteral("a/b/x.wsz"));
    // A missing file keeps its place: the trash flow of a file already gone depends on it.
    EXPECT_EQ(relative(QStringLiteral("Skins/a/gone.wsz")), QStringLiteral("a/gone.wsz"));
    EXPECT_EQ(relative(QStringLiteral("Skins/missing/deeper/gone.wsz")), QStringLiteral("missing/deeper/gone.wsz"));
    // Through a linked subfolder: the path of its target inside.
    EXPECT_EQ(relative(QStringLiteral("Skins/linked/x.wsz")), QStringLiteral("a/b/x.wsz"));
    // The skins folder itself reached through a link, from either side.
    EXPECT_EQ(relative(QStringLiteral("Via/a/b/x.wsz")), QStringLiteral("a/b/x.wsz"));
    // The folder argument can itself be the link Via, and the file is still placed inside it.
    EXPECT_EQ(relative(QStringLiteral("Skins/a/b/x.wsz"), QStringLiteral("Via")), QStringLiteral("a/b/x.wsz"));
    // "." and ".." segments are resolved before comparing, so this file is still inside.
    EXPECT_EQ(relative(QStringLiteral("Skins/./a/../a/b/x.wsz")), QStringLiteral("a/b/x.wsz"));
}

// The folder itself, however it is written (trailing slash, sub/..), is not a path inside it, and
// neither is a ".." that climbs out, the sibling Skins2 that shares the folder's name as a prefix,
// or anything reached through the out link to Outside.
TEST_F(SkinBrowserRelativePath, OutsideOrTheFolderItself)
{
    EXPECT_EQ(relative(QStringLiteral("Skins")), std::nullopt);
    EXPECT_EQ(relative(QStringLiteral("Skins/")), std::nullopt);
    EXPECT_EQ(relative(QStringLiteral("Skins/sub/..")), std::nullopt);
    EXPECT_EQ(relative(QStringLiteral("Skins/../x.wsz")), std::nullopt);
    EXPECT_EQ(relative(QStringLiteral("Skins2/y.wsz")), std::nullopt);
    EXPECT_EQ(relative(QStringLiteral("Skins/out/z.wsz")), std::nullopt);
    EXPECT_EQ(relative(QStringLiteral("Skins/out")), std::nullopt);
    // The file system root is outside any skins folder.
    EXPECT_EQ(SkinBrowserFormat::relativePath(QStringLiteral("/"), layout.path(QStringLiteral("Skins"))), std::nullopt);
}

} // namespace
