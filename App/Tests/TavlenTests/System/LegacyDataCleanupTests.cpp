/*
 * Checks a one-time clean-up of legacy data. When the integer gate "legacyCleanupVersion" is not
 * already 1, run() removes legacy defaults, searches for and deletes a keychain item, and removes
 * <identifier>/Tracks under the cache root, logging one summary line. The gate is written before
 * run() returns. The keychain and folder parts finish later and are signalled through the returned
 * Completion. LegacyCleanupRig bundles temporary folders, in-memory defaults, a fake keychain and
 * a manual clock, so each test can seed state, run, and then inspect the log, files and fake
 * counters.
 */
#include "System/LegacyDataCleanup.h"

#include "TavlenTestSupport/FakeLegacyKeychain.h"

#include "Support/AppPaths.h"
#include "Support/InMemoryDefaults.h"
#include "Support/ManualClock.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/ScopedAppPathsRoot.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Tavlen::LegacyKeychainAnswer;

namespace {

// Wraps the Completion in a coroutine so TestSupport::runTask can drive events until the
// background part has finished.
QCoro::Task<void> legacyCleanupAwait(Support::Completion<void> done)
{
    auto waiting = done.wait();
    co_await std::move(waiting);
}

// Keeps only the clean-up category's lines and strips their prefix. Output from other categories
// therefore cannot break the exact-list comparisons.
QStringList legacyCleanupLines(const TestSupport::LogCapture& log)
{
    QStringList lines;
    for (const QString& line : log.lines())
        if (line.startsWith(u"co.quorbel.tavlen.LegacyCleanup: "))
            lines.append(line.mid(QStringLiteral("co.quorbel.tavlen.LegacyCleanup: ").size()));
    return lines;
}

// caches stands in for the cache root. outside is a separate folder that the link tests point
// into; its files must survive every run.
struct LegacyCleanupRig {
    TestSupport::TemporaryFolder caches;
    TestSupport::TemporaryFolder outside;
    Support::InMemoryDefaults defaults;
    std::shared_ptr<TavlenTestSupport::FakeLegacyKeychain> keychain =
        std::make_shared<TavlenTestSupport::FakeLegacyKeychain>();
    // The same ManualClock serves as the sleeper, so the five-second keychain bound expires only
    // when a test advances it.
    std::shared_ptr<Support::ManualClock> clock = std::make_shared<Support::ManualClock>();

    // Passes the rig's shared pointers, so the test still reads the fake's searches, removals and
    // tokens after the run.
    Tavlen::LegacyCleanupEnvironment environment() const
    {
        return Tavlen::LegacyCleanupEnvironment{caches.path(), keychain, clock};
    }

    // Runs the clean-up and waits for its background part.
    void run(std::optional<QString> identifier = QStringLiteral("co.quorbel.tavlen"))
    {
        // The defaults are passed in, so the gate and removed keys can be read straight from
        // rig.defaults afterwards.
        auto done = Tavlen::LegacyDataCleanup::run(defaults, std::move(identifier), environment());
        TestSupport::runTask(legacyCleanupAwait(done));
        // The bound's cancelled sleep ends on the next turn.
        TestSupport::runPending();
    }

