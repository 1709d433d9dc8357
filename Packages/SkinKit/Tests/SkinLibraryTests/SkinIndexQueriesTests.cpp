/*
 * Exercises SkinIndexStore's read side on a real SQLite file. It covers mapping of stored columns
 * to SkinRecord, counts, and lookups by id, hash, path and MD5. It also covers listing and
 * full-text search through SkinQuery, the conversion of user text to a MATCH expression, neighbour
 * walking, random picks and error reporting. Most tests fill six skins with seven files through
 * IndexFixtures, then sometimes rewrite columns with raw SQL to reach states such as an unknown
 * status text. A trace callback and EXPLAIN QUERY PLAN check how statements are built, not only
 * what they return.
 */
#include "SkinLibrary/SkinIndexStore.h"
#include "SkinLibrary/SkinLibraryError.h"
#include "SkinLibraryTestSupport/IndexFixtures.h"
#include "SkinLibraryTestSupport/RawConnection.h"
#include "SkinLibraryTestSupport/SkinIndexStoreProbe.h"

#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace SkinLibrary;
using SkinLibraryTestSupport::FixtureSkin;
using SkinLibraryTestSupport::IndexFixtures;
using SkinLibraryTestSupport::RawConnection;

namespace {

// The three known statuses. Rows whose status text is none of them are still left out of listings
// filtered by this set.
const QSet<SkinStatus> queriesEveryStatus{SkinStatus::ok, SkinStatus::partial, SkinStatus::failed};

QStringList queriesNames(const QList<SkinRecord>& records)
{
    QStringList names;
    for (const SkinRecord& record : records)
        names.append(record.name);
    return names;
}

// Defaults to every known status, limit 100, offset 0.
SkinQuery queriesQuery(const QString& text, QSet<SkinStatus> statuses = queriesEveryStatus, qint64 limit = 100,
                       qint64 offset = 0)
{
    return SkinQuery{text, std::move(statuses), limit, offset};
}

struct SkinIndexQueriesFixture : testing::Test {
    TestSupport::TemporaryFolder folder;
    QString path = folder.filePath("index.sqlite");
    SkinIndexStore store{path};

    // Ids 1..6 in table order. Name order: Alpha(1), alpha(2), Beta Steel(3), delta(5), Gamma(4), Omega(6).
    void fillLibrary()
    {
        // Each entry gives name, status, warnings, readme, file paths and md5. "alpha" owns two
        // paths, so the store holds seven files. Only Gamma gets an md5.
        IndexFixtures::fill(store, {
            {"Alpha", SkinStatus::ok, {}, QStringLiteral("a readme about tigers"), {"alpha.wsz"}, {}},
            {"alpha", SkinStatus::partial, {"Missing sheet"}, {}, {"z/alpha2.wsz", "A/alpha2.wsz"}, {}},
            {"Beta Steel", SkinStatus::failed, {"Unreadable archive"}, {}, {"beta.wsz"}, {}},
            {"Gamma", SkinStatus::ok, {}, QStringLiteral("stripes"), {"gamma.wsz"}, IndexFixtures::md5For("g")},
            {"delta", SkinStatus::ok, {}, {}, {"delta.wsz"}, {}},
            {"Omega", SkinStatus::partial, {"w"}, {}, {"omega.wsz"}, {}},
        });
    }
};

// Counts the statements run on a connection, by their parameter count.
struct QueriesTraceCounter {
    QList<int> parameterCounts;
    // Called by sqlite3_trace_v2 as each statement starts. It records that statement's
    // bound-parameter count, and the return value is ignored for statement events.
    static int onTrace(unsigned, void* context, void* statement, void*)
    {
        static_cast<QueriesTraceCounter*>(context)->parameterCounts.append(
            sqlite3_bind_parameter_count(static_cast<sqlite3_stmt*>(statement)));
        return 0;
    }
};

} // namespace

