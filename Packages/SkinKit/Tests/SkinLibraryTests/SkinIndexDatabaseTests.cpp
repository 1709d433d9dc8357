/*
 * Tests the SQLite file behind SkinIndexStore: creation and migration to schema version two,
 * refusal of newer or damaged files, and locking under a second connection. It also covers the
 * full-text and cascade rules, meta storage, reset, checkpoint, and the recovery helpers
 * discardFiles and setAside. RawConnection opens the same file separately to hold locks, run SQL
 * and read rows. SchemaTexts holds the tests' copy of the schema statements, which are built into
 * a reference file whose sqlite_schema rows the store's file must match. Open and query failures
 * arrive as SkinLibraryError, whose kind, code, isUnusableIndex and isDamagedIndex the tests
 * check, while removal failures arrive as Support::PlainError.
 */
#include "SkinLibrary/SkinIndexStore.h"
#include "SkinLibrary/SkinLibraryError.h"
#include "SkinLibraryTestSupport/IndexFixtures.h"
#include "SkinLibraryTestSupport/RawConnection.h"
#include "SkinLibraryTestSupport/SchemaTexts.h"
#include "SkinLibraryTestSupport/SkinIndexStoreProbe.h"

#include "Support/AppPaths.h"
#include "Support/UserFacingError.h"
#include "TestSupport/RunTask.h"
#include "TestSupport/TemporaryFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace SkinLibrary;
using SkinLibraryTestSupport::FixtureSkin;
using SkinLibraryTestSupport::IndexFixtures;
using SkinLibraryTestSupport::RawConnection;
using SkinLibraryTestSupport::SchemaTexts;

namespace {

// A 5 ms busy timeout makes lock conflicts fail almost at once instead of waiting out the default.
constexpr int indexDatabaseShortBusyMs = 5;

// Returns an empty array when the file cannot be opened, so a before-and-after comparison still
// works.
QByteArray indexDatabaseFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Rows come back ordered by type and name, so two files with the same schema compare equal
// whatever order their objects were created in.
QStringList indexDatabaseSchema(const QString& path)
{
    RawConnection raw(path);
    return raw.rows("SELECT type, name, tbl_name, sql FROM sqlite_schema ORDER BY type, name");
}

// The store is built only to catch its constructor's throw. If the constructor succeeds, the store
// is dropped and a failure is recorded, and the helper returns a passAlreadyRunning error so the
// caller still has an object to read.
SkinLibraryError indexDatabaseOpenError(const QString& path, int busyMs = SQLiteDatabase::defaultBusyTimeoutMilliseconds)
{
    try {
        SkinIndexStore store(path, busyMs);
    } catch (const SkinLibraryError& error) {
        return error;
    }
    ADD_FAILURE() << "the store opened";
    return SkinLibraryError::passAlreadyRunning();
}

// Three skins, one for each status, spread over four paths because Blue Steel has two. Only
// Classic Amp has a readme, which the full-text test searches for.
QList<FixtureSkin> indexDatabaseThreeSkins()
{
    return {
        {"Classic Amp", SkinStatus::ok, {}, QStringLiteral("original readme about tigers"), {"classic.wsz"}, {}},
        {"Blue Steel", SkinStatus::partial, {"Missing sheet"}, {}, {"blue.wsz", "copies/blue.wsz"}, {}},
        {"Broken", SkinStatus::failed, {"Unreadable archive"}, {}, {"broken.wsz"}, {}},
    };
}

} // namespace

TEST(SkinIndexDatabase, DefaultLocationIsBelowTheDataFolder)
{
    EXPECT_EQ(SkinIndexStore::defaultURL(), Support::AppPaths::dataFolder() + "/SkinLibrary/index.sqlite");
}

TEST(SkinIndexDatabase, OpeningInAMissingFolderCreatesTheVersionTwoSchema)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.filePath("a/b/c/index.sqlite");
    {
        SkinIndexStore store(path);
        EXPECT_EQ(store.url(), path);
        EXPECT_EQ(store.database().userVersion(), 2);
        EXPECT_EQ(store.counts().skins, 0);
    }
    const QString reference = folder.filePath("reference.sqlite");
    {
        // The reference file is built from the tests' own copy of the statements, applied in
        // order.
        RawConnection raw(reference);
        for (const QString& sql : SchemaTexts::all())
            raw.exec(sql);
    }
    EXPECT_EQ(indexDatabaseSchema(path), indexDatabaseSchema(reference));
    // The store keeps its own statements: they match the tests' copy.
    const auto& migrations = SkinIndexStore::migrations();
    // The migrations are keyed by the version they produce, 1 and 2.
    ASSERT_EQ(migrations.size(), 2u);
    EXPECT_EQ(migrations.at(1), SchemaTexts::versionOne());
    EXPECT_EQ(migrations.at(2), SchemaTexts::versionTwo());
}

