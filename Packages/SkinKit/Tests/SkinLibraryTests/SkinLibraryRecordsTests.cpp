/*
 * Checks the plain value types of the skin library. It covers the exact raw strings and declared
 * order of the status and phase enums, field-by-field equality and hashing of summaries, records
 * and counts, the two-grapheme rule for query text, and the wording and unusable-index
 * classification of library errors. Each test builds values directly and compares them, so no
 * files or event loop are involved.
 */
#include "SkinLibrary/SkinIndexCounts.h"
#include "SkinLibrary/SkinIndexProgress.h"
#include "SkinLibrary/SkinIndexSummary.h"
#include "SkinLibrary/SkinLibraryError.h"
#include "SkinLibrary/SkinQuery.h"
#include "SkinLibrary/SkinRecord.h"
#include "SkinLibrary/SkinStatus.h"

#include <gtest/gtest.h>

using namespace SkinLibrary;
using Support::allCases;
using Support::fromRawValue;

// Raw-value lookup is case-sensitive and rejects the empty string. allCases must list ok, partial,
// failed in that order, and every case must round-trip through rawValue and back.
TEST(SkinLibraryRecords, StatusRawValuesMatchExactly)
{
    EXPECT_EQ(fromRawValue<SkinStatus>(u"partial"), SkinStatus::partial);
    EXPECT_EQ(fromRawValue<SkinStatus>(u"ok"), SkinStatus::ok);
    EXPECT_EQ(fromRawValue<SkinStatus>(u"failed"), SkinStatus::failed);
    EXPECT_EQ(fromRawValue<SkinStatus>(u"OK"), std::nullopt);
    EXPECT_EQ(fromRawValue<SkinStatus>(u""), std::nullopt);
    const std::array<SkinStatus, 3> order{SkinStatus::ok, SkinStatus::partial, SkinStatus::failed};
    EXPECT_EQ(allCases<SkinStatus>, order);
    for (SkinStatus status : allCases<SkinStatus>)
        EXPECT_EQ(fromRawValue<SkinStatus>(rawValue(status)), status);
}

// Phases are checked by position, so reordering the enum or its raw strings fails this test even
// if each string still parses on its own.
TEST(SkinLibraryRecords, PhaseRawValuesMatchExactly)
{
    using Phase = SkinIndexProgress::Phase;
    EXPECT_EQ(fromRawValue<Phase>(u"done"), Phase::done);
    EXPECT_EQ(fromRawValue<Phase>(u"Done"), std::nullopt);
    const QStringList raw{"scanning", "indexing", "pruning", "hashing", "done"};
    for (size_t i = 0; i < allCases<Phase>.size(); ++i)
        EXPECT_EQ(rawValue(allCases<Phase>[i]), raw[static_cast<qsizetype>(i)]);
}

// A default summary equals one built from eight zero counts, a zero duration and false. Changing
// duration alone must change both equality and qHash, so the hash covers that field too.
TEST(SkinLibraryRecords, DefaultSummaryIsAllZero)
{
    const SkinIndexSummary zero{0, 0, 0, 0, 0, 0, 0, 0, 0.0, false};
    EXPECT_EQ(SkinIndexSummary(), zero);
    SkinIndexSummary timed;
    timed.duration = 0.5;
    EXPECT_NE(SkinIndexSummary(), timed);
    EXPECT_NE(qHash(SkinIndexSummary()), qHash(timed));
}

TEST(SkinLibraryRecords, QueryTextCountsGraphemeClusters)
{
    struct QueryTextCase {
        const char* id;
        QString text;
        bool hasText;
    };
    // hasText needs at least two grapheme clusters, not two UTF-16 units. e plus a combining acute
    // is two units but one cluster. The emoji outside the BMP is a surrogate pair that is still
    // one cluster. So both count as no text.
    const QueryTextCase cases[] = {
        {"empty", QString(), false},
        {"one letter", QStringLiteral("a"), false},
        {"letter and combining accent", QStringLiteral("e\u0301"), false},
        {"two letters", QStringLiteral("ab"), true},
        {"accented letter and a letter", QStringLiteral("e\u0301x"), true},
        {"one emoji of two units", QString::fromUcs4(U"\U0001F600"), false},
    };
    for (const auto& c : cases) {
        SkinQuery query;
        query.text = c.text;
        EXPECT_EQ(query.hasText(), c.hasText) << c.id;
    }
    // Only ok and partial skins are loadable; failed is left out.
    EXPECT_EQ(SkinQuery::loadable(), (QSet<SkinStatus>{SkinStatus::ok, SkinStatus::partial}));
}