// Inserts raw rows and reads them back. An unknown status text maps to failed. Warnings split on
// newlines and keep empty pieces ("a\n\nb" gives three, "\n" gives two empties), while an empty
// text gives none. An empty md5 reads as absent. A row with no files has fileCount 0 and an empty
// primaryPath.
TEST_F(SkinIndexQueriesFixture, RecordMappingOfStoredValues)
{
    struct RecordMappingCase {
        const char* id;
        const char* status;
        const char* warnings;
        const char* md5; // nullptr: NULL
        SkinStatus expectedStatus;
        QStringList expectedWarnings;
        std::optional<QString> expectedMD5;
    };
    const RecordMappingCase cases[] = {
        {"plain", "ok", "", nullptr, SkinStatus::ok, {}, std::nullopt},
        {"empty pieces kept", "partial", "a\n\nb", "", SkinStatus::partial, {"a", "", "b"}, std::nullopt},
        {"unknown status", "weird", "x", "0123456789abcdef0123456789abcdef", SkinStatus::failed, {"x"},
         QString("0123456789abcdef0123456789abcdef")},
        {"failed", "failed", "\n", nullptr, SkinStatus::failed, {"", ""}, std::nullopt},
    };
    for (const auto& c : cases) {
        store.reset();
        auto insert = store.database().temporaryStatement(
            "INSERT INTO skins(hash, name, readme, status, warnings, size, parser_version, first_indexed, md5) "
            "VALUES ('h', 'N', NULL, ?, ?, 7, 1, 0, ?)");
        insert->bind(1, QString(c.status));
        insert->bind(2, QString(c.warnings));
        insert->bind(3, c.md5 ? std::optional<QString>(c.md5) : std::nullopt);
        insert->step();
        const auto record = store.skin(store.database().lastInsertRowID());
        ASSERT_TRUE(record) << c.id;
        EXPECT_EQ(record->status, c.expectedStatus) << c.id;
        EXPECT_EQ(record->warnings, c.expectedWarnings) << c.id;
        EXPECT_EQ(record->md5, c.expectedMD5) << c.id;
        EXPECT_EQ(record->readme, std::nullopt) << c.id;
        EXPECT_EQ(record->fileCount, 0) << c.id;
        EXPECT_EQ(record->primaryPath, "") << c.id;
    }
}

// An empty store still lists every status with zero. After filling there are 7 files and 6 skins.
// Omega's unknown status counts in the skin total but in no status bucket: ok is Alpha, Gamma and
// delta.
TEST_F(SkinIndexQueriesFixture, CountsHoldEveryStatusAndSumEveryGroup)
{
    const SkinIndexCounts empty{0, 0, {{SkinStatus::ok, 0}, {SkinStatus::partial, 0}, {SkinStatus::failed, 0}}};
    EXPECT_EQ(store.counts(), empty);
    fillLibrary();
    store.database().execute("UPDATE skins SET status = 'weird' WHERE name = 'Omega'");
    const SkinIndexCounts filled{7, 6, {{SkinStatus::ok, 3}, {SkinStatus::partial, 1}, {SkinStatus::failed, 1}}};
    EXPECT_EQ(store.counts(), filled);
}

// Skin 2 owns two files. Its primary path is the smallest, "A/alpha2.wsz", because "A" sorts
// before "z". The same record comes back by id, by hash and from either path. filesForSkin lists
// the files in path order.
TEST_F(SkinIndexQueriesFixture, FullRecordFromEveryLookUp)
{
    fillLibrary();
    const SkinRecord expected(2, IndexFixtures::hashFor("alpha#1"), "alpha", std::nullopt, SkinStatus::partial,
                              {"Missing sheet"}, 1001, 2, "A/alpha2.wsz", std::nullopt);
    EXPECT_EQ(store.skin(2), expected);
    EXPECT_EQ(store.skinWithHash(expected.hash), expected);
    EXPECT_EQ(store.skinAtPath("z/alpha2.wsz"), expected);
    EXPECT_EQ(store.skin(99), std::nullopt);
    EXPECT_EQ(store.skinWithHash("nope"), std::nullopt);
    EXPECT_EQ(store.skinAtPath("nope.wsz"), std::nullopt);
    EXPECT_EQ(store.filesForSkin(2), (QList<FileStamp>{{"A/alpha2.wsz", 1001, 1.5e9}, {"z/alpha2.wsz", 1001, 1.5e9}}));
    EXPECT_EQ(store.skin(4)->md5, IndexFixtures::md5For("g"));
}