    // The folder the clean-up targets, <caches>/<identifier>/Tracks, with the default identifier
    // unless another is given.
    QString tracks(const QString& identifier = QStringLiteral("co.quorbel.tavlen")) const
    {
        return caches.filePath(identifier + QStringLiteral("/Tracks"));
    }
};

// With the gate already at 1, nothing is touched: no keychain search, no file removed, and no line
// logged.
TEST(LegacyDataCleanupTest, AnEarlierRunLeavesEverythingAsItIs)
{
    LegacyCleanupRig rig;
    rig.defaults.set(QStringLiteral("legacyCleanupVersion"), qint64(1));
    rig.defaults.set(QStringLiteral("PlexServerSelection"), QStringLiteral("server"));
    rig.caches.write(QStringLiteral("co.quorbel.tavlen/Tracks/a.flac"), "x");
    TestSupport::LogCapture log;

    rig.run();

    EXPECT_TRUE(rig.defaults.contains(QStringLiteral("PlexServerSelection")));
    EXPECT_TRUE(QFileInfo::exists(rig.tracks() + QStringLiteral("/a.flac")));
    EXPECT_EQ(rig.keychain->searches, 0);
    EXPECT_TRUE(legacyCleanupLines(log).isEmpty()) << legacyCleanupLines(log).join(u'\n').toStdString();
}

// Even when nothing is found, exactly one summary line is logged and the gate is set to 1.
TEST(LegacyDataCleanupTest, FreshDefaultsReportNothingFoundAndSetTheGate)
{
    LegacyCleanupRig rig;
    TestSupport::LogCapture log;

    rig.run();

    EXPECT_EQ(legacyCleanupLines(log),
              QStringList{QStringLiteral("legacy cleanup: removed 0 default(s); keychain absent; cache dir absent")});
    EXPECT_EQ(rig.defaults.integerValue(QStringLiteral("legacyCleanupVersion")).valueOr(0), 1);
}

// A gate stored as the string "1" does not count as done. The legacy key is removed and the gate
// is rewritten as the integer 1.
TEST(LegacyDataCleanupTest, AGateOfAnotherTypeReadsAsNotDone)
{
    LegacyCleanupRig rig;
    rig.defaults.set(QStringLiteral("legacyCleanupVersion"), QStringLiteral("1"));
    rig.defaults.set(QStringLiteral("PlexClientIdentifier"), QStringLiteral("id"));

    rig.run();

    EXPECT_FALSE(rig.defaults.contains(QStringLiteral("PlexClientIdentifier")));
    EXPECT_EQ(rig.defaults.integerValue(QStringLiteral("legacyCleanupVersion")).valueOr(0), 1);
}

// before seeds the defaults. kept lists the keys of before that must remain, in QVariantMap key
// order, because remaining is built by iterating before. removedCount is the number the summary
// line must report.
struct LegacyCleanupDefaultsCase {
    const char* id;
    QVariantMap before;
    QStringList kept;
    int removedCount;
};

class LegacyCleanupDefaultsTest : public testing::TestWithParam<LegacyCleanupDefaultsCase> {};

TEST_P(LegacyCleanupDefaultsTest, RemovesAndCountsTheLegacyValues)
{
    const LegacyCleanupDefaultsCase& c = GetParam();
    LegacyCleanupRig rig;
    for (auto it = c.before.begin(); it != c.before.end(); ++it)
        rig.defaults.set(it.key(), it.value());
    TestSupport::LogCapture log;

    rig.run();

    QStringList remaining;
    for (auto it = c.before.begin(); it != c.before.end(); ++it)
        if (rig.defaults.contains(it.key()))
            remaining.append(it.key());
    EXPECT_EQ(remaining, c.kept);
    EXPECT_TRUE(legacyCleanupLines(log).contains(
        QStringLiteral("legacy cleanup: removed %1 default(s); keychain absent; cache dir absent").arg(c.removedCount)))
        << legacyCleanupLines(log).join(u'\n').toStdString();
}

// LibrarySource is removed only for the exact lowercase value, so "Plex" and "folder" stay.
// TrackCacheLimitBytes is removed whatever its type (number, text or double). In "everything",
// four of five keys go and windowLayout stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, LegacyCleanupDefaultsTest,
    testing::Values(
        LegacyCleanupDefaultsCase{"plexSource", {{QStringLiteral("LibrarySource"), QStringLiteral("plex")}}, {}, 1},
        LegacyCleanupDefaultsCase{"capitalPlexStays",
                                  {{QStringLiteral("LibrarySource"), QStringLiteral("Plex")}},
                                  {QStringLiteral("LibrarySource")},
                                  0},
        LegacyCleanupDefaultsCase{"folderStays",
                                  {{QStringLiteral("LibrarySource"), QStringLiteral("folder")}},
                                  {QStringLiteral("LibrarySource")},
                                  0},
        LegacyCleanupDefaultsCase{"cacheLimitNumber", {{QStringLiteral("TrackCacheLimitBytes"), qint64(1 << 30)}}, {}, 1},
        LegacyCleanupDefaultsCase{"cacheLimitText", {{QStringLiteral("TrackCacheLimitBytes"), QStringLiteral("1 GB")}}, {}, 1},
        LegacyCleanupDefaultsCase{"everything",
                                  {{QStringLiteral("PlexServerSelection"), QStringLiteral("s")},
                                   {QStringLiteral("PlexClientIdentifier"), QStringLiteral("c")},
                                   {QStringLiteral("TrackCacheLimitBytes"), 2.5},
                                   {QStringLiteral("LibrarySource"), QStringLiteral("plex")},
                                   {QStringLiteral("windowLayout"), QStringLiteral("kept")}},
                                  {QStringLiteral("windowLayout")},
                                  4}),
    [](const testing::TestParamInfo<LegacyCleanupDefaultsCase>& info) { return std::string(info.param.id); });

