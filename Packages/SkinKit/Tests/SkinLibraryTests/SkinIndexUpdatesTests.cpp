/*
 * Exercises SkinIndexStore's write side: applying batches of parsed and linked ingest outcomes,
 * the md5 merge rule, removing files and pruning skins left without files, chunked hash-to-id
 * lookups, paging skins that lack an md5, and reading file stamps back. Each test gets a fresh
 * store on a temporary SQLite file. Results are checked through the store's own queries and
 * through a separate RawConnection that reads the tables as committed. One test installs a
 * statement trace on the store's handle to count the statements a lookup runs.
 */
#include "SkinLibrary/SkinIndexStore.h"
#include "SkinLibrary/SkinLibraryError.h"
#include "SkinLibraryTestSupport/IndexFixtures.h"
#include "SkinLibraryTestSupport/RawConnection.h"

#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace SkinLibrary;
using SkinLibraryTestSupport::FixtureSkin;
using SkinLibraryTestSupport::IndexFixtures;
using SkinLibraryTestSupport::RawConnection;

namespace {

// Builds a parsed outcome with a fixed stamp (size 100, time 5.0), no readme, status ok, no
// warnings and parser version 1. Only the path, hash, name and md5 vary.
IngestOutcome updatesParsed(const QString& path, const QString& hash, const QString& name = "Skin",
                            const QString& md5 = "")
{
    return IngestOutcome::parsed({path, 100, 5.0}, hash, name, std::nullopt, SkinStatus::ok, {}, 1, md5);
}

struct SkinIndexUpdatesFixture : testing::Test {
    TestSupport::TemporaryFolder folder;
    QString path = folder.filePath("index.sqlite");
    SkinIndexStore store{path};

    // Opens a new raw connection for each query, so it sees only what the store has committed.
    QStringList rows(const QString& sql)
    {
        RawConnection raw(path);
        return raw.rows(sql);
    }
};

// Counts the statements a connection prepares and runs, by their parameter count.
struct UpdatesTraceCounter {
    QList<int> parameterCounts;
    // For SQLITE_TRACE_STMT the third argument is the prepared statement. Its bind-parameter count
    // therefore tells how many values each chunk carried. The return value is ignored for this
    // event.
    static int onTrace(unsigned, void* context, void* statement, void*)
    {
        auto* self = static_cast<UpdatesTraceCounter*>(context);
        self->parameterCounts.append(sqlite3_bind_parameter_count(static_cast<sqlite3_stmt*>(statement)));
        return 0;
    }
};

} // namespace

TEST_F(SkinIndexUpdatesFixture, ApplyCombinations)
{
    const QString a = IndexFixtures::hashFor("a");
    const QString b = IndexFixtures::hashFor("b");
    // An empty batch changes nothing and returns all-zero counts.
    EXPECT_EQ(store.apply({}), (AppliedCounts{0, 0, 0}));

    // Two new paths with one content: one skin, two files.
    EXPECT_EQ(store.apply({updatesParsed("one.wsz", a, "First"), updatesParsed("two.wsz", a, "Second")}),
              (AppliedCounts{1, 0, 1}));
    auto skinA = store.skinWithHash(a);
    ASSERT_TRUE(skinA);
    EXPECT_EQ(skinA->name, "First");
    EXPECT_EQ(skinA->fileCount, 2);
    // The first path of the batch becomes the primary path of the shared skin.
    EXPECT_EQ(skinA->primaryPath, "one.wsz");

    // A known hash under another name keeps the stored name; an indexed path counts as updated.
    EXPECT_EQ(store.apply({updatesParsed("three.wsz", a, "Renamed")}), (AppliedCounts{0, 0, 1}));
    EXPECT_EQ(store.skinWithHash(a)->name, "First");

    // An indexed path with new content: a new skin, the file moves, the old skin keeps its others.
    EXPECT_EQ(store.apply({updatesParsed("two.wsz", b, "New")}), (AppliedCounts{0, 1, 0}));
    EXPECT_EQ(store.skinAtPath("two.wsz")->hash, b);
    // Skin a still has two files because three.wsz joined it while two.wsz left.
    EXPECT_EQ(store.skinWithHash(a)->fileCount, 2);

    // Linked to a known skin.
    EXPECT_EQ(store.apply({IngestOutcome::linked({"four.wsz", 100, 5.0}, b, std::nullopt)}), (AppliedCounts{0, 0, 1}));
    EXPECT_EQ(store.skinWithHash(b)->fileCount, 2);
}