TEST(SkinLibraryRecords, RecordsCompareEveryField)
{
    const SkinRecord plain(1, "h", "Name", std::nullopt, SkinStatus::ok, {}, 10, 1, "a.wsz", std::nullopt);
    // An absent md5 and a set one must differ in both equality and hash.
    SkinRecord withMD5 = plain;
    withMD5.md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
    EXPECT_NE(plain, withMD5);
    EXPECT_NE(qHash(plain), qHash(withMD5));
    // Setting readme to a null QString must still differ from plain, so a stored empty value is
    // not treated like the record's unset one.
    SkinRecord emptyReadme = plain;
    emptyReadme.readme = QString();
    EXPECT_NE(plain, emptyReadme);
    EXPECT_EQ(plain, SkinRecord(plain));
}

TEST(SkinLibraryRecords, CountsCompareEntryByEntry)
{
    // Both totals are 2 and only the partial entry moves from 0 to 1, so inequality proves the
    // per-status map is compared entry by entry.
    const SkinIndexCounts a{2, 2, {{SkinStatus::ok, 2}, {SkinStatus::partial, 0}, {SkinStatus::failed, 0}}};
    SkinIndexCounts b = a;
    EXPECT_EQ(a, b);
    b.byStatus[SkinStatus::partial] = 1;
    EXPECT_NE(a, b);
}

TEST(SkinLibraryError, DescriptionsAreExact)
{
    // Descriptions are user-facing text compared verbatim, including the SQLite code in
    // parentheses and both version numbers for an incompatible database.
    EXPECT_EQ(SkinLibraryError::sqlite(0, QStringLiteral("linked a file to an unknown skin")).description(),
              QStringLiteral("The skin index failed (SQLite 0): linked a file to an unknown skin"));
    EXPECT_EQ(SkinLibraryError::incompatibleDatabase(3, 2).description(),
              QStringLiteral("The skin index is from a newer version (3, this build reads 2). Reset it to rebuild."));
    EXPECT_EQ(SkinLibraryError::folderUnreadable(QStringLiteral("not a folder")).description(),
              QStringLiteral("The skins folder cannot be read: not a folder"));
    EXPECT_EQ(SkinLibraryError::passAlreadyRunning().description(),
              QStringLiteral("An index pass is already running."));
}

TEST(SkinLibraryError, UnusableIndexIsNewerDamagedOrNotADatabase)
{
    struct UnusableCase {
        const char* id;
        SkinLibraryError error;
        bool unusable;
    };
    // Only a newer schema and the two SQLite results labelled corrupt and not a database make the
    // index unusable. A busy or unopenable file, the store's own code-0 errors, and folder and
    // pass errors do not.
    const UnusableCase cases[] = {
        {"newer", SkinLibraryError::incompatibleDatabase(3, 2), true},
        {"corrupt", SkinLibraryError::sqlite(11, "database disk image is malformed"), true},
        {"not a database", SkinLibraryError::sqlite(26, "file is not a database"), true},
        {"busy", SkinLibraryError::sqlite(5, "database is locked"), false},
        {"cannot open", SkinLibraryError::sqlite(14, "unable to open database file"), false},
        {"store's own", SkinLibraryError::sqlite(0, "linked a file to an unknown skin"), false},
        {"folder", SkinLibraryError::folderUnreadable("gone"), false},
        {"pass", SkinLibraryError::passAlreadyRunning(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error.isUnusableIndex(), c.unusable) << c.id;
}
