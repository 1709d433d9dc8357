// Opening, schema migration, meta values, reset and checkpoint of the skin index.
#include "SkinLibrary/SkinIndexStore.h"

#include "SkinLibrary/SkinLibraryError.h"

#include "Support/AppPaths.h"
#include "Support/ThreadHop.h"
#include "Support/UserFacingError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace SkinLibrary {

namespace {

// SQLite result codes that reset() reads as a damaged file; checkIntegrity() also reports a failed
// quick check under the first one, with SQLite's finding as the message.
constexpr int indexStoreCorruptCode = 11;
constexpr int indexStoreNotADatabaseCode = 26;

// Creates the folder chain above the index file; gives the path back for the connection.
const QString& indexStoreFolderCreated(const QString& path)
{
    // absolutePath() drops the file name, so for "/a/b/index.sqlite" the chain "/a/b" is created;
    // mkpath also succeeds when every folder already exists.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw Support::PlainError(QStringLiteral("The folder for “%1” could not be created.").arg(path));
    // The same reference comes back so the constructor can call this inside its member-initializer
    // list, before db_ opens the file; path_ is already set there because it is declared before
    // db_.
    return path;
}

} // namespace

QString SkinIndexStore::defaultURL()
{
    // Only builds the path; no folder is created until a store is constructed with it.
    return Support::AppPaths::dataFolder() + QStringLiteral("/SkinLibrary/index.sqlite");
}

const std::map<qint32, QStringList>& SkinIndexStore::migrations()
{
    // Built once on first call. Each key is the user_version its statements reach, so step 1
    // creates the whole schema and step 2 only adds the md5 column and its index. The three
    // triggers keep the external-content skins_fts in step with skins: insert adds tokens, delete
    // issues the FTS5 'delete' command with the old values, and an update of name or readme does
    // both in turn.
    static const std::map<qint32, QStringList> steps{
        {1,
         {
             QStringLiteral("CREATE TABLE skins (\n"
                            "  id INTEGER PRIMARY KEY,\n"
                            "  hash TEXT NOT NULL UNIQUE,\n"
                            "  name TEXT NOT NULL,\n"
                            "  readme TEXT,\n"
                            "  status TEXT NOT NULL,\n"
                            "  warnings TEXT NOT NULL DEFAULT '',\n"
                            "  size INTEGER NOT NULL,\n"
                            "  parser_version INTEGER NOT NULL,\n"
                            "  first_indexed REAL NOT NULL\n"
                            ")"),
             QStringLiteral("CREATE TABLE files (\n"
                            "  path TEXT PRIMARY KEY,\n"
                            "  size INTEGER NOT NULL,\n"
                            "  mtime REAL NOT NULL,\n"
                            "  skin_id INTEGER NOT NULL REFERENCES skins(id) ON DELETE CASCADE\n"
                            ")"),
             QStringLiteral("CREATE INDEX files_skin ON files(skin_id)"),
             QStringLiteral("CREATE INDEX skins_status ON skins(status)"),
             QStringLiteral("CREATE INDEX skins_name ON skins(name COLLATE NOCASE)"),
             QStringLiteral("CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)"),
             QStringLiteral("CREATE VIRTUAL TABLE skins_fts USING fts5(name, readme, content='skins', "
                            "content_rowid='id', tokenize='unicode61 remove_diacritics 2')"),
             QStringLiteral("CREATE TRIGGER skins_ai AFTER INSERT ON skins BEGIN INSERT INTO skins_fts(rowid, "
                            "name, readme) VALUES (new.id, new.name, new.readme); END"),
             QStringLiteral("CREATE TRIGGER skins_ad AFTER DELETE ON skins BEGIN INSERT INTO skins_fts(skins_fts, "
                            "rowid, name, readme) VALUES ('delete', old.id, old.name, old.readme); END"),
             QStringLiteral("CREATE TRIGGER skins_au AFTER UPDATE OF name, readme ON skins BEGIN INSERT INTO "
                            "skins_fts(skins_fts, rowid, name, readme) VALUES ('delete', old.id, old.name, "
                            "old.readme); INSERT INTO skins_fts(rowid, name, readme) VALUES (new.id, new.name, "
                            "new.readme); END"),
         }},
        {2,
         {
             QStringLiteral("ALTER TABLE skins ADD COLUMN md5 TEXT"),
             QStringLiteral("CREATE INDEX skins_md5 ON skins(md5)"),
         }},
    };
    return steps;
}