// Moving a skin's only file to new content does not delete the skin. It keeps a row with no files
// and an empty primary path until pruneOrphans removes it and reports 1.
TEST_F(SkinIndexUpdatesFixture, MovedFileLeavesItsOldSkinForPruning)
{
    const QString a = IndexFixtures::hashFor("a");
    const QString b = IndexFixtures::hashFor("b");
    store.apply({updatesParsed("x.wsz", a)});
    EXPECT_EQ(store.apply({updatesParsed("x.wsz", b)}), (AppliedCounts{0, 1, 0}));
    ASSERT_TRUE(store.skinWithHash(a));
    EXPECT_EQ(store.skinWithHash(a)->fileCount, 0);
    EXPECT_EQ(store.skinWithHash(a)->primaryPath, "");
    EXPECT_EQ(store.pruneOrphans(), 1);
    EXPECT_FALSE(store.skinWithHash(a));
}

// New skins get ids in path order rather than batch order, and the whole batch shares one
// first_indexed value.
TEST_F(SkinIndexUpdatesFixture, NewSkinsAreWrittenInPathOrderWithOneTime)
{
    const QString b = IndexFixtures::hashFor("b");
    const QString a = IndexFixtures::hashFor("a");
    const QString c = IndexFixtures::hashFor("c");
    // "é" sorts after "z" by UTF-8 bytes; "Z" before "a".
    store.apply({updatesParsed("b.wsz", b), updatesParsed("a.wsz", a), updatesParsed(QStringLiteral("\u00e9.wsz"), c),
                 updatesParsed("Z.wsz", IndexFixtures::hashFor("z"))});
    // Ordering by id shows the order in which the skins were inserted: "Z" before "a", and "é"
    // last.
    EXPECT_EQ(rows("SELECT f.path FROM skins s JOIN files f ON f.skin_id = s.id ORDER BY s.id"),
              (QStringList{"Z.wsz", "a.wsz", "b.wsz", QStringLiteral("\u00e9.wsz")}));
    EXPECT_EQ(rows("SELECT COUNT(DISTINCT first_indexed) FROM skins"), QStringList{"1"});
}

TEST_F(SkinIndexUpdatesFixture, PathOrderIsByUTF8BytesNotUTF16Units)
{
    // U+FF21 (three UTF-8 bytes, one UTF-16 unit above the surrogates) sorts before U+1F600 (four
    // bytes, a surrogate pair) by bytes, after it by UTF-16 units.
    const QString wide = QString(QChar(0xFF21)) + ".wsz";
    const QString emoji = QString::fromUcs4(U"\U0001F600.wsz");
    store.apply({updatesParsed(emoji, IndexFixtures::hashFor("e")), updatesParsed(wide, IndexFixtures::hashFor("w"))});
    // By bytes, EF BC A1 (U+FF21) precedes F0 9F 98 80 (U+1F600). By UTF-16 units, D83D precedes
    // FF21. The expected list follows the byte order.
    EXPECT_EQ(rows("SELECT f.path FROM skins s JOIN files f ON f.skin_id = s.id ORDER BY s.id"),
              (QStringList{wide, emoji}));
}