// search and remove are the fake's answers to the lookup and the delete. errorLine, when present,
// is logged before the summary. removals counts delete attempts.
struct LegacyCleanupKeychainCase {
    const char* id;
    LegacyKeychainAnswer search;
    LegacyKeychainAnswer remove;
    QString summaryText;
    QString errorLine; // empty: none
    int removals;
};

class LegacyCleanupKeychainTest : public testing::TestWithParam<LegacyCleanupKeychainCase> {};

TEST_P(LegacyCleanupKeychainTest, SummarisesTheKeychainStep)
{
    const LegacyCleanupKeychainCase& c = GetParam();
    LegacyCleanupRig rig;
    rig.keychain->searchAnswer = c.search;
    rig.keychain->removeAnswer = c.remove;
    TestSupport::LogCapture log;

    rig.run();

    QStringList expected;
    // An error line, when there is one, comes before the summary line.
    if (!c.errorLine.isEmpty())
        expected.append(c.errorLine);
    expected.append(
        QStringLiteral("legacy cleanup: removed 0 default(s); keychain %1; cache dir absent").arg(c.summaryText));
    EXPECT_EQ(legacyCleanupLines(log), expected);
    EXPECT_EQ(rig.keychain->removals, c.removals);
    EXPECT_EQ(rig.defaults.integerValue(QStringLiteral("legacyCleanupVersion")).valueOr(0), 1);
}

// A delete that finds nothing after a successful lookup still reads as "removed". A failed lookup
// makes no delete attempt (removals 0). Codes are printed as given, negative ones included.
INSTANTIATE_TEST_SUITE_P(
    Cases, LegacyCleanupKeychainTest,
    testing::Values(
        LegacyCleanupKeychainCase{"absent", LegacyKeychainAnswer::notFound(), LegacyKeychainAnswer::found(),
                                  QStringLiteral("absent"), {}, 0},
        LegacyCleanupKeychainCase{"removed", LegacyKeychainAnswer::found(), LegacyKeychainAnswer::found(),
                                  QStringLiteral("removed"), {}, 1},
        LegacyCleanupKeychainCase{"goneMeanwhile", LegacyKeychainAnswer::found(), LegacyKeychainAnswer::notFound(),
                                  QStringLiteral("removed"), {}, 1},
        LegacyCleanupKeychainCase{"lookupRefused", LegacyKeychainAnswer::failed(2), LegacyKeychainAnswer::found(),
                                  QStringLiteral("lookup failed 2"), QStringLiteral("keychain lookup failed: 2"), 0},
        LegacyCleanupKeychainCase{"negativeCode", LegacyKeychainAnswer::failed(-25291), LegacyKeychainAnswer::found(),
                                  QStringLiteral("lookup failed -25291"),
                                  QStringLiteral("keychain lookup failed: -25291"), 0},
        LegacyCleanupKeychainCase{"deleteRefused", LegacyKeychainAnswer::found(), LegacyKeychainAnswer::failed(4),
                                  QStringLiteral("delete failed 4"), QStringLiteral("keychain delete failed: 4"), 1}),
    [](const testing::TestParamInfo<LegacyCleanupKeychainCase>& info) { return std::string(info.param.id); });