SkinIndexStore::SkinIndexStore(QString path, int busyTimeoutMilliseconds)
    : path_(std::move(path)), db_(indexStoreFolderCreated(path_), busyTimeoutMilliseconds),
      executor_(QStringLiteral("SkinIndex"))
{
    // Runs in the body, after every member exists, so a constructed store always carries the
    // current schema or the constructor has thrown.
    migrate(db_);
}

SkinIndexStore::~SkinIndexStore() = default;

QCoro::Task<std::shared_ptr<SkinIndexStore>> SkinIndexStore::open(QString path, int busyTimeoutMilliseconds)
{
    // Captured before the hop, so the executor's thread object can be handed to the thread that
    // awaits.
    QThread* home = QThread::currentThread();
    auto opening = Support::runOnWorker([path = std::move(path), busyTimeoutMilliseconds, home] {
        auto store = std::make_shared<SkinIndexStore>(path, busyTimeoutMilliseconds);
        // checkThread() passes on the worker because perform() has not yet been called on the
        // fresh store; the full page read of the check stays off the caller's thread.
        store->checkIntegrity();
        // A store released on its own executor thread leaves the executor's QThread object to a
        // deferred deletion on the thread that created it. A pool worker runs no event loop, so
        // that deletion would never happen (LeakSanitizer reports the thread object): the object
        // goes to the caller's thread, which awaits and so runs one.
        store->executor_.thread()->moveToThread(home);
        return store;
    });
    // The task is made first and then awaited, the pattern perform() also asks of its callers.
    co_return co_await std::move(opening);
}

void SkinIndexStore::discardFiles(const QString& path)
{
    // The empty suffix stands for the main file itself.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString file = path + QLatin1String(suffix);
        const QByteArray name = QFile::encodeName(file);
        // remove() gives 0 on success; ENOENT is accepted, so a set with some companions absent
        // still clears. errno is read right after the failed call, before anything else can
        // overwrite it.
        if (::remove(name.constData()) == 0 || errno == ENOENT)
            continue;
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        throw Support::PlainError(QStringLiteral("“%1” could not be removed (%2).").arg(file, reason));
    }
}

QString SkinIndexStore::setAside(const QString& path)
{
    const QString aside = path + QStringLiteral(".damaged");
    // Also counts a dangling symlink, which exists() alone reports as absent, so a broken link in
    // the way is removed or renamed too.
    const auto present = [](const QFileInfo& info) { return info.exists() || info.isSymLink(); };
    // First pass clears a copy set aside before: a real folder goes with its content, while a
    // symlink, even one to a folder, is only unlinked.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const QFileInfo older(aside + QLatin1String(suffix));
        if (older.isDir() && !older.isSymLink())
            QDir(older.filePath()).removeRecursively();
        else if (present(older))
            QFile::remove(older.filePath());
    }
    // Second pass moves each present file onto its now free ".damaged" name; an absent companion
    // is skipped, so a file without a log moves alone.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString file = path + QLatin1String(suffix);
        if (!present(QFileInfo(file)))
            continue;
        if (!QDir().rename(file, aside + QLatin1String(suffix)))
            throw Support::PlainError(QStringLiteral("The damaged skin index “%1” could not be set aside.").arg(file));
    }
    // The ".damaged" path is given back even when nothing existed at `path`.
    return aside;
}

void SkinIndexStore::checkIntegrity()
{
    checkThread();
    auto check = db_.temporaryStatement(QStringLiteral("PRAGMA quick_check(1)"));
    // quick_check(1) stops at its first problem, so one row is enough; a statement with no row
    // counts as a failure with the finding "no answer".
    const QString finding = check->step() ? check->text(0) : QStringLiteral("no answer");
    if (finding != QLatin1String("ok"))
        throw SkinLibraryError::sqlite(indexStoreCorruptCode, finding);
}