// Linking a file to a hash the store does not know throws SkinLibraryError with code 0. The whole
// batch is rolled back, including the parsed skin that came before it.
TEST_F(SkinIndexUpdatesFixture, LinkedToAnUnknownSkinRollsTheBatchBack)
{
    try {
        store.apply({updatesParsed("a.wsz", IndexFixtures::hashFor("a")),
                     IngestOutcome::linked({"b.wsz", 1, 1}, IndexFixtures::hashFor("unknown"), std::nullopt)});
        ADD_FAILURE() << "the batch applied";
    } catch (const SkinLibraryError& error) {
        EXPECT_EQ(error.code(), 0);
        EXPECT_EQ(error.message(), "linked a file to an unknown skin");
    }
    // Both tables are empty, so the parsed a.wsz from the failed batch was not kept.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM skins"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM files"), QStringList{"0"});
    // A linked outcome may follow the parsed one of its content in path order.
    EXPECT_EQ(store.apply({IngestOutcome::linked({"b.wsz", 1, 1}, IndexFixtures::hashFor("a"), std::nullopt),
                           updatesParsed("a.wsz", IndexFixtures::hashFor("a"))}),
              (AppliedCounts{1, 0, 1}));
}

// Each case seeds one skin with a stored md5 of NULL, empty or a digest, then applies one outcome.
// The table fixes the rule: a stored digest is never replaced, NULL takes whatever a parsed
// outcome brings, empty is upgraded only by a digest, and a linked outcome without md5 leaves the
// value as it is.
TEST_F(SkinIndexUpdatesFixture, MD5Rule)
{
    struct MD5RuleCase {
        const char* id;
        std::optional<QString> stored; // none: NULL
        IngestOutcome outcome;
        std::optional<QString> expected;
    };
    const QString d1 = IndexFixtures::md5For("one");
    const QString d2 = IndexFixtures::md5For("two");
    const QString hash = IndexFixtures::hashFor("md5");
    auto linked = [&](std::optional<QString> md5) { return IngestOutcome::linked({"l.wsz", 1, 1}, hash, md5); };
    const MD5RuleCase cases[] = {
        {"NULL takes empty", std::nullopt, updatesParsed("p.wsz", hash, "S", ""), QString("")},
        {"NULL takes a digest", std::nullopt, updatesParsed("p.wsz", hash, "S", d1), d1},
        {"empty takes a digest", QString(""), updatesParsed("p.wsz", hash, "S", d1), d1},
        {"empty stays for empty", QString(""), updatesParsed("p.wsz", hash, "S", ""), QString("")},
        {"digest keeps against another", d1, updatesParsed("p.wsz", hash, "S", d2), d1},
        {"digest keeps against empty", d1, updatesParsed("p.wsz", hash, "S", ""), d1},
        {"linked without md5 leaves NULL", std::nullopt, linked(std::nullopt), std::nullopt},
        {"linked without md5 leaves empty", QString(""), linked(std::nullopt), QString("")},
        {"linked with a digest fills NULL", std::nullopt, linked(d2), d2},
    };
    for (const auto& c : cases) {
        // reset empties the store, so each case starts from one seeded skin.
        store.reset();
        store.apply({updatesParsed("seed.wsz", hash, "S", "")});
        // Writing the md5 through a raw statement sets the stored state directly, without going
        // through the merge rule under test.
        auto set = store.database().temporaryStatement("UPDATE skins SET md5 = ?");
        set->bind(1, c.stored);
        set->step();
        store.apply({c.outcome});
        const QStringList stored = rows("SELECT md5 FROM skins");
        // rows renders NULL as "<null>", so a case expecting no value compares against that text.
        EXPECT_EQ(stored, QStringList{c.expected.value_or("<null>")}) << c.id;
    }
}

TEST_F(SkinIndexUpdatesFixture, ParsedUpdateRewritesTheInspection)
{
    const QString hash = IndexFixtures::hashFor("u");
    store.apply({IngestOutcome::parsed({"u.wsz", 1, 1}, hash, "U", QStringLiteral("old"), SkinStatus::partial,
                                       {"w1", "w2"}, 0, "")});
    store.apply({IngestOutcome::parsed({"u.wsz", 1, 1}, hash, "U", std::nullopt, SkinStatus::ok, {}, 1, "")});
    // A second parsed outcome for the same hash replaces status, warnings, readme and parser
    // version. rows joins columns with "|", so the empty warnings show as "||" and the dropped
    // readme as "<null>".
    EXPECT_EQ(rows("SELECT status, warnings, readme, parser_version FROM skins"), QStringList{"ok||<null>|1"});
}

