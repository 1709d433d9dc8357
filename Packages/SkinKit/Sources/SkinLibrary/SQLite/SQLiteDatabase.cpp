// Opening, statement cache and plain execution over the SQLite 3 C API.
#include "SkinLibrary/SQLite/SQLiteDatabase.h"

#include "SkinLibrary/SkinLibraryError.h"

#include <QFile>

#include <sqlite3.h>

namespace SkinLibrary {

SQLiteDatabase::SQLiteDatabase(const QString& path, int busyTimeoutMilliseconds)
{
    const QByteArray file = QFile::encodeName(path);
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (opened != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("SQLite error %1").arg(opened);
        sqlite3_close_v2(db);
        throw SkinLibraryError::sqlite(opened, message);
    }
    db_ = db;
    // The busy timeout goes on before the first statement, not only with the pragma at the end
    // of the list: "PRAGMA journal_mode=WAL" already reads the file and needs a lock. SQLite
    // 3.40 without a busy handler fails such a statement at once with SQLITE_BUSY, and another
    // connection does hold the file's lock for a moment, for example while it checkpoints its
    // log as it closes; the open then failed although a short wait would have succeeded.
    sqlite3_busy_timeout(db_, busyTimeoutMilliseconds);
    const QString pragmas[] = {
        QStringLiteral("PRAGMA journal_mode=WAL"),
        QStringLiteral("PRAGMA synchronous=NORMAL"),
        QStringLiteral("PRAGMA foreign_keys=ON"),
        QStringLiteral("PRAGMA temp_store=MEMORY"),
        QStringLiteral("PRAGMA busy_timeout=%1").arg(busyTimeoutMilliseconds),
        // 16 MiB of page cache: one page of 200 records touches about 600 pages, more than the
        // default 2 MiB holds, so every listing would read them from the system again.
        QStringLiteral("PRAGMA cache_size=-16384"),
    };
    try {
        for (const QString& pragma : pragmas)
            execute(pragma);
    } catch (...) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
}

SQLiteDatabase::~SQLiteDatabase()
{
    cache_.clear();
    sqlite3_close_v2(db_);
}

QString SQLiteDatabase::errorMessage(int code) const
{
    if (!db_)
        return QStringLiteral("SQLite error %1").arg(code);
    return QString::fromUtf8(sqlite3_errmsg(db_));
}

void SQLiteDatabase::fail(int code) const
{
    throw SkinLibraryError::sqlite(code, errorMessage(code));
}

std::unique_ptr<SQLiteStatement> SQLiteDatabase::prepare(const QString& sql)
{
    const QByteArray bytes = sql.toUtf8();
    sqlite3_stmt* handle = nullptr;
    const int result = sqlite3_prepare_v2(db_, bytes.constData(), -1, &handle, nullptr);
    if (result != SQLITE_OK) {
        sqlite3_finalize(handle);
        fail(result);
    }
    if (!handle)
        fail(0);
    return std::make_unique<SQLiteStatement>(handle, this);
}

std::shared_ptr<SQLiteStatement> SQLiteDatabase::statement(const QString& sql)
{
    if (auto found = cache_.constFind(sql); found != cache_.constEnd()) {
        (*found)->reset();
        return *found;
    }
    std::shared_ptr<SQLiteStatement> prepared = prepare(sql);
    cache_.insert(sql, prepared);
    return prepared;
}

std::unique_ptr<SQLiteStatement> SQLiteDatabase::temporaryStatement(const QString& sql)
{
    return prepare(sql);
}

qint32 SQLiteDatabase::userVersion()
{
    try {
        auto pragma = statement(QStringLiteral("PRAGMA user_version"));
        SQLiteStatement::ResetGuard guard(*pragma);
        if (!pragma->step())
            return 0;
        return static_cast<qint32>(pragma->int64(0));
    } catch (const SkinLibraryError&) {
        return 0;
    }
}

void SQLiteDatabase::execute(const QString& sql)
{
    const QByteArray bytes = sql.toUtf8();
    const int result = sqlite3_exec(db_, bytes.constData(), nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        fail(result);
}

void SQLiteDatabase::executeIgnoringResult(const char* sql)
{
    sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}

qint64 SQLiteDatabase::lastInsertRowID() const
{
    return sqlite3_last_insert_rowid(db_);
}

void SQLiteDatabase::clearCache()
{
    cache_.clear();
}

void SQLiteDatabase::eraseContents()
{
    clearCache();
    // SQLite's documented way to empty a database whose pages may be damaged: with
    // RESET_DATABASE on, a VACUUM rewrites the file as an empty database.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_RESET_DATABASE, 1, nullptr);
    try {
        execute(QStringLiteral("VACUUM"));
    } catch (...) {
        sqlite3_db_config(db_, SQLITE_DBCONFIG_RESET_DATABASE, 0, nullptr);
        throw;
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_RESET_DATABASE, 0, nullptr);
    execute(QStringLiteral("PRAGMA journal_mode=WAL"));
}

} // namespace SkinLibrary
