#include "SkinLibrary/SQLite/SQLiteDatabase.h"
#include "SkinLibrary/SkinLibraryError.h"
#include "SkinLibraryTestSupport/IndexFixtures.h"
#include "SkinLibraryTestSupport/RawConnection.h"
#include "SkinLibraryTestSupport/SleepHookVfs.h"

#include "TestSupport/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <optional>
#include <utility>

using namespace SkinLibrary;
using SkinLibraryTestSupport::IndexFixtures;
using SkinLibraryTestSupport::RawConnection;

namespace {

// Returns the thrown error. If nothing is thrown, it records a failure and returns an unrelated
// error so the caller's expectations still run and fail.
SkinLibraryError sqliteDatabaseErrorOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (const SkinLibraryError& error) {
        return error;
    }
    ADD_FAILURE() << "no SkinLibraryError thrown";
    return SkinLibraryError::passAlreadyRunning();
}

} // namespace

TEST(SQLiteDatabase, PathInAMissingFolderCannotBeOpened)
{
    TestSupport::TemporaryFolder folder;
    // SQLite cannot create a file inside a folder that does not exist, so opening fails with
    // SQLITE_CANTOPEN.
    const auto error = sqliteDatabaseErrorOf([&] { SQLiteDatabase db(folder.filePath("missing/index.sqlite")); });
    EXPECT_EQ(error.kind, SkinLibraryError::Kind::sqlite);
    EXPECT_EQ(error.code(), SQLITE_CANTOPEN);
}

TEST(SQLiteDatabase, TextFileFailsAtTheFirstPragma)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.filePath("index.sqlite");
    IndexFixtures::writeTextFile(path);
    const QByteArray before = folder.read("index.sqlite");
    const auto error = sqliteDatabaseErrorOf([&] { SQLiteDatabase db(path); });
    EXPECT_EQ(error.code(), SQLITE_NOTADB);
    EXPECT_EQ(error.message(), QStringLiteral("file is not a database"));
    // The failed open must leave the file's bytes as they were.
    EXPECT_EQ(folder.read("index.sqlite"), before);
    // No handle is left behind: the file can be removed and nothing recreates it.
    EXPECT_TRUE(QFile::remove(path));
    EXPECT_FALSE(QFile::exists(path + "-wal"));
}

TEST(SQLiteDatabase, CachedStatementIsResetAndUnboundOnEveryHandOut)
{
    TestSupport::TemporaryFolder folder;
    SQLiteDatabase db(folder.filePath("db.sqlite"));
    db.execute("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1), (2), (3)");
    const QString sql = QStringLiteral("SELECT v, ?1 FROM t ORDER BY v");
    // The first user binds a value and stops after one row, so the statement is left mid-rows with
    // a binding.
    auto first = db.statement(sql);
    first->bind(1, QStringLiteral("bound"));
    ASSERT_TRUE(first->step());
    EXPECT_EQ(first->int64(0), 1);
    EXPECT_EQ(first->text(1), QStringLiteral("bound"));
    // The first user stops mid-rows.
    auto second = db.statement(sql);
    // The same SQL returns the same cached object, restarted at row 1 with ?1 cleared, so the
    // second column now reads NULL.
    EXPECT_EQ(first.get(), second.get());
    ASSERT_TRUE(second->step());
    EXPECT_EQ(second->int64(0), 1);
    EXPECT_TRUE(second->isNull(1));
}

TEST(SQLiteDatabase, CommentOnlyTextThrowsCodeZeroAndIsNotCached)
{
    TestSupport::TemporaryFolder folder;
    SQLiteDatabase db(folder.filePath("db.sqlite"));
    // Text that holds only a comment compiles to no statement, and the wrapper reports that with
    // code 0. The second attempt throws again, which shows the failure was not cached.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto error = sqliteDatabaseErrorOf([&] { db.statement(QStringLiteral("-- nothing here")); });
        EXPECT_EQ(error.code(), 0);
    }
    EXPECT_EQ(sqliteDatabaseErrorOf([&] { db.temporaryStatement(QStringLiteral("/* none */")); }).code(), 0);
    // A real syntax error carries SQLITE_ERROR, which tells it apart from the code-0 case.
    EXPECT_EQ(sqliteDatabaseErrorOf([&] { db.statement(QStringLiteral("SELEC 1")); }).code(), SQLITE_ERROR);
}

