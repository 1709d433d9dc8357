// The skin library's thin wrapper over one SQLite 3 connection: opens the index file with fixed
// settings (write-ahead log, synchronous NORMAL, foreign keys on, temporary storage in memory, a
// busy timeout), caches the statements whose text never changes, prepares one-off statements for
// texts built per call, and turns every SQLite failure into SkinLibraryError::sqlite with the
// primary result code (extended codes stay off) and the connection's message.
//
// Not thread-safe: only SkinIndexStore uses it, from one thread at a time.
#pragma once

#include "SkinLibrary/SQLite/SQLiteStatement.h"

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <exception>
#include <memory>
#include <type_traits>

struct sqlite3;

namespace SkinLibrary {

class SQLiteDatabase {
public:
    static constexpr int defaultBusyTimeoutMilliseconds = 5000;

    // Opens (creating when missing) the file at `path` and runs the settings pragmas, among them
    // "PRAGMA busy_timeout=<busyTimeoutMilliseconds>"; that timeout is in force from the first
    // pragma on, so a lock held elsewhere is waited for during the open too. Any failure closes
    // the handle and throws SkinLibraryError::sqlite with the failing call's code.
    explicit SQLiteDatabase(const QString& path, int busyTimeoutMilliseconds = defaultBusyTimeoutMilliseconds);
    // Empties the statement cache, then closes the connection (deferred until statements held
    // elsewhere are finalized).
    ~SQLiteDatabase();

    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    // The cached statement for this exact text, reset and unbound on every hand-out. A text
    // that prepares to no statement (only a comment) throws code 0 and caches nothing.
    std::shared_ptr<SQLiteStatement> statement(const QString& sql);
    // A statement prepared for one use, finalized when released.
    std::unique_ptr<SQLiteStatement> temporaryStatement(const QString& sql);

    // "PRAGMA user_version"; 0 on any failure (never throws).
    qint32 userVersion();
    // Runs SQL that returns no rows.
    void execute(const QString& sql);

    // BEGIN IMMEDIATE, the body, COMMIT. A throwing body is rolled back and its error rethrown;
    // a failing commit is rolled back and its error thrown. Never nested.
    template <typename Body>
    std::invoke_result_t<Body&> transaction(Body&& body);

    qint64 lastInsertRowID() const;
    void clearCache();

    // Empties the whole file through this connection, also when its pages are damaged: the
    // cache is cleared, the file reset to an empty database (SQLite's RESET_DATABASE with
    // VACUUM) and the write-ahead log turned on again. Version 0 afterwards.
    void eraseContents();

    // The connection's current error message, or "SQLite error <code>" without a connection.
    QString errorMessage(int code) const;
    // Raw handle, for tests that inspect the connection.
    sqlite3* handle() const { return db_; }

private:
    std::unique_ptr<SQLiteStatement> prepare(const QString& sql);
    void executeIgnoringResult(const char* sql);
    [[noreturn]] void fail(int code) const;

    sqlite3* db_ = nullptr;
    QHash<QString, std::shared_ptr<SQLiteStatement>> cache_;
};

template <typename Body>
std::invoke_result_t<Body&> SQLiteDatabase::transaction(Body&& body)
{
    execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
            body();
            execute(QStringLiteral("COMMIT"));
        } else {
            auto result = body();
            execute(QStringLiteral("COMMIT"));
            return result;
        }
    } catch (...) {
        executeIgnoringResult("ROLLBACK");
        throw;
    }
}

} // namespace SkinLibrary