TEST(SkinIndexDatabase, SecondOpenStartsNoTransaction)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.filePath("index.sqlite");
    { SkinIndexStore first(path); }
    RawConnection other(path);
    // With a foreign write lock held, the second open at 5 ms succeeds only if opening an
    // up-to-date file writes nothing and begins no transaction.
    other.holdWriteLock();
    SkinIndexStore second(path, indexDatabaseShortBusyMs);
    EXPECT_EQ(second.meta("last_scan"), std::nullopt);
    other.release();
}

TEST(SkinIndexDatabase, VersionOneFileGainsTheMD5ColumnWithRowsKept)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.filePath("index.sqlite");
    IndexFixtures::writeVersionOneFile(path);
    const QString columns = "SELECT id, hash, name, readme, status, warnings, size, parser_version, first_indexed "
                            "FROM skins ORDER BY id";
    QStringList skinsBefore;
    QStringList filesBefore;
    {
        RawConnection raw(path);
        skinsBefore = raw.rows(columns);
        filesBefore = raw.rows("SELECT * FROM files ORDER BY path");
    }
    ASSERT_EQ(skinsBefore.size(), 2);
    // Opening migrates the file in place. Every version-one column and every row in files must
    // survive, with md5 added as NULL and its index created.
    SkinIndexStore store(path);
    EXPECT_EQ(store.database().userVersion(), 2);
    RawConnection raw(path);
    EXPECT_EQ(raw.rows(columns), skinsBefore);
    EXPECT_EQ(raw.rows("SELECT * FROM files ORDER BY path"), filesBefore);
    EXPECT_EQ(raw.rows("SELECT COUNT(*) FROM skins WHERE md5 IS NULL"), QStringList{"2"});
    EXPECT_EQ(raw.rows("SELECT name FROM sqlite_schema WHERE name = 'skins_md5'"), QStringList{"skins_md5"});
    EXPECT_EQ(store.skinAtPath("b2.wsz")->name, "Beta");
    EXPECT_EQ(store.skinAtPath("b2.wsz")->md5, std::nullopt);
}

TEST(SkinIndexDatabase, NewerFileIsRefusedAndLeftUntouched)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.filePath("index.sqlite");
    IndexFixtures::writeNewerFile(path);
    // The byte comparison proves that the refused open changed nothing in the file.
    const QByteArray before = indexDatabaseFileBytes(path);
    const auto error = indexDatabaseOpenError(path);
    EXPECT_EQ(error.kind, SkinLibraryError::Kind::incompatibleDatabase);
    // found is the file's version and supported is the highest version the store can open.
    EXPECT_EQ(error.found(), 3);
    EXPECT_EQ(error.supported(), 2);
    EXPECT_TRUE(error.isUnusableIndex());
    EXPECT_EQ(indexDatabaseFileBytes(path), before);
}

TEST(SkinIndexDatabase, TextFileIsAnUnusableIndex)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.filePath("index.sqlite");
    IndexFixtures::writeTextFile(path);
    const auto error = indexDatabaseOpenError(path);
    EXPECT_EQ(error.code(), 26);
    EXPECT_TRUE(error.isUnusableIndex());
}

TEST(SkinIndexDatabase, WriteLockHeldElsewhereFailsTheFirstMigrationAsBusy)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.filePath("index.sqlite");
    RawConnection other(path);
    // The unrelated table makes the file a real database at user_version 0, so opening it must run
    // the first migration, and that needs the write lock.
    other.exec("CREATE TABLE unrelated (v)");
    other.holdWriteLock();
    const auto error = indexDatabaseOpenError(path, indexDatabaseShortBusyMs);
    // A busy failure does not count as an unusable index. user_version still reading 0 afterwards
    // shows that the migration left nothing behind.
    EXPECT_EQ(error.code(), 5);
    EXPECT_FALSE(error.isUnusableIndex());
    other.release();
    EXPECT_EQ(other.integer("PRAGMA user_version"), 0);
}