// 1001 skins are stored, the last with parser version 0, and one absent hash is added: 1002 hashes
// in all.
TEST_F(SkinIndexUpdatesFixture, KnownSkinIDsWorkInChunksAndHonourTheParserVersion)
{
    QList<IngestOutcome> outcomes;
    QStringList hashes;
    for (int i = 0; i < 1001; ++i) {
        hashes.append(IndexFixtures::hashFor(QString::number(i)));
        outcomes.append(IngestOutcome::parsed({QStringLiteral("f%1.wsz").arg(i), 1, 1}, hashes.last(), "S",
                                              std::nullopt, SkinStatus::ok, {}, i == 1000 ? 0 : 1, ""));
    }
    store.apply(outcomes);
    hashes.append(IndexFixtures::hashFor("absent"));

    UpdatesTraceCounter trace;
    // The trace is installed only around knownSkinIDs and removed with a zero mask, so only that
    // call's statements are counted.
    sqlite3_trace_v2(store.database().handle(), SQLITE_TRACE_STMT, &UpdatesTraceCounter::onTrace, &trace);
    const auto known = store.knownSkinIDs(hashes, 1);
    sqlite3_trace_v2(store.database().handle(), 0, nullptr, nullptr);
    // 1002 hashes in chunks of 500 give three statements of 500, 500 and 2 hashes, each with one
    // extra parameter: 501, 501, 3.
    EXPECT_EQ(trace.parameterCounts, (QList<int>{501, 501, 3}));
    // 1000 skins are known: the version-0 skin falls below the requested version 1, and the absent
    // hash has no row.
    EXPECT_EQ(known.size(), 1000);
    EXPECT_FALSE(known.contains(hashes[1000]));
    EXPECT_EQ(known.value(hashes[0]), store.skinAtPath("f0.wsz")->id);
    EXPECT_EQ(known.value(hashes[999]), store.skinAtPath("f999.wsz")->id);

    // skinIDs ignores the parser version, so it returns the version-0 skin too and omits only the
    // absent hash.
    const auto all = store.skinIDs(hashes);
    EXPECT_EQ(all.size(), 1001);
    EXPECT_EQ(all.value(hashes[1000]), store.skinAtPath("f1000.wsz")->id);
    EXPECT_TRUE(store.knownSkinIDs({}, 1).isEmpty());
}

TEST_F(SkinIndexUpdatesFixture, RemovingFiles)
{
    const QStringList hashes = IndexFixtures::fill(store, {{"Two", SkinStatus::ok, {}, {}, {"a.wsz", "b.wsz"}, {}},
                                                           {"One", SkinStatus::ok, {}, {}, {"c.wsz"}, {}}});
    // An unindexed path returns no hash and removes no rows.
    EXPECT_EQ(store.removeFile("missing.wsz"), std::nullopt);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM files"), QStringList{"3"});
    EXPECT_EQ(store.removeFile("a.wsz"), std::nullopt);
    EXPECT_EQ(store.skinWithHash(hashes[0])->fileCount, 1);
    // Removing a skin's last file deletes the skin at once and returns its hash; a skin that keeps
    // other files yields nothing.
    EXPECT_EQ(store.removeFile("c.wsz"), hashes[1]);
    EXPECT_FALSE(store.skinWithHash(hashes[1]));
    EXPECT_EQ(store.removeFiles({}), 0);
    // The result is 2 for these two paths, although never.wsz was never indexed.
    EXPECT_EQ(store.removeFiles({"b.wsz", "never.wsz"}), 2);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM files"), QStringList{"0"});
}