TEST(LegacyDataCleanupTest, AKeychainThatNeverAnswersIsGivenUpAfterFiveSeconds)
{
    LegacyCleanupRig rig;
    rig.keychain->hangs = true;
    rig.caches.write(QStringLiteral("co.quorbel.tavlen/Tracks/a.flac"), "x");
    TestSupport::LogCapture log;

    // Calls run() directly rather than through rig.run(), so the state can be checked while the
    // keychain is still hanging.
    auto done = Tavlen::LegacyDataCleanup::run(rig.defaults, QStringLiteral("co.quorbel.tavlen"), rig.environment());

    // run() has returned with the synchronous part done, while the keychain still hangs.
    EXPECT_EQ(rig.defaults.integerValue(QStringLiteral("legacyCleanupVersion")).valueOr(0), 1);
    EXPECT_TRUE(QFileInfo::exists(rig.tracks()));
    EXPECT_TRUE(legacyCleanupLines(log).isEmpty());

    // At 4999 ms the bound has not passed, so any token handed to the keychain is still
    // uncancelled.
    rig.clock->advance(4999ms);
    const auto token = rig.keychain->lastToken();
    EXPECT_FALSE(token && token->isCancelled());

    // The extra 1 ms reaches 5000 ms. The expected log then shows the lookup failing with code 19,
    // followed by the summary. The Tracks folder, still present right after run(), is removed only
    // after that.
    rig.clock->advance(1ms);
    TestSupport::runTask(legacyCleanupAwait(done));

    EXPECT_EQ(legacyCleanupLines(log),
              (QStringList{QStringLiteral("keychain lookup failed: 19"),
                           QStringLiteral("legacy cleanup: removed 0 default(s); keychain lookup failed 19; cache dir removing"),
                           QStringLiteral("cache directory removed")}));
    EXPECT_FALSE(QFileInfo::exists(rig.tracks()));
}

// Uses the production environment with only the keychain and sleeper replaced. The Tracks path
// must then come from AppPaths, which ScopedAppPathsRoot points at a temporary root for as long as
// it lives.
TEST(LegacyDataCleanupTest, WithoutAnIdentifierTheApplicationsOwnCacheFolderIsRemoved)
{
    TestSupport::TemporaryFolder root;
    std::optional<TestSupport::ScopedAppPathsRoot> rooted(std::in_place, root.path());
    LegacyCleanupRig rig;
    Tavlen::LegacyCleanupEnvironment environment = Tavlen::LegacyCleanupEnvironment::production();
    environment.keychain = rig.keychain;
    environment.sleeper = rig.clock;
    // The parent of the cache folder, then the identifier: ~/.cache/co.quorbel.tavlen/Tracks.
    const QString tracks = QDir(QFileInfo(Support::AppPaths::cacheFolder()).absolutePath())
                               .filePath(QStringLiteral("co.quorbel.tavlen/Tracks"));
    QDir().mkpath(tracks + QStringLiteral("/Album"));
    QFile(tracks + QStringLiteral("/Album/a.flac")).open(QIODevice::WriteOnly);
    TestSupport::LogCapture log;

    auto done = Tavlen::LegacyDataCleanup::run(rig.defaults, std::nullopt, environment);
    TestSupport::runTask(legacyCleanupAwait(done));
    // The root redirection is dropped before the checks. The expected paths were computed while it
    // was in force.
    rooted.reset();

    EXPECT_FALSE(QFileInfo::exists(tracks));
    // Only Tracks is removed; the folder that held it remains.
    EXPECT_TRUE(QFileInfo(tracks).dir().exists());
    EXPECT_EQ(legacyCleanupLines(log),
              (QStringList{QStringLiteral("legacy cleanup: removed 0 default(s); keychain absent; cache dir removing"),
                           QStringLiteral("cache directory removed")}));
}

// A plain file at the Tracks path is removed just as a folder would be.
TEST(LegacyDataCleanupTest, AFileInPlaceOfTheFolderIsRemovedToo)
{
    LegacyCleanupRig rig;
    rig.caches.write(QStringLiteral("co.quorbel.tavlen/Tracks"), "not a folder");

    rig.run();

    EXPECT_FALSE(QFileInfo::exists(rig.tracks()));
}

// Identifiers that would place the folder outside the application's own cache folder.
class LegacyCleanupIdentifierTest : public testing::TestWithParam<const char*> {};