// Listings order by case-less name, then id. Filtering ok with limit 2 and offset 1 skips Alpha
// and gives delta, Gamma. Punctuation-only search text returns nothing.
TEST_F(SkinIndexQueriesFixture, FixedListingAndSearch)
{
    fillLibrary();
    EXPECT_EQ(queriesNames(store.skins(std::nullopt, 10, 0)),
              (QStringList{"Alpha", "alpha", "Beta Steel", "delta", "Gamma", "Omega"}));
    EXPECT_EQ(queriesNames(store.skins(SkinStatus::ok, 2, 1)), (QStringList{"delta", "Gamma"}));
    // Ranked: the shorter document (no readme) first.
    EXPECT_EQ(queriesNames(store.search("alp", std::nullopt, 10)), (QStringList{"alpha", "Alpha"}));
    EXPECT_EQ(queriesNames(store.search("tigers", SkinStatus::ok, 10)), QStringList{"Alpha"});
    EXPECT_EQ(queriesNames(store.search("tigers", SkinStatus::partial, 10)), QStringList());
    EXPECT_EQ(store.search("--- !!", std::nullopt, 10), QList<SkinRecord>());
}

// An empty status set, or a limit of 0 or below, gives nothing. A negative offset acts as 0. The
// one-letter "x", and "e" with a combining accent, list like empty text, so only the status filter
// applies. Loadable leaves out the failed Beta Steel.
TEST_F(SkinIndexQueriesFixture, ListingWithoutText)
{
    fillLibrary();
    const QStringList all{"Alpha", "alpha", "Beta Steel", "delta", "Gamma", "Omega"};
    EXPECT_EQ(store.skinsMatching(queriesQuery("", {})), QList<SkinRecord>());
    EXPECT_EQ(store.skinsMatching(queriesQuery("", queriesEveryStatus, 0)), QList<SkinRecord>());
    EXPECT_EQ(store.skinsMatching(queriesQuery("", queriesEveryStatus, -1)), QList<SkinRecord>());
    EXPECT_EQ(queriesNames(store.skinsMatching(queriesQuery(""))), all);
    EXPECT_EQ(queriesNames(store.skinsMatching(queriesQuery("x"))), all);
    EXPECT_EQ(queriesNames(store.skinsMatching(queriesQuery("", queriesEveryStatus, 2, -5))), all.mid(0, 2));
    EXPECT_EQ(queriesNames(store.skinsMatching(queriesQuery("", queriesEveryStatus, 2, 4))), all.mid(4, 2));
    EXPECT_EQ(queriesNames(store.skinsMatching(queriesQuery("", SkinQuery::loadable()))),
              (QStringList{"Alpha", "alpha", "delta", "Gamma", "Omega"}));
    EXPECT_EQ(queriesNames(store.skinsMatching(queriesQuery("e\u0301", {SkinStatus::failed}))),
              QStringList{"Beta Steel"});
    EXPECT_EQ(store.countMatching(queriesQuery("")), 6);
    EXPECT_EQ(store.countMatching(queriesQuery("x", SkinQuery::loadable())), 5);
    EXPECT_EQ(store.countMatching(queriesQuery("", {})), 0);
}