TEST(SkinIndexDatabase, FullTextFollowsInsertsUpdatesAndDeletes)
{
    TestSupport::TemporaryFolder folder;
    SkinIndexStore store(folder.filePath("index.sqlite"));
    const QStringList hashes = IndexFixtures::fill(store, indexDatabaseThreeSkins());
    auto matches = [&](const QString& expression) {
        // Counts the rows matching an FTS MATCH expression. A quoted term followed by * is a
        // prefix search.
        auto select = store.database().temporaryStatement("SELECT rowid FROM skins_fts WHERE skins_fts MATCH ?");
        select->bind(1, expression);
        qint64 count = 0;
        while (select->step())
            ++count;
        return count;
    };
    EXPECT_EQ(matches("\"classic\"*"), 1);
    EXPECT_EQ(matches("\"tigers\"*"), 1);
    // Re-parsing the same path with a new readme replaces the indexed readme but keeps the stored
    // name, so the name search still finds the skin.
    store.apply({IngestOutcome::parsed({"classic.wsz", 1, 2}, hashes[0], "Other Name", QStringLiteral("about lions"),
                                       SkinStatus::ok, {}, 1, "")});
    EXPECT_EQ(matches("\"tigers\"*"), 0);
    EXPECT_EQ(matches("\"lions\"*"), 1);
    EXPECT_EQ(matches("\"classic\"*"), 1); // the stored name stays
    // Removing the only file of a skin returns that skin's hash, and the skin's full-text row goes
    // with it.
    EXPECT_EQ(store.removeFile("classic.wsz"), hashes[0]);
    EXPECT_EQ(matches("\"classic\"*"), 0);
    EXPECT_EQ(matches("\"lions\"*"), 0);
}

TEST(SkinIndexDatabase, DeletingASkinDeletesItsFiles)
{
    TestSupport::TemporaryFolder folder;
    SkinIndexStore store(folder.filePath("index.sqlite"));
    IndexFixtures::fill(store, indexDatabaseThreeSkins());
    const qint64 id = store.skinAtPath("blue.wsz")->id;
    // A raw delete bypasses the store's methods, so the cascade to files must come from the schema
    // itself.
    auto remove = store.database().temporaryStatement("DELETE FROM skins WHERE id = ?");
    remove->bind(1, id);
    remove->step();
    EXPECT_EQ(store.filesForSkin(id), QList<FileStamp>());
    // Four files less Blue Steel's two leaves two.
    EXPECT_EQ(store.counts().files, 2);
}

TEST(SkinIndexDatabase, MetaKeepsTheLastValue)
{
    TestSupport::TemporaryFolder folder;
    SkinIndexStore store(folder.filePath("index.sqlite"));
    EXPECT_EQ(store.meta("last_scan"), std::nullopt);
    store.setMeta("last_scan", "2025-03-01T17:04:05Z");
    // The second value replaces the first under the same key.
    store.setMeta("last_scan", "2025-03-02T08:00:00Z");
    EXPECT_EQ(store.meta("last_scan"), QStringLiteral("2025-03-02T08:00:00Z"));
    EXPECT_EQ(store.meta("folder"), std::nullopt);
}

TEST(SkinIndexDatabase, ResetEmptiesEveryTableAtVersionTwo)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.filePath("index.sqlite");
    SkinIndexStore store(path);
    IndexFixtures::fill(store, indexDatabaseThreeSkins());
    store.setMeta("last_scan", "2025-03-01T17:04:05Z");
    ASSERT_EQ(store.counts().skins, 3);
    const QString reference = folder.filePath("reference.sqlite");
    {
        RawConnection raw(reference);
        for (const QString& sql : SchemaTexts::all())
            raw.exec(sql);
    }
    // reset() must empty every table, including the full-text one, while keeping version 2 and a
    // schema identical to a fresh file.
    store.reset();
    EXPECT_EQ(store.meta("last_scan"), std::nullopt);
    EXPECT_EQ(store.database().userVersion(), 2);
    RawConnection raw(path);
    for (const char* table : {"skins", "files", "meta", "skins_fts"})
        EXPECT_EQ(raw.integer(QStringLiteral("SELECT COUNT(*) FROM ") + table), 0) << table;
    EXPECT_EQ(indexDatabaseSchema(path), indexDatabaseSchema(reference));
    // The same store keeps working.
    IndexFixtures::fill(store, indexDatabaseThreeSkins());
    EXPECT_EQ(store.counts().skins, 3);
}

