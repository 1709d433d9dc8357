// The skin library controller's texts and its strict reading of "last_scan".
#include "Controllers/SkinLibraryModel.h"

#include <gtest/gtest.h>

using Tavlen::SkinLibraryModel;
using SkinLibrary::SkinIndexCounts;
using SkinLibrary::SkinIndexProgress;
using SkinLibrary::SkinStatus;
using SkinLibraryTextPhase = SkinIndexProgress::Phase;

namespace {

// One row of the progress table: the expected text and fraction for an indexing flag and an
// optional progress report. nullopt means no text, or no fraction.
struct SkinLibraryProgressTextCase {
    const char* id;
    bool isIndexing;
    std::optional<SkinIndexProgress> progress;
    std::optional<QString> text;
    std::optional<double> fraction;
};

} // namespace

TEST(SkinLibraryTextsTest, ProgressTextsAndFractions)
{
    // When not indexing, both text and fraction are nullopt even with a report. While indexing
    // without a report, the text is the plain scanning line. Only the indexing phase with a
    // nonzero total gives a fraction: 10 of 40 gives 0.25, while 0 of 0 gives text but no
    // fraction.
    const std::vector<SkinLibraryProgressTextCase> cases{
        {"idle", false, SkinIndexProgress{SkinLibraryTextPhase::indexing, 40, 10, 120}, std::nullopt, std::nullopt},
        {"reset, no report", true, std::nullopt, QStringLiteral("Scanning\u2026"), std::nullopt},
        {"scanning", true, SkinIndexProgress{SkinLibraryTextPhase::scanning, 0, 0, 0},
         QStringLiteral("Scanning the folder\u2026"), std::nullopt},
        {"indexing", true, SkinIndexProgress{SkinLibraryTextPhase::indexing, 40, 10, 120},
         QStringLiteral("Indexing 10 of 40 changed files (120 in the folder)"), 0.25},
        {"indexing nothing", true, SkinIndexProgress{SkinLibraryTextPhase::indexing, 0, 0, 120},
         QStringLiteral("Indexing 0 of 0 changed files (120 in the folder)"), std::nullopt},
        {"pruning", true, SkinIndexProgress{SkinLibraryTextPhase::pruning, 40, 40, 120},
         QStringLiteral("Cleaning up\u2026"), std::nullopt},
        {"hashing", true, SkinIndexProgress{SkinLibraryTextPhase::hashing, 0, 7, 120},
         QStringLiteral("Checksumming 7 older skins\u2026"), std::nullopt},
        {"done", true, SkinIndexProgress{SkinLibraryTextPhase::done, 40, 40, 120000}, QStringLiteral("Done"),
         std::nullopt},
    };
    // SCOPED_TRACE tags any failure with the row's id, since all rows share one pair of checks.
    for (const SkinLibraryProgressTextCase& row : cases) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(SkinLibraryModel::progressText(row.isIndexing, row.progress), row.text);
        EXPECT_EQ(SkinLibraryModel::progressFraction(row.isIndexing, row.progress), row.fraction);
    }
}

TEST(SkinLibraryTextsTest, CountsAndStatusTexts)
{
    // The counts read as files, skins, then totals per status: 1500 files hold 1234 skins.
    const SkinIndexCounts large{1500, 1234, {{SkinStatus::ok, 1000}, {SkinStatus::partial, 200}, {SkinStatus::failed, 34}}};
    EXPECT_EQ(SkinLibraryModel::countsText(large, true), QStringLiteral("1234 skins in 1500 files"));
    // With no counts, the second argument picks the text: a chosen folder that is not indexed yet,
    // or no folder at all.
    EXPECT_EQ(SkinLibraryModel::countsText(std::nullopt, true), QStringLiteral("Not indexed yet"));
    EXPECT_EQ(SkinLibraryModel::countsText(std::nullopt, false), QStringLiteral("No folder chosen"));

    // A status missing from the map reads as 0; here that is the partial count.
    const SkinIndexCounts missingPartial{7, 7, {{SkinStatus::ok, 5}, {SkinStatus::failed, 2}}};
    EXPECT_EQ(SkinLibraryModel::statusText(missingPartial), QStringLiteral("5 ok, 0 partial, 2 failed"));
    EXPECT_EQ(SkinLibraryModel::statusText(large), QStringLiteral("1000 ok, 200 partial, 34 failed"));
    // With no counts there is no status text either.
    EXPECT_EQ(SkinLibraryModel::statusText(std::nullopt), std::nullopt);
}

TEST(SkinLibraryTextsTest, LastScanIsReadStrictly)
{
    const QDateTime instant(QDate(2025, 3, 1), QTime(17, 4, 5), Qt::UTC);
    // The offset forms below name the same instant as the Z form: 19:04 at +02:00 and 12:04 at
    // −05:00 are both 17:04 UTC.
    EXPECT_EQ(SkinLibraryModel::parseLastScan(QStringLiteral("2025-03-01T17:04:05Z")), instant);
    EXPECT_EQ(SkinLibraryModel::parseLastScan(QStringLiteral("2025-03-01T19:04:05+02:00")), instant);
    EXPECT_EQ(SkinLibraryModel::parseLastScan(QStringLiteral("2025-03-01T12:04:05-05:00")), instant);
    // The parsed value is held in UTC, whatever offset the text carried.
    EXPECT_EQ(SkinLibraryModel::parseLastScan(QStringLiteral("2025-03-01T17:04:05Z"))->timeSpec(), Qt::UTC);
    // Each of these strings is refused: no offset, a space as separator, fractional seconds, junk,
    // empty text, an impossible day, hour 24, a 24-hour offset, a trailing space, and a changed
    // first character.
    for (const char* text : {"2025-03-01T17:04:05", "2025-03-01 17:04:05Z", "2025-03-01T17:04:05.5Z", "x", "",
                             "2025-02-30T17:04:05Z", "2025-03-01T24:04:05Z", "2025-03-01T17:04:05+24:00",
                             "2025-03-01T17:04:05Z ", "\u0662025-03-01T17:04:05Z"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SkinLibraryModel::parseLastScan(QString::fromUtf8(text)), std::nullopt);
    }
}