TEST(SQLiteDatabase, NullAndTextColumns)
{
    TestSupport::TemporaryFolder folder;
    SQLiteDatabase db(folder.filePath("db.sqlite"));
    auto select = db.temporaryStatement(QStringLiteral("SELECT ?1, ?2, ?3, ?4"));
    select->bind(1, std::optional<QString>());
    select->bind(2, QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x8E\xB5"));
    // 1 << 40 needs more than 32 bits, so this checks a full 64-bit bind and read.
    select->bind(3, static_cast<qint64>(1) << 40);
    select->bind(4, 2.5);
    ASSERT_TRUE(select->step());
    EXPECT_TRUE(select->isNull(0));
    EXPECT_EQ(select->text(0), QString());
    EXPECT_EQ(select->optionalText(0), std::nullopt);
    EXPECT_EQ(select->text(1), QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x8E\xB5"));
    EXPECT_EQ(select->int64(2), static_cast<qint64>(1) << 40);
    EXPECT_EQ(select->doubleValue(3), 2.5);
    // SQLite converts NULL to 0 when read as an integer. The final step returning false shows the
    // select yields exactly one row.
    EXPECT_EQ(select->int64(0), 0);
    EXPECT_FALSE(select->step());
}

TEST(SQLiteDatabase, TextWithNulKeepsItsFullLength)
{
    TestSupport::TemporaryFolder folder;
    SQLiteDatabase db(folder.filePath("db.sqlite"));
    // The CAST counts bytes: "a", NUL, "b" are 3 UTF-8 bytes, so 3 shows the NUL did not cut the
    // bound text short.
    auto select = db.temporaryStatement(QStringLiteral("SELECT length(CAST(?1 AS BLOB)), ?1"));
    const QString text = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    select->bind(1, text);
    ASSERT_TRUE(select->step());
    EXPECT_EQ(select->int64(0), 3);
    EXPECT_EQ(select->text(1), text);
}

TEST(SQLiteDatabase, NewFileHasVersionZero)
{
    TestSupport::TemporaryFolder folder;
    SQLiteDatabase db(folder.filePath("db.sqlite"));
    EXPECT_EQ(db.userVersion(), 0);
    db.execute(QStringLiteral("PRAGMA user_version = 7"));
    EXPECT_EQ(db.userVersion(), 7);
}

TEST(SQLiteDatabase, TransactionCommitsOrLeavesTheFileAsItWas)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.filePath("db.sqlite");
    SQLiteDatabase db(path);
    db.execute("CREATE TABLE t (v INTEGER)");
    // The body inserts and then throws, so the transaction rolls back and passes the exception on.
    // The second transaction commits and returns the body's 42.
    EXPECT_THROW(db.transaction([&] {
        db.execute("INSERT INTO t VALUES (1)");
        throw SkinLibraryError::sqlite(0, "stop");
    }),
                 SkinLibraryError);
    const int kept = db.transaction([&] {
        db.execute("INSERT INTO t VALUES (2)");
        return 42;
    });
    EXPECT_EQ(kept, 42);
    RawConnection raw(path);
    // Read through a separate connection, only the committed row 2 is visible.
    EXPECT_EQ(raw.rows("SELECT v FROM t"), QStringList{"2"});
}

TEST(SQLiteDatabase, BusyWriteLockFailsAfterTheTimeoutWithNothingChanged)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.filePath("db.sqlite");
    // The second argument is the busy timeout, here 5 ms, so the lock failure comes quickly.
    SQLiteDatabase db(path, 5);
    db.execute("CREATE TABLE t (v INTEGER)");
    RawConnection other(path);
    other.holdWriteLock();
    bool ran = false;
    // The write lock is taken before the body runs, so a busy file fails the transaction with ran
    // still false.
    const auto error = sqliteDatabaseErrorOf([&] { db.transaction([&] { ran = true; }); });
    EXPECT_EQ(error.code(), SQLITE_BUSY);
    EXPECT_FALSE(ran);
    other.release();
    // Once the other connection releases, a transaction succeeds, which shows the failed attempt
    // left the connection usable.
    db.transaction([&] { db.execute("INSERT INTO t VALUES (1)"); });
}

// A lock held elsewhere as the file is opened (SQLite holds one for a moment while another
// connection checkpoints its log on close) is waited for from the first pragma on. The holder
// lets go when the opening connection first sleeps, so the open succeeds only if it waited.
TEST(SQLiteDatabase, OpeningWaitsForALockHeldElsewhere)
{
    TestSupport::TemporaryFolder folder;
    const QString path = folder.filePath("db.sqlite");
    bool holding = false;
    std::function<void()> letGo;
    // std::exchange returns true only the first time, so the holder lets go on the first sleep and
    // later sleeps do nothing.
    SkinLibraryTestSupport::SleepHookVfs vfs([&] {
        if (std::exchange(holding, false))
            letGo();
    });
    RawConnection other(path);
    other.exec("CREATE TABLE t (v INTEGER)");
    // Rollback journal: an exclusive transaction keeps readers out too.
    other.exec("BEGIN EXCLUSIVE");
    // Set only after BEGIN EXCLUSIVE succeeds, so the hook can release nothing early.
    letGo = [&other] { other.release(); };
    holding = true;

    std::optional<SQLiteDatabase> db;
    ASSERT_NO_THROW(db.emplace(path));
    // Exactly one sleep: the open waited once, the hook released the lock, and the retry
    // succeeded.
    EXPECT_EQ(vfs.sleeps(), 1);
    EXPECT_FALSE(holding);
    auto mode = db->temporaryStatement(QStringLiteral("PRAGMA journal_mode"));
    ASSERT_TRUE(mode->step());
    // Switching the journal to WAL needs the lock that the other connection gave up, so "wal" here
    // means the open finished after the wait.
    EXPECT_EQ(mode->text(0), QStringLiteral("wal"));
}

TEST(SQLiteDatabase, SettingsOfTheConnection)
{
    TestSupport::TemporaryFolder folder;
    SQLiteDatabase db(folder.filePath("db.sqlite"), 1234);
    auto read = [&](const QString& pragma) {
        auto statement = db.temporaryStatement(pragma);
        EXPECT_TRUE(statement->step());
        return statement->text(0);
    };
    EXPECT_EQ(read("PRAGMA journal_mode"), "wal");
    // In SQLite, synchronous 1 is NORMAL and temp_store 2 is MEMORY. busy_timeout echoes the
    // constructor's 1234 ms.
    EXPECT_EQ(read("PRAGMA synchronous"), "1");
    EXPECT_EQ(read("PRAGMA foreign_keys"), "1");
    EXPECT_EQ(read("PRAGMA temp_store"), "2");
    EXPECT_EQ(read("PRAGMA busy_timeout"), "1234");
    // A negative cache_size counts KiB, so -16384 means 16384 KiB, which is 16 MiB.
    EXPECT_EQ(read("PRAGMA cache_size"), "-16384");
}
