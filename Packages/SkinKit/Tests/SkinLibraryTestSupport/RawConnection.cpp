// A raw SQLite connection for tests.
#include "SkinLibraryTestSupport/RawConnection.h"

#include <QFile>

#include <sqlite3.h>

#include <stdexcept>

namespace SkinLibraryTestSupport {

// sqlite3_open_v2 can hand back a handle even on failure, so the message is taken from it when
// present and the handle is closed before throwing.
RawConnection::RawConnection(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (sqlite3_open_v2(name.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : "open failed";
        sqlite3_close_v2(db_);
        throw std::runtime_error(message);
    }
}

RawConnection::~RawConnection()
{
    sqlite3_close_v2(db_);
}

// sqlite3_exec runs every statement in the text, so callers may join several with semicolons;
// SQLite's error text is freed and rethrown with the SQL appended.
void RawConnection::exec(const QString& sql)
{
    const QByteArray bytes = sql.toUtf8();
    char* error = nullptr;
    if (sqlite3_exec(db_, bytes.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "exec failed";
        sqlite3_free(error);
        throw std::runtime_error(message + " in " + bytes.toStdString());
    }
}

// Each row becomes its columns joined by '|', with NULL spelled "<null>", e.g. (1, NULL, 'a')
// gives "1|<null>|a"; only the first statement in the text is prepared.
QStringList RawConnection::rows(const QString& sql)
{
    const QByteArray bytes = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, bytes.constData(), -1, &statement, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db_));
    QStringList result;
    int stepped;
    while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
        QStringList columns;
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            if (sqlite3_column_type(statement, column) == SQLITE_NULL)
                columns.append(QStringLiteral("<null>"));
            else
                columns.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                                 sqlite3_column_bytes(statement, column)));
        }
        result.append(columns.join(u'|'));
    }
    // Finalized before checking the final step, so the statement is released even on the error
    // path.
    sqlite3_finalize(statement);
    if (stepped != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db_));
    return result;
}

// Returns the first column of the first row; no rows give nullopt, and "<null>" or other
// non-numeric text gives 0 through toLongLong.
std::optional<qint64> RawConnection::integer(const QString& sql)
{
    const QStringList found = rows(sql);
    if (found.isEmpty())
        return std::nullopt;
    return found.first().section(u'|', 0, 0).toLongLong();
}

// BEGIN is deferred, so the SELECT is what takes the read lock; it is held until this connection
// commits, rolls back or closes.
void RawConnection::holdReadTransaction()
{
    exec(QStringLiteral("BEGIN"));
    rows(QStringLiteral("SELECT COUNT(*) FROM sqlite_schema"));
}

} // namespace SkinLibraryTestSupport