// Words match as case-less prefixes in any order. Readme text is searched too: "tig" finds Alpha.
// Results follow rank, so alpha comes before Alpha, and limit 1 with offset 1 therefore gives
// Alpha.
TEST_F(SkinIndexQueriesFixture, SearchWithText)
{
    fillLibrary();
    EXPECT_EQ(queriesNames(store.skinsMatching(queriesQuery("al"))), (QStringList{"alpha", "Alpha"}));
    EXPECT_EQ(queriesNames(store.skinsMatching(queriesQuery("ALPHA", {SkinStatus::partial}))), QStringList{"alpha"});
    EXPECT_EQ(queriesNames(store.skinsMatching(queriesQuery("steel be"))), QStringList{"Beta Steel"});
    EXPECT_EQ(queriesNames(store.skinsMatching(queriesQuery("tig"))), QStringList{"Alpha"});
    EXPECT_EQ(queriesNames(store.skinsMatching(queriesQuery("al", queriesEveryStatus, 1, 1))), QStringList{"Alpha"});
    EXPECT_EQ(store.skinsMatching(queriesQuery("--- !!")), QList<SkinRecord>());
    EXPECT_EQ(store.countMatching(queriesQuery("--- !!")), 0);
    EXPECT_EQ(store.countMatching(queriesQuery("al")), 2);
    EXPECT_EQ(store.countMatching(queriesQuery("al", {SkinStatus::ok})), 1);
}

// With every status and text, the count comes from full-text rows alone, so the 'weird' Alpha
// still counts (2). The listing and a count with explicit statuses both leave it out.
TEST_F(SkinIndexQueriesFixture, CountWithTextAndAllStatusesCountsFullTextRows)
{
    fillLibrary();
    // A status text written elsewhere: listed under no status, yet a full-text row.
    store.database().execute("UPDATE skins SET status = 'weird' WHERE name = 'Alpha'");
    EXPECT_EQ(store.countMatching(queriesQuery("alpha")), 2);
    EXPECT_EQ(store.countMatching(queriesQuery("alpha", {SkinStatus::ok, SkinStatus::partial})), 1);
    EXPECT_EQ(queriesNames(store.skinsMatching(queriesQuery("alpha"))), QStringList{"alpha"});
}