TEST_F(SkinIndexUpdatesFixture, PruneOrphansCountsDeletedSkins)
{
    IndexFixtures::fill(store, {{"A", SkinStatus::ok, {}, {}, {"a.wsz"}, {}},
                                {"B", SkinStatus::ok, {}, {}, {"b.wsz"}, {}},
                                {"C", SkinStatus::ok, {}, {}, {"c.wsz"}, {}}});
    store.removeFiles({"a.wsz", "b.wsz"});
    // After removeFiles the two skins still exist without files, and pruneOrphans deletes them. A
    // second call finds nothing, leaving only C.
    EXPECT_EQ(store.pruneOrphans(), 2);
    EXPECT_EQ(store.pruneOrphans(), 0);
    EXPECT_EQ(store.counts().skins, 1);
}

TEST_F(SkinIndexUpdatesFixture, SkinsMissingMD5PagesById)
{
    const QStringList hashes = IndexFixtures::fill(store, {{"One", SkinStatus::ok, {}, {}, {"b.wsz", "a.wsz"}, {}},
                                                           {"Two", SkinStatus::ok, {}, {}, {"two.wsz"}, QString("")},
                                                           {"Three", SkinStatus::ok, {}, {}, {"three.wsz"}, {}},
                                                           {"Four", SkinStatus::ok, {}, {}, {"four.wsz"}, {}}});
    using Missing = SkinIndexStore::MissingMD5;
    // The arguments are the id to start after and the limit. Skin 2 has an empty md5, which counts
    // as present, so the first page is ids 1 and 3. Each entry carries the skin's smallest path,
    // so a.wsz is returned for skin 1.
    EXPECT_EQ(store.skinsMissingMD5(0, 2), (QList<Missing>{{1, hashes[0], "a.wsz"}, {3, hashes[2], "three.wsz"}}));
    // Starting after id 3 returns only id 4, one entry below the limit of 2.
    EXPECT_EQ(store.skinsMissingMD5(3, 2), (QList<Missing>{{4, hashes[3], "four.wsz"}}));
    // A skin without files counts against the limit but is skipped.
    store.removeFiles({"a.wsz", "b.wsz"});
    // The page is empty although skin 3 still lacks an md5, so a caller cannot stop paging on an
    // empty result.
    EXPECT_EQ(store.skinsMissingMD5(0, 1), QList<Missing>());
}

TEST_F(SkinIndexUpdatesFixture, SetMD5sReplacesAnyValue)
{
    IndexFixtures::fill(store, {{"A", SkinStatus::ok, {}, {}, {"a.wsz"}, IndexFixtures::md5For("old")},
                                {"B", SkinStatus::ok, {}, {}, {"b.wsz"}, {}}});
    // setMD5s overwrites a stored digest and writes an empty value as given. Id 99 has no skin and
    // changes nothing without an error.
    store.setMD5s({{1, IndexFixtures::md5For("new")}, {2, ""}, {99, IndexFixtures::md5For("x")}});
    EXPECT_EQ(rows("SELECT md5 FROM skins ORDER BY id"), (QStringList{IndexFixtures::md5For("new"), ""}));

    // An empty list starts no transaction: it succeeds while another connection holds the lock.
    SkinIndexStore impatient(path, 5);
    RawConnection other(path);
    other.holdWriteLock();
    EXPECT_NO_THROW(impatient.setMD5s({}));
    // With another connection holding the write lock, a non-empty list fails with
    // SkinLibraryError.
    EXPECT_THROW(impatient.setMD5s({{1, ""}}), SkinLibraryError);
    other.release();
}

TEST_F(SkinIndexUpdatesFixture, FileStampsCarryTheParserVersion)
{
    store.apply({IngestOutcome::parsed({"dir/a.wsz", 123, 1.25}, IndexFixtures::hashFor("a"), "A", std::nullopt,
                                       SkinStatus::ok, {}, 3, "")});
    const auto stamps = store.fileStamps();
    ASSERT_EQ(stamps.size(), 1);
    // Each stored stamp carries the path, size and time of the outcome's file together with that
    // outcome's parser version, 3 here.
    EXPECT_EQ(stamps.value("dir/a.wsz"), (SkinIndexStore::StoredStamp{FileStamp{"dir/a.wsz", 123, 1.25}, 3}));
}