TEST(SkinIndexDatabase, ResetBlockedByAWriteLockChangesNothing)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.filePath("index.sqlite");
    SkinIndexStore store(path, indexDatabaseShortBusyMs);
    IndexFixtures::fill(store, indexDatabaseThreeSkins());
    RawConnection other(path);
    other.holdWriteLock();
    try {
        // With the write lock held elsewhere, reset fails as busy. The counts and version checked
        // afterwards show it left the index as it was.
        store.reset();
        ADD_FAILURE() << "reset ran under a foreign write lock";
    } catch (const SkinLibraryError& error) {
        EXPECT_EQ(error.code(), 5);
    }
    other.release();
    EXPECT_EQ(store.counts().skins, 3);
    EXPECT_EQ(store.database().userVersion(), 2);
}

TEST(SkinIndexDatabase, CheckpointWithAReaderElsewhereReturns)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.filePath("index.sqlite");
    SkinIndexStore store(path, indexDatabaseShortBusyMs);
    IndexFixtures::fill(store, indexDatabaseThreeSkins());
    RawConnection reader(path);
    // The open read transaction keeps the log from being fully checkpointed, yet the first
    // checkpoint must still return.
    reader.holdReadTransaction();
    IndexFixtures::fill(store, {{"Later", SkinStatus::ok, {}, {}, {"later.wsz"}, {}}});
    store.checkpoint();
    reader.release();
    store.checkpoint();
    // Once the reader is gone, the second checkpoint leaves the log empty. A missing -wal file
    // would also read as size 0.
    EXPECT_EQ(QFileInfo(path + "-wal").size(), 0);
}

TEST(SkinIndexDatabase, ScalarReadsTheChangesOfTheLastStatement)
{
    TestSupport::TemporaryFolder folder;
    SkinIndexStore store(folder.filePath("index.sqlite"));
    IndexFixtures::fill(store, indexDatabaseThreeSkins());
    // Three of the four file rows are not classic.wsz, so changes() reads 3.
    store.database().execute("DELETE FROM files WHERE path != 'classic.wsz'");
    EXPECT_EQ(SkinIndexStoreProbe::scalar(store, "SELECT changes()"), 3);
    // A NULL result reads as 0, while a query that returns no row gives nullopt.
    EXPECT_EQ(SkinIndexStoreProbe::scalar(store, "SELECT NULL"), 0);
    EXPECT_EQ(SkinIndexStoreProbe::scalar(store, "SELECT 1 WHERE 0"), std::nullopt);
}

TEST(SkinIndexDatabase, DamagedIndexIsEmptiedByReset)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.filePath("index.sqlite");
    IndexFixtures::writeCorruptIndex(path);
    // The constructor succeeds on this file. The damage only shows once counts() reads the
    // overwritten pages.
    SkinIndexStore store(path);
    try {
        store.counts();
        ADD_FAILURE() << "the damaged index counted";
    } catch (const SkinLibraryError& error) {
        EXPECT_EQ(error.code(), 11);
        EXPECT_TRUE(error.isUnusableIndex());
    }
    // reset() rebuilds the file, so afterwards it fills again, passes integrity_check and is back
    // in WAL mode.
    store.reset();
    IndexFixtures::fill(store, indexDatabaseThreeSkins());
    EXPECT_EQ(store.counts().skins, 3);
    EXPECT_EQ(store.counts().files, 4);
    EXPECT_EQ(store.database().userVersion(), 2);
    auto check = store.database().temporaryStatement("PRAGMA integrity_check");
    ASSERT_TRUE(check->step());
    EXPECT_EQ(check->text(0), "ok");
    auto mode = store.database().temporaryStatement("PRAGMA journal_mode");
    ASSERT_TRUE(mode->step());
    EXPECT_EQ(mode->text(0), "wal");
}

