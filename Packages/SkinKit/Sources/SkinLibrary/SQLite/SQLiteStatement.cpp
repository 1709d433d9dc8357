// Binding, stepping and column reading over the SQLite 3 C API.
#include "SkinLibrary/SQLite/SQLiteStatement.h"

#include "SkinLibrary/SQLite/SQLiteDatabase.h"
#include "SkinLibrary/SkinLibraryError.h"

#include <sqlite3.h>

namespace SkinLibrary {

// `database` is used only to fetch the message when a call fails.
SQLiteStatement::SQLiteStatement(sqlite3_stmt* handle, const SQLiteDatabase* database)
    : handle_(handle), database_(database)
{
}

SQLiteStatement::~SQLiteStatement()
{
    // Finalizing also frees the handle that SQLiteDatabase::prepare handed over.
    sqlite3_finalize(handle_);
}

void SQLiteStatement::fail(int code) const
{
    throw SkinLibraryError::sqlite(code, database_->errorMessage(code));
}

void SQLiteStatement::bind(int index, const std::optional<QString>& text)
{
    int result;
    if (text) {
        const QByteArray bytes = text->toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `bytes` is
        // destroyed at the end of this block.
        result = sqlite3_bind_text64(handle_, index, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
        result = sqlite3_bind_null(handle_, index);
    }
    if (result != SQLITE_OK)
        fail(result);
}

void SQLiteStatement::bind(int index, qint64 value)
{
    const int result = sqlite3_bind_int64(handle_, index, value);
    if (result != SQLITE_OK)
        fail(result);
}

void SQLiteStatement::bind(int index, double value)
{
    const int result = sqlite3_bind_double(handle_, index, value);
    if (result != SQLITE_OK)
        fail(result);
}

bool SQLiteStatement::step()
{
    const int result = sqlite3_step(handle_);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    // fail never returns, so every other result code ends here with a throw.
    fail(result);
}

qint64 SQLiteStatement::int64(int column) const
{
    return sqlite3_column_int64(handle_, column);
}

double SQLiteStatement::doubleValue(int column) const
{
    return sqlite3_column_double(handle_, column);
}

QString SQLiteStatement::text(int column) const
{
    // sqlite3_column_text is called before sqlite3_column_bytes so that the byte count is for the
    // UTF-8 form. Passing the length keeps embedded NUL characters.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(handle_, column));
    if (!bytes)
        return QString();
    return QString::fromUtf8(bytes, sqlite3_column_bytes(handle_, column));
}

bool SQLiteStatement::isNull(int column) const
{
    // Checks the stored type, so an empty text is not NULL.
    return sqlite3_column_type(handle_, column) == SQLITE_NULL;
}

std::optional<QString> SQLiteStatement::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

void SQLiteStatement::reset()
{
    // A reset alone would keep the old values bound, so they are cleared as well and the next use
    // starts with every parameter NULL.
    sqlite3_reset(handle_);
    sqlite3_clear_bindings(handle_);
}

} // namespace SkinLibrary
