// A second SQLite connection to an index file, as another process would hold it: hold the
// write lock (BEGIN IMMEDIATE), hold a read transaction, run raw SQL. Failures throw
// std::runtime_error with SQLite's message.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

struct sqlite3;

namespace SkinLibraryTestSupport {

class RawConnection {
public:
    explicit RawConnection(const QString& path);
    ~RawConnection();

    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Runs SQL that returns no rows (several statements allowed).
    void exec(const QString& sql);
    // Column 0 of the first row as an integer; none without a row.
    std::optional<qint64> integer(const QString& sql);
    // Every row, its columns joined by "|" (NULL as "<null>").
    QStringList rows(const QString& sql);

    void holdWriteLock() { exec(QStringLiteral("BEGIN IMMEDIATE")); }
    // Starts a read transaction and reads, so it holds a snapshot of the log.
    void holdReadTransaction();
    void release() { exec(QStringLiteral("ROLLBACK")); }

    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

} // namespace SkinLibraryTestSupport
