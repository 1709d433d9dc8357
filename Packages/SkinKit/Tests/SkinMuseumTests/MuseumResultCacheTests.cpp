// The result cache's files: key checks, the time to live on a settable wall clock, unreadable
// files, replacement, and eviction by entries, bytes and date.
#include "MuseumFixtures.h"

#include "SkinMuseum/MuseumCacheFolder.h"
#include "SkinMuseum/MuseumResultCache.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace SkinMuseum;

namespace {

// make hands each cache the fixture's clock, so a test moves time by assigning now. The lambda
// holds this, so a cache must not outlive the fixture.
class ResultCacheFixture : public ::testing::Test {
protected:
    // ttl is in seconds, as the 100 s and 100.001 s checks of the TTL test show.
    MuseumResultCache make(double ttl, qint64 maxEntries, qint64 maxBytes) const
    {
        return MuseumResultCache(directory(), ttl, maxEntries, maxBytes, [this] { return now; });
    }
    QString directory() const { return folder.filePath(QStringLiteral("Results")); }
    // Hidden files are listed too, sorted by name, so stray files show up in comparisons.
    QStringList files() const { return QDir(directory()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    // Sixty-four copies of one character; with a to f this is a well-formed key.
    static QString key(char c) { return QString(64, QLatin1Char(c)); }

    TestSupport::TemporaryFolder folder;
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    const MuseumPage page{{MuseumFixtures::skin(1), MuseumFixtures::skin(2)}, 120, true};
};

using MuseumResultCacheFiles = ResultCacheFixture;

} // namespace

// Keys must be 64 lower-case hex characters. Too short, too long, upper case, a non-hex letter, a
// path and a non-ASCII character are all refused before any file work, so the folder is never
// created.
TEST_F(MuseumResultCacheFiles, MalformedKeysStoreNothingAndReadNothing)
{
    const MuseumResultCache cache = make(60, 10, 1 << 20);
    const QString keys[] = {QString(63, QLatin1Char('a')), QString(65, QLatin1Char('a')), QString(64, QLatin1Char('A')),
                            QString(63, QLatin1Char('a')) + QStringLiteral("g"), QStringLiteral("../") + QString(61, QLatin1Char('a')),
                            QString(62, QLatin1Char('a')) + QStringLiteral("é")};
    for (const QString& bad : keys) {
        cache.storeNow(page, bad);
        EXPECT_FALSE(cache.pageNow(bad)) << bad.toStdString();
        EXPECT_FALSE(cache.filePath(bad));
    }
    EXPECT_FALSE(QDir(directory()).exists());
}

// With a TTL of 100 s, the page is fresh at exactly +100 s. One millisecond later it is still
// returned, but flagged stale.
TEST_F(MuseumResultCacheFiles, FreshUpToExactlyTheTTLThenStale)
{
    const MuseumResultCache cache = make(100, 10, 1 << 20);
    cache.storeNow(page, key('a'));
    EXPECT_EQ(cache.pageNow(key('a')), (MuseumCachedPage{page, false}));
    const QDateTime stored = now;
    now = stored.addSecs(100);
    EXPECT_EQ(cache.pageNow(key('a')), (MuseumCachedPage{page, false}));
    now = stored.addMSecs(100'001);
    EXPECT_EQ(cache.pageNow(key('a')), (MuseumCachedPage{page, true}));
    now = stored.addSecs(-5); // a date in the future is fresh
    EXPECT_EQ(cache.pageNow(key('a')), (MuseumCachedPage{page, false}));
}

// The awaitable store and page give the same results as the synchronous forms, and an unknown key
// yields nullopt.
TEST_F(MuseumResultCacheFiles, TheAwaitableFormsGoThroughTheExecutor)
{
    MuseumResultCache cache = make(100, 10, 1 << 20);
    TestSupport::runTask(cache.store(page, key('b')));
    EXPECT_EQ(TestSupport::runTask(cache.page(key('b'))), (MuseumCachedPage{page, false}));
    EXPECT_EQ(TestSupport::runTask(cache.page(key('c'))), std::nullopt);
}

// Not JSON, no hasMore, a skin with a numeric md5, a fractional total, and a top-level array. Each
// reads as absent, and its bytes stay on disk unchanged.
TEST_F(MuseumResultCacheFiles, UndecodableFilesReadAsAbsentAndStay)
{
    const MuseumResultCache cache = make(100, 10, 1 << 20);
    const std::pair<char, QByteArray> cases[] = {
        {'a', "not json"},
        {'b', R"({"skins":[],"total":1})"},
        {'c', R"({"skins":[{"md5":1}],"hasMore":false})"},
        {'d', R"({"skins":[],"total":1.5,"hasMore":false})"},
        {'e', "[]"},
    };
    for (const auto& [c, bytes] : cases) {
        folder.write(QStringLiteral("Results/") + key(c) + QStringLiteral(".json"), bytes);
        EXPECT_FALSE(cache.pageNow(key(c))) << bytes.constData();
        EXPECT_EQ(folder.read(QStringLiteral("Results/") + key(c) + QStringLiteral(".json")), bytes);
    }
}

// The file's modified time is the store date. After the second store at +50 s it equals now; at
// +150 s the page is exactly 100 s old and so still fresh.
TEST_F(MuseumResultCacheFiles, ASecondStoreReplacesAndRedates)
{
    const MuseumResultCache cache = make(100, 10, 1 << 20);
    cache.storeNow(page, key('a'));
    now = now.addSecs(50);
    const MuseumPage second{{MuseumFixtures::skin(3)}, std::nullopt, false};
    cache.storeNow(second, key('a'));
    EXPECT_EQ(files(), QStringList{key('a') + QStringLiteral(".json")});
    EXPECT_EQ(MuseumCacheFolder::modifiedMillis(*cache.filePath(key('a'))), now.toMSecsSinceEpoch());
    now = now.addSecs(100);
    EXPECT_EQ(cache.pageNow(key('a')), (MuseumCachedPage{second, false}));
}

// With an entry limit of 2, stores at t, t+1 and t+2 leave b and c, because a has the oldest date.
TEST_F(MuseumResultCacheFiles, EvictsTheOldestBeyondTheEntryLimit)
{
    const MuseumResultCache cache = make(100, 2, 1 << 20);
    for (const char c : {'a', 'b', 'c'}) {
        cache.storeNow(page, key(c));
        now = now.addSecs(1);
    }
    EXPECT_EQ(files(), (QStringList{key('b') + QStringLiteral(".json"), key('c') + QStringLiteral(".json")}));
}

// A 10-byte budget is below any page file, so both stored pages are removed. Files not named as a
// key plus .json are left alone, even .hidden.json.
TEST_F(MuseumResultCacheFiles, AByteBudgetBelowOneFileLeavesNoPageButOtherFilesStay)
{
    folder.write(QStringLiteral("Results/notes.txt"), QByteArray(100000, 'x'));
    folder.write(QStringLiteral("Results/.hidden.json"), QByteArray(100000, 'x'));
    folder.write(QStringLiteral("Results/old.json.bak"), QByteArray(10, 'x'));
    const MuseumResultCache cache = make(100, 10, 10);
    cache.storeNow(page, key('a'));
    now = now.addSecs(1);
    cache.storeNow(page, key('b'));
    EXPECT_EQ(files(), (QStringList{QStringLiteral(".hidden.json"), QStringLiteral("notes.txt"), QStringLiteral("old.json.bak")}));

    // The other files count toward neither limit.
    const MuseumResultCache roomy = make(100, 1, 1 << 20);
    // With one entry allowed and three other files present, c is still kept.
    roomy.storeNow(page, key('c'));
    EXPECT_TRUE(files().contains(key('c') + QStringLiteral(".json")));
}

// Both stores happen at the same clock time with room for one: b, though stored first, survives
// and a goes.
TEST_F(MuseumResultCacheFiles, EqualDatesGoInNameOrder)
{
    const MuseumResultCache cache = make(100, 1, 1 << 20);
    cache.storeNow(page, key('b'));
    cache.storeNow(page, key('a')); // same date: the listing (name) order decides
    EXPECT_EQ(files(), QStringList{key('b') + QStringLiteral(".json")});
}