TEST(SkinIndexDatabase, DiscardedFilesGiveAnEmptyIndexOnOpen)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.filePath("index.sqlite");
    IndexFixtures::writeNewerFile(path);
    // Leftover companion files with junk content must be removed along with the main file.
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        folder.write(QStringLiteral("index.sqlite") + suffix, "leftover");
    SkinIndexStore::discardFiles(path);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFile::exists(path + suffix)) << suffix;
    // A second call with nothing left to remove must not throw.
    SkinIndexStore::discardFiles(path); // nothing left: fine
    auto opening = SkinIndexStore::open(path);
    auto store = TestSupport::runTask(std::move(opening));
    auto reading = store->perform([](SkinIndexStore& s) { return std::make_pair(s.database().userVersion(), s.counts()); });
    const auto [version, counts] = TestSupport::runTask(std::move(reading));
    EXPECT_EQ(version, 2);
    EXPECT_EQ(counts.skins, 0);
}

TEST(SkinIndexDatabase, DiscardNamesTheFileThatCannotBeRemoved)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.filePath("index.sqlite");
    // A non-empty folder in the -wal file's place cannot be removed, and the error names that path
    // and the system's reason.
    folder.write("index.sqlite-wal/inside", "x");
    try {
        SkinIndexStore::discardFiles(path);
        ADD_FAILURE() << "a folder with contents was removed";
    } catch (const Support::PlainError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("“%1-wal” could not be removed (Directory not empty).").arg(path));
    }
}

// What a user's disk leaves of an index: each fails the open as damaged, so the launch can set it
// aside, instead of opening and failing every later pass.
TEST(SkinIndexDatabase, TruncatedRandomOrOverwrittenFilesFailTheOpenAsDamaged)
{
    struct Case {
        const char* id;
        std::function<void(const QString& path)> write;
    };
    const std::vector<Case> cases{
        {"truncated",
         [](const QString& path) {
             {
                 SkinIndexStore store(path);
                 IndexFixtures::fill(store, indexDatabaseThreeSkins());
                 store.checkpoint();
             }
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.resize(file.size() / 2));
         }},
        {"random bytes",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // Deterministic filler bytes, the same on every run.
             QByteArray bytes(8192, '\0');
             for (qsizetype i = 0; i < bytes.size(); ++i)
                 bytes[i] = char((i * 7919 + 13) % 251);
             file.write(bytes);
         }},
        {"pages after the first overwritten", &IndexFixtures::writeCorruptIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case gets its own folder, so no file from an earlier case interferes.
        TestSupport::TemporaryFolder folder;
        const QString path = folder.filePath("index.sqlite");
        c.write(path);
        try {
            // The damage must fail open() itself, not a later pass.
            TestSupport::runTask(SkinIndexStore::open(path));
            ADD_FAILURE() << "the damaged index opened";
        } catch (const SkinLibraryError& error) {
            EXPECT_TRUE(error.isDamagedIndex()) << error.description().toStdString();
        }
    }
}

TEST(SkinIndexDatabase, SetAsideMovesTheIndexAndItsCompanionsAndKeepsOnlyTheNewest)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.filePath("index.sqlite");
    // An older copy set aside before: a folder with contents and a log of its own.
    folder.write("index.sqlite.damaged/inside", "older");
    folder.write("index.sqlite.damaged-shm", "older shm");
    folder.write("index.sqlite", "newest");
    folder.write("index.sqlite-wal", "newest wal");

    // setAside returns the new path. The older .damaged items are cleared first, so only the
    // newest index and its companions remain under that name.
    EXPECT_EQ(SkinIndexStore::setAside(path), path + ".damaged");

    EXPECT_EQ(folder.read("index.sqlite.damaged"), QByteArray("newest"));
    EXPECT_EQ(folder.read("index.sqlite.damaged-wal"), QByteArray("newest wal"));
    // The older -shm is gone because the current index had no -shm to move into its place.
    EXPECT_FALSE(QFile::exists(path + ".damaged-shm"));
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFile::exists(path + suffix)) << suffix;

    // A folder in the index's place goes aside whole, over the file set aside above.
    folder.write("index.sqlite/inside", "a folder");
    // A folder at the index path is moved whole and replaces the file set aside above. The older
    // .damaged-wal is removed because this index has no log.
    SkinIndexStore::setAside(path);
    EXPECT_EQ(folder.read("index.sqlite.damaged/inside"), QByteArray("a folder"));
    EXPECT_FALSE(QFile::exists(path + ".damaged-wal"));
    EXPECT_FALSE(QFile::exists(path));
    // With nothing left at the path, open() creates a fresh version-two index.
    auto store = TestSupport::runTask(SkinIndexStore::open(path));
    EXPECT_EQ(TestSupport::runTask(store->perform([](SkinIndexStore& s) { return s.database().userVersion(); })), 2);
}
