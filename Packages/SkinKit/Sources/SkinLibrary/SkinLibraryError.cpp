// The skin library's error and its sentences.
#include "SkinLibrary/SkinLibraryError.h"

namespace SkinLibrary {

namespace {
// SQLite primary result codes that isDamagedIndex treats as a damaged file and as not a database.
constexpr qint32 sqliteCorruptCode = 11;
constexpr qint32 sqliteNotADatabaseCode = 26;
} // namespace

// Only this private constructor sets the fields; each factory fills the ones its kind uses and
// passes zeros or an empty text for the rest, so code() is 0 except for sqlite and found() and
// supported() are 0 except for incompatibleDatabase.
SkinLibraryError::SkinLibraryError(Kind kind, qint32 code, QString text, qint32 found, qint32 supported)
    : kind(kind), code_(code), text_(std::move(text)), found_(found), supported_(supported)
{
}

SkinLibraryError SkinLibraryError::sqlite(qint32 code, QString message)
{
    return SkinLibraryError(Kind::sqlite, code, std::move(message), 0, 0);
}

SkinLibraryError SkinLibraryError::incompatibleDatabase(qint32 found, qint32 supported)
{
    return SkinLibraryError(Kind::incompatibleDatabase, 0, QString(), found, supported);
}

SkinLibraryError SkinLibraryError::folderUnreadable(QString reason)
{
    return SkinLibraryError(Kind::folderUnreadable, 0, std::move(reason), 0, 0);
}

SkinLibraryError SkinLibraryError::passAlreadyRunning()
{
    return SkinLibraryError(Kind::passAlreadyRunning, 0, QString(), 0, 0);
}

QString SkinLibraryError::description() const
{
    switch (kind) {
    case Kind::sqlite:
        // Example: sqlite(0, "row missing") reads "The skin index failed (SQLite 0): row missing".
        return QStringLiteral("The skin index failed (SQLite %1): ").arg(code_) + text_;
    case Kind::incompatibleDatabase:
        return QStringLiteral("The skin index is from a newer version (%1, this build reads %2). Reset it to rebuild.")
            .arg(found_)
            .arg(supported_);
    case Kind::folderUnreadable:
        return QStringLiteral("The skins folder cannot be read: ") + text_;
    case Kind::passAlreadyRunning:
        return QStringLiteral("An index pass is already running.");
    }
    // Reached only for a value outside the four kinds, and gives an empty description.
    return QString();
}

bool SkinLibraryError::isUnusableIndex() const
{
    return kind == Kind::incompatibleDatabase || isDamagedIndex();
}

bool SkinLibraryError::isDamagedIndex() const
{
    // A consistency failure the store reports with code 0 never counts as damage.
    return kind == Kind::sqlite && (code_ == sqliteCorruptCode || code_ == sqliteNotADatabaseCode);
}

} // namespace SkinLibrary