// Each identifier, such as "a/b" reaching caches/a/b/Tracks or "." reaching caches/Tracks, is
// refused. Every seeded file stays, the summary says "skipped", and the gate is still set.
TEST_P(LegacyCleanupIdentifierTest, AnIdentifierThatIsNotOneFolderNameRemovesNothing)
{
    LegacyCleanupRig rig;
    const QString identifier = QString::fromUtf8(GetParam());
    // What each identifier would reach: the caches' own Tracks, a sibling's, or the parent's.
    rig.caches.write(QStringLiteral("Tracks/other.flac"), "x");
    rig.caches.write(QStringLiteral("other/Tracks/other.flac"), "x");
    rig.caches.write(QStringLiteral("a/b/Tracks/other.flac"), "x");
    TestSupport::LogCapture log;

    rig.run(identifier);

    EXPECT_TRUE(QFileInfo::exists(rig.caches.filePath(QStringLiteral("Tracks/other.flac"))));
    EXPECT_TRUE(QFileInfo::exists(rig.caches.filePath(QStringLiteral("other/Tracks/other.flac"))));
    EXPECT_TRUE(QFileInfo::exists(rig.caches.filePath(QStringLiteral("a/b/Tracks/other.flac"))));
    EXPECT_EQ(legacyCleanupLines(log),
              QStringList{QStringLiteral("legacy cleanup: removed 0 default(s); keychain absent; cache dir skipped")});
    EXPECT_EQ(rig.defaults.integerValue(QStringLiteral("legacyCleanupVersion")).valueOr(0), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, LegacyCleanupIdentifierTest, testing::Values("", ".", "..", "../other", "a/b"));

// Covers Tracks as a link, the identifier folder as a link, and Tracks as a link to nothing. Each
// must leave the link and its target in place and report the cache step as "skipped".
TEST(LegacyDataCleanupTest, LinkedFoldersAreNeverFollowed)
{
    struct LinkCase {
        const char* id;
        QString linkPath;  // below the caches root
        QString linkedTo;  // below the outside folder
    };
    const QList<LinkCase> cases{
        {"tracksLinked", QStringLiteral("co.quorbel.tavlen/Tracks"), QStringLiteral("music")},
        {"applicationFolderLinked", QStringLiteral("co.quorbel.tavlen"), QStringLiteral("app")},
        {"tracksDangling", QStringLiteral("co.quorbel.tavlen/Tracks"), QStringLiteral("missing")},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.id);
        LegacyCleanupRig rig;
        rig.outside.write(QStringLiteral("music/keep.flac"), "x");
        rig.outside.write(QStringLiteral("app/Tracks/keep.flac"), "x");
        const QString link = rig.caches.filePath(c.linkPath);
        // QFile::link needs the link's parent folder to exist, which is not yet the case when
        // Tracks itself is the link.
        QDir().mkpath(QFileInfo(link).absolutePath());
        ASSERT_TRUE(QFile::link(rig.outside.filePath(c.linkedTo), link));
        TestSupport::LogCapture log;

        rig.run();

        EXPECT_TRUE(QFileInfo::exists(rig.outside.filePath(QStringLiteral("music/keep.flac"))));
        EXPECT_TRUE(QFileInfo::exists(rig.outside.filePath(QStringLiteral("app/Tracks/keep.flac"))));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(legacyCleanupLines(log),
                  QStringList{QStringLiteral("legacy cleanup: removed 0 default(s); keychain absent; cache dir skipped")});
    }
}

// Links inside Tracks go with the folder, but their targets outside, a folder and a file, are left
// untouched.
TEST(LegacyDataCleanupTest, LinksInsideTheFolderAreRemovedAsLinks)
{
    LegacyCleanupRig rig;
    rig.outside.write(QStringLiteral("music/keep.flac"), "x");
    rig.caches.write(QStringLiteral("co.quorbel.tavlen/Tracks/Album/a.flac"), "x");
    ASSERT_TRUE(QFile::link(rig.outside.filePath(QStringLiteral("music")),
                            rig.caches.filePath(QStringLiteral("co.quorbel.tavlen/Tracks/Album/linked"))));
    ASSERT_TRUE(QFile::link(rig.outside.filePath(QStringLiteral("music/keep.flac")),
                            rig.caches.filePath(QStringLiteral("co.quorbel.tavlen/Tracks/file-link.flac"))));

    rig.run();

    EXPECT_FALSE(QFileInfo::exists(rig.tracks()));
    EXPECT_FALSE(QFileInfo(rig.tracks()).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(rig.outside.filePath(QStringLiteral("music/keep.flac"))));
    // The identifier folder that held Tracks is kept.
    EXPECT_TRUE(QFileInfo::exists(rig.caches.filePath(QStringLiteral("co.quorbel.tavlen"))));
}

} // namespace