void SkinIndexStore::checkThread() const
{
    // Before perform() is used any thread may call the operations, as tests do; afterwards only
    // the executor's thread. Q_ASSERT_X is compiled out in release builds.
    Q_ASSERT_X(!performed_.load() || QThread::currentThread() == executor_.thread(), "SkinIndexStore",
               "operations run inside perform() once it has been used");
}

void SkinIndexStore::migrate(SQLiteDatabase& db)
{
    // A fresh file reads 0, so every step from 1 up runs.
    const qint32 found = db.userVersion();
    // A file from a newer schema is refused untouched.
    if (found > schemaVersion)
        throw SkinLibraryError::incompatibleDatabase(found, schemaVersion);
    if (found == schemaVersion)
        return;
    // Example: found 1 runs only step 2. The version is written last, after the statements of
    // every step.
    db.transaction([&] {
        for (qint32 version = found + 1; version <= schemaVersion; ++version) {
            const auto step = migrations().find(version);
            // A target version without an entry adds no statements.
            if (step == migrations().end())
                continue;
            for (const QString& sql : step->second)
                db.execute(sql);
        }
        db.execute(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion));
    });
}

std::optional<QString> SkinIndexStore::meta(const QString& key)
{
    checkThread();
    auto select = db_.statement(QStringLiteral("SELECT value FROM meta WHERE key = ?"));
    SQLiteStatement::ResetGuard guard(*select);
    select->bind(1, key);
    if (!select->step())
        return std::nullopt;
    return select->text(0);
}

void SkinIndexStore::setMeta(const QString& key, const QString& value)
{
    checkThread();
    // INSERT OR REPLACE on the key primary key: a second call with the same key overwrites the
    // value instead of failing.
    auto insert = db_.statement(QStringLiteral("INSERT OR REPLACE INTO meta(key, value) VALUES (?, ?)"));
    SQLiteStatement::ResetGuard guard(*insert);
    insert->bind(1, key);
    insert->bind(2, value);
    insert->step();
}

void SkinIndexStore::reset()
{
    checkThread();
    // Cached statements are dropped before the tables they were prepared against.
    db_.clearCache();
    try {
        db_.transaction([&] {
            // IF EXISTS lets a file with only some of these tables pass; dropping skins also
            // removes its triggers and indexes.
            for (const char* table : {"skins_fts", "files", "skins", "meta"})
                db_.execute(QStringLiteral("DROP TABLE IF EXISTS ") + QLatin1String(table));
            // Version 0 makes migrate() below run every step from 1.
            db_.execute(QStringLiteral("PRAGMA user_version = 0"));
        });
    } catch (const SkinLibraryError& error) {
        // A damaged file fails its DROP TABLE like every other statement (SQLite 3.40: code 11,
        // or 26 when the damage reaches the headers SQLite checks), so the tables cannot be
        // dropped one by one: the file is emptied as a whole through this same connection.
        // Deleting it instead is no option while the connection is open.
        const bool damaged = error.kind == SkinLibraryError::Kind::sqlite
                             && (error.code() == indexStoreCorruptCode || error.code() == indexStoreNotADatabaseCode);
        // Errors of any other kind or code are rethrown unchanged.
        if (!damaged)
            throw;
        db_.eraseContents();
    }
    // Runs on both paths, after the drops or after the file was emptied, so reset() always ends
    // with the current schema or an exception.
    migrate(db_);
}

void SkinIndexStore::checkpoint()
{
    checkThread();
    try {
        // TRUNCATE also cuts the -wal file to zero bytes once its pages are copied.
        db_.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (const SkinLibraryError&) {
        // Best effort: a reader elsewhere may hold the log.
    }
}

std::optional<qint64> SkinIndexStore::scalar(const QString& sql)
{
    // Comes from the statement cache, so callers pass fixed texts; only the first column of the
    // first row is read, and a statement with no row gives nullopt.
    auto select = db_.statement(sql);
    SQLiteStatement::ResetGuard guard(*select);
    if (!select->step())
        return std::nullopt;
    return select->int64(0);
}

} // namespace SkinLibrary
