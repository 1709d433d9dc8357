// One prepared statement of a SQLiteDatabase. Calling order for one read: bind each parameter
// (1-based), step() until it gives false, reading columns (0-based) after each true, reset().
// Every failure throws SkinLibraryError::sqlite with the call's own result code. Finalized when
// released; never keeps its database alive. Not thread-safe (see SQLiteDatabase).
#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

struct sqlite3_stmt;

namespace SkinLibrary {

class SQLiteDatabase;

class SQLiteStatement {
public:
    SQLiteStatement(sqlite3_stmt* handle, const SQLiteDatabase* database);
    ~SQLiteStatement();

    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    // Text is bound as a UTF-8 copy (SQLite's transient binding); an absent text binds NULL.
    void bind(int index, const std::optional<QString>& text);
    void bind(int index, const QString& text) { bind(index, std::optional<QString>(text)); }
    void bind(int index, const char16_t* text) { bind(index, std::optional<QString>(QString::fromUtf16(text))); }
    void bind(int index, qint64 value);
    void bind(int index, int value) { bind(index, static_cast<qint64>(value)); }
    void bind(int index, double value);

    // True when a row is ready, false when the statement has finished; anything else throws.
    bool step();

    qint64 int64(int column) const;        // NULL reads as 0
    double doubleValue(int column) const;  // NULL reads as 0
    QString text(int column) const;        // NULL reads as ""
    bool isNull(int column) const;
    std::optional<QString> optionalText(int column) const; // NULL reads as none

    // Resets the statement and clears its bindings (always both).
    void reset();

    // Resets a statement on every way out of a scope.
    class ResetGuard {
    public:
        explicit ResetGuard(SQLiteStatement& statement) : statement_(statement) {}
        ~ResetGuard() { statement_.reset(); }
        ResetGuard(const ResetGuard&) = delete;
        ResetGuard& operator=(const ResetGuard&) = delete;

    private:
        SQLiteStatement& statement_;
    };

private:
    [[noreturn]] void fail(int code) const;

    sqlite3_stmt* handle_;
    const SQLiteDatabase* database_;
};

} // namespace SkinLibrary
