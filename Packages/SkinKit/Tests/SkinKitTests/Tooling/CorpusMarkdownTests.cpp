// The markdown report: golden files for a populated and an empty summary, and the formatting
// rules one by one.
#include "SkinKit/Tooling/CorpusRecord.h"
#include "SkinKit/Tooling/CorpusReport.h"
#include "SkinKit/Tooling/CorpusSummary.h"
#include "CorpusSummaryFixture.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace SkinKit;

namespace {

// Reads a golden file from the test source folder. A missing file yields a marker string, so the
// comparison fails and names the file instead of crashing.
QString golden(const QString& name)
{
    QFile file(QStringLiteral(SKINKIT_TESTS_DIR "/Tooling/Golden/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing golden file " + name + ">";
    return QString::fromUtf8(file.readAll());
}

} // namespace

TEST(CorpusMarkdown, MatchesTheGoldenFiles)
{
    // Comparing std::string values makes gtest print both whole texts on a mismatch.
    EXPECT_EQ(CorpusReport::markdown(populatedSummary()).toStdString(), golden("corpus-report-populated.md").toStdString());
    CorpusSummary empty = CorpusReport::summarize({}, {}, 1000, 1, 0);
    EXPECT_EQ(CorpusReport::markdown(empty).toStdString(), golden("corpus-report-empty.md").toStdString());
}

// Each value is rounded to one decimal as printf would: 1234.56 ms becomes 1.2 s, 0.05 ms becomes
// 0.1, 59.95 s becomes 60.0 s, and a 0.25 share prints as 25.0%.
TEST(CorpusMarkdown, FormatsNumbersWithPrintfRounding)
{
    CorpusSummary s;
    s.timing.totalMs = 1234.56;
    s.timing.medianMs = 0.05;
    s.timing.wallSeconds = 59.95;
    s.failureClasses = {{"k", 1, 0.25, {}, ""}};
    const QString text = CorpusReport::markdown(s);
    EXPECT_TRUE(text.contains("| Total parse plus render | 1.2 s |\n"));
    EXPECT_TRUE(text.contains("| Median | 0.1 ms |\n"));
    EXPECT_TRUE(text.contains("| Total wall time | 60.0 s |\n"));
    EXPECT_TRUE(text.contains("| k | 1 | 25.0% |  |  |\n"));
}

// Environment rows sort by code point, so "A" and "B" come before "a". A pipe in a value is
// escaped with a backslash so it cannot split the table cell. With no environment, the table keeps
// only its header.
TEST(CorpusMarkdown, EnvironmentRowsAreSortedAndEscaped)
{
    CorpusSummary s;
    s.environment = {{"B", "2"}, {"a", "3"}, {"A", "1"}, {"os", "a|b"}};
    EXPECT_TRUE(CorpusReport::markdown(s).startsWith(
        "# Skin corpus report\n\n| | |\n|---|---|\n| A | 1 |\n| B | 2 |\n| a | 3 |\n| os | a\\|b |\n\n## Headline\n"));
    EXPECT_TRUE(CorpusReport::markdown(CorpusSummary()).startsWith(
        "# Skin corpus report\n\n| | |\n|---|---|\n\n## Headline\n"));
}

// With no crashed skins, the section says None and gives the crash log count. Once crashes exist
// it becomes a table, and the signature column stays empty in both rows here.
TEST(CorpusMarkdown, CrashSignaturesListCrashesOrCountLogs)
{
    CorpusSummary s;
    s.crashLogs = 3;
    EXPECT_TRUE(CorpusReport::markdown(s).contains(
        "\n## Crash signatures\n\nNone. Crashed, timed out or over-memory skins: 0 (3 crash logs).\n\n## Sample of "));
    s.crashed = {{"One", "1111", std::nullopt}, {"Two", "2222", "https://m/2"}};
    const QString text = CorpusReport::markdown(s);
    EXPECT_TRUE(text.contains("\n## Crash signatures\n\n| Skin | md5 | Signature |\n|---|---|---|\n"
                              "| One | 1111 | |\n| Two | 2222 | |\n\n## Sample of "));
    EXPECT_FALSE(text.contains("None."));
}

// The heading counts the slowest entries, and an empty list still prints the table header with no
// rows.
TEST(CorpusMarkdown, SlowestHeadingCountsItsEntries)
{
    CorpusSummary s;
    s.slowest = {{"a", "", 0, 0, 3, "ok"}, {"b", "", 0, 0, 2, "ok"}, {"c", "", 0, 0, 1, "ok"}};
    EXPECT_TRUE(CorpusReport::markdown(s).contains("\n## Slowest 3\n\n"));
    EXPECT_TRUE(CorpusReport::markdown(CorpusSummary()).contains(
        "\n## Slowest 0\n\n| Name | md5 | Size | Entries | ms | Status |\n|---|---|---|---|---|---|\n\n## Failure"));
}