// Splits on whitespace (including U+3000) and NUL. It keeps only tokens that contain a letter or
// digit, so a lone combining mark or emoji is dropped. Each kept token is double-quoted, with
// inner quotes doubled, and gets a trailing star. So foo "bar" becomes "foo"* """bar"""*, and
// operators and column prefixes become plain text.
TEST(SkinIndexQueries, MatchExpressions)
{
    struct MatchExpressionCase {
        const char* id;
        QString text;
        std::optional<QString> expected;
    };
    const MatchExpressionCase cases[] = {
        {"quoted second word", "foo   \"bar\"", QString(R"q("foo"* """bar"""*)q")},
        {"punctuation only", "--- !!", std::nullopt},
        {"empty", "", std::nullopt},
        {"spaces", " \t\n\u3000", std::nullopt},
        {"operators lose meaning", "NEAR(a b) AND OR NOT", QString(R"q("NEAR(a"* "b)"* "AND"* "OR"* "NOT"*)q")},
        {"colon and star", "name:foo* ^bar", QString(R"q("name:foo*"* "^bar"*)q")},
        {"hyphenated", "-foo-bar", QString(R"q("-foo-bar"*)q")},
        {"ideographic space splits", "a\u3000b", QString(R"q("a"* "b"*)q")},
        {"digits count", "42 --", QString(R"q("42"*)q")},
        {"lone combining mark dropped", "\u0301 ab", QString(R"q("ab"*)q")},
        {"emoji dropped", QString::fromUcs4(U"\U0001F3B5 \U0001F3B5x"), QString::fromUcs4(U"\"\U0001F3B5x\"*")},
        {"NUL separates", QString("a") + QChar(0) + "b", QString(R"q("a"* "b"*)q")},
        {"letter beyond the BMP", QString::fromUcs4(U"\U0001D49C"), QString::fromUcs4(U"\"\U0001D49C\"*")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SkinIndexStore::matchExpression(c.text), c.expected) << c.id;
}

// None of these texts may throw, whether all statuses or only ok are asked for.
TEST_F(SkinIndexQueriesFixture, BadSearchTextNeverFails)
{
    fillLibrary();
    const QString texts[] = {
        "\"",       "\"\"\"",      "'",          ":",          "name:",         "(",        ")",
        "*",        "**",          "^",          "-",          "--",            "NEAR",     "NEAR(",
        "AND",      "OR",          "NOT",        "a AND",      "a OR b",        "NOT a",    "a*b",
        "\u0301\u0301", QString::fromUcs4(U"\U0001F600\U0001F600"), QString("a") + QChar(0) + "b",
        QString(QChar(0)) + QChar(0), "{name}: x", "x + y", "\"unterminated", "a\"b\"c", "readme:tigers",
    };
    for (const QString& text : texts) {
        for (const auto& statuses : {queriesEveryStatus, QSet<SkinStatus>{SkinStatus::ok}}) {
            EXPECT_NO_THROW(store.skinsMatching(queriesQuery(text, statuses))) << text.toStdString();
            EXPECT_NO_THROW(store.countMatching(queriesQuery(text, statuses))) << text.toStdString();
        }
    }
    // A column filter written by a user is only text.
    EXPECT_EQ(store.countMatching(queriesQuery("readme:tigers")), 0);
}

TEST_F(SkinIndexQueriesFixture, RankedUpToTwoThousandMatchesThenByName)
{
    // Every skin holds "pivot" once in a two-word name, but "Zulu" holds it four times: first by
    // bm25, last by name.
    QList<IngestOutcome> outcomes;
    for (int i = 0; i < 2001; ++i) {
        // Numbers are zero-padded to four digits, so name order equals number order and Zulu sorts
        // after all of them.
        const QString name = i == 0 ? QStringLiteral("Zulu pivot pivot pivot pivot") : QStringLiteral("Name%1 pivot").arg(i, 4, 10, QChar('0'));
        outcomes.append(IngestOutcome::parsed({QStringLiteral("p%1.wsz").arg(i), 1, 1}, IndexFixtures::hashFor(name),
                                              name, std::nullopt, SkinStatus::ok, {}, 1, ""));
    }
    // Zulu is included among these 2000 skins. The probe reports the query as not broad, and bm25
    // puts Zulu first.
    store.apply(outcomes.mid(0, 2000));
    EXPECT_FALSE(SkinIndexStoreProbe::isBroad(store, "\"pivot\"*"));
    EXPECT_EQ(queriesNames(store.skinsMatching(queriesQuery("pivot", queriesEveryStatus, 2))),
              (QStringList{"Zulu pivot pivot pivot pivot", "Name0001 pivot"}));
    EXPECT_EQ(store.countMatching(queriesQuery("pivot")), 2000);

    // The 2001st match makes the query broad. Results fall back to name order, putting Zulu last,
    // at offset 2000.
    store.apply(outcomes.mid(2000));
    EXPECT_TRUE(SkinIndexStoreProbe::isBroad(store, "\"pivot\"*"));
    EXPECT_EQ(queriesNames(store.skinsMatching(queriesQuery("pivot", queriesEveryStatus, 2))),
              (QStringList{"Name0001 pivot", "Name0002 pivot"}));
    EXPECT_EQ(queriesNames(store.skinsMatching(queriesQuery("pivot", queriesEveryStatus, 2, 2000))),
              (QStringList{"Zulu pivot pivot pivot pivot"}));
    EXPECT_EQ(store.countMatching(queriesQuery("pivot")), 2001);
}

// Neighbours follow case-less name, then id, and wrap at both ends. From a skin outside the
// statuses, the walk starts at that skin's own position. From an unknown id, next gives the first
// skin and previous the last. A single match is its own neighbour, and an empty status set gives
// none.
TEST_F(SkinIndexQueriesFixture, NeighbourWalk)
{
    fillLibrary();
    using D = SkinNeighborDirection;
    struct NeighbourCase {
        const char* id;
        qint64 from;
        D direction;
        QSet<SkinStatus> statuses;
        std::optional<QString> expected;
    };
    const QSet<SkinStatus> loadable = SkinQuery::loadable();
    const NeighbourCase cases[] = {
        {"next by case-less name", 1, D::next, queriesEveryStatus, QString("alpha")},
        {"same name other case, by id", 2, D::previous, queriesEveryStatus, QString("Alpha")},
        {"skips other statuses", 2, D::next, loadable, QString("delta")},
        {"from a skin outside the statuses", 3, D::next, loadable, QString("delta")},
        {"last wraps to first", 6, D::next, queriesEveryStatus, QString("Alpha")},
        {"first wraps to last", 1, D::previous, queriesEveryStatus, QString("Omega")},
        {"unknown id, next", 99, D::next, loadable, QString("Alpha")},
        {"unknown id, previous", 99, D::previous, loadable, QString("Omega")},
        {"one matching skin is its own neighbour", 3, D::next, {SkinStatus::failed}, QString("Beta Steel")},
        {"no skin of the statuses", 1, D::next, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = store.neighbor(c.from, c.direction, c.statuses);
        EXPECT_EQ(found ? std::optional<QString>(found->name) : std::nullopt, c.expected) << c.id;
    }
    store.database().execute("UPDATE skins SET status = 'ok' WHERE status = 'failed'");
    EXPECT_EQ(store.neighbor(1, D::next, {SkinStatus::failed}), std::nullopt);

    // Stepping visits every skin once, both case twins included.
    QStringList visited;
    // Starts at Alpha, id 1. Six steps cover all six skins, and the sixth wraps back to Alpha.
    qint64 current = 1;
    for (int step = 0; step < 6; ++step) {
        const auto next = store.neighbor(current, D::next, queriesEveryStatus);
        ASSERT_TRUE(next);
        visited.append(next->name);
        current = next->id;
    }
    EXPECT_EQ(visited, (QStringList{"alpha", "Beta Steel", "delta", "Gamma", "Omega", "Alpha"}));
}

// An empty store or an empty status set gives nothing. Beta Steel is the only failed skin, so
// every failed pick returns it. randomSkinWithStatus with no status picks from all skins.
TEST_F(SkinIndexQueriesFixture, RandomPicks)
{
    EXPECT_EQ(store.randomSkin(queriesEveryStatus), std::nullopt);
    EXPECT_EQ(store.randomSkinWithStatus(std::nullopt), std::nullopt);
    fillLibrary();
    EXPECT_EQ(store.randomSkin({}), std::nullopt);
    for (int round = 0; round < 10; ++round) {
        EXPECT_EQ(store.randomSkin({SkinStatus::failed})->name, "Beta Steel");
        EXPECT_EQ(store.randomSkinWithStatus(SkinStatus::failed)->name, "Beta Steel");
        EXPECT_NE(store.randomSkin(SkinQuery::loadable())->status, SkinStatus::failed);
    }
    EXPECT_TRUE(store.randomSkinWithStatus(std::nullopt));
}

TEST_F(SkinIndexQueriesFixture, MD5LookUpKeepsOnlyValidDigests)
{
    fillLibrary();
    const QString g = IndexFixtures::md5For("g");
    // Only lowercase 32-digit hex survives. Uppercase, 31 or 33 characters, the empty string and
    // 32 copies of the non-ASCII digit U+0660 are dropped, and the duplicate g collapses into one
    // key.
    const QStringList inputs{g.toUpper(), g.left(31), g + "0", g, g, "", QString(32, QChar(0x0660))};
    const auto found = store.skinsWithMD5s(inputs);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.value(g).name, "Gamma");
    EXPECT_TRUE(store.skinsWithMD5s({g.toUpper()}).isEmpty());
    store.database().execute("UPDATE skins SET md5 = '' WHERE md5 IS NULL");
    EXPECT_TRUE(store.skinsWithMD5s({}).isEmpty());
}

// 1201 md5s are looked up in statements of at most 500 parameters, giving 500, 500 and 201. The
// trace is attached only after apply, so it sees just the lookup. Each chunk boundary is then
// checked.
TEST_F(SkinIndexQueriesFixture, MD5LookUpWorksInChunks)
{
    QList<IngestOutcome> outcomes;
    QStringList md5s;
    for (int i = 0; i < 1201; ++i) {
        md5s.append(IndexFixtures::md5For(QString::number(i)));
        outcomes.append(IngestOutcome::parsed({QStringLiteral("m%1.wsz").arg(i), 1, 1},
                                              IndexFixtures::hashFor(QString::number(i)), QString::number(i),
                                              std::nullopt, SkinStatus::ok, {}, 1, md5s.last()));
    }
    store.apply(outcomes);
    QueriesTraceCounter trace;
    sqlite3_trace_v2(store.database().handle(), SQLITE_TRACE_STMT, &QueriesTraceCounter::onTrace, &trace);
    const auto found = store.skinsWithMD5s(md5s);
    sqlite3_trace_v2(store.database().handle(), 0, nullptr, nullptr);
    EXPECT_EQ(trace.parameterCounts, (QList<int>{500, 500, 201}));
    ASSERT_EQ(found.size(), 1201);
    for (int i : {0, 499, 500, 999, 1000, 1200})
        EXPECT_EQ(found.value(md5s[i]).name, QString::number(i)) << i;
}

// INDEXED BY makes SQLite fail the statement if skins_name cannot be used. The plan must name that
// index and show no temporary sort, both with and without a status filter.
TEST_F(SkinIndexQueriesFixture, PlainListingWalksTheNameIndex)
{
    fillLibrary();
    const QString select = "SELECT s.id, s.hash, s.name, s.readme, s.status, s.warnings, s.size, "
                           "(SELECT COUNT(*) FROM files WHERE skin_id = s.id), "
                           "COALESCE((SELECT MIN(path) FROM files WHERE skin_id = s.id), ''), s.md5 "
                           "FROM skins s INDEXED BY skins_name";
    RawConnection raw(path);
    for (const QString& filter : {QString(), QString(" WHERE s.status IN ('ok','partial')")}) {
        const QString plan = raw.rows("EXPLAIN QUERY PLAN " + select + filter
                                      + " ORDER BY s.name COLLATE NOCASE, s.id LIMIT 200 OFFSET 0")
                                 .join('\n');
        EXPECT_TRUE(plan.contains("skins_name")) << plan.toStdString();
        EXPECT_FALSE(plan.contains("TEMP B-TREE FOR ORDER BY")) << plan.toStdString();
    }
}

// Once the full-text table is gone, text search fails with SQLite's generic error code 1. A
// listing with no text does not need that table and still returns all six skins.
TEST_F(SkinIndexQueriesFixture, FailuresSurfaceAsSQLiteErrors)
{
    fillLibrary();
    store.database().execute("DROP TABLE skins_fts");
    try {
        store.skinsMatching(queriesQuery("alpha"));
        ADD_FAILURE() << "search without its table";
    } catch (const SkinLibraryError& error) {
        EXPECT_EQ(error.kind, SkinLibraryError::Kind::sqlite);
        EXPECT_EQ(error.code(), 1);
    }
    EXPECT_EQ(store.skinsMatching(queriesQuery("")).size(), 6);
}
