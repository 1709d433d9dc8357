// The error of every failing operation of the skin library. Callers tell the cases apart by
// `kind`; the error has no equality.
#pragma once

#include "Support/UserFacingError.h"

#include <QString>
#include <QtGlobal>

namespace SkinLibrary {

class SkinLibraryError : public Support::UserFacingError {
public:
    enum class Kind { sqlite, incompatibleDatabase, folderUnreadable, passAlreadyRunning };

    // SQLite's primary result code (0 for a consistency failure the store finds itself) and
    // the connection's message.
    static SkinLibraryError sqlite(qint32 code, QString message);
    // The file's schema version and the one this build reads.
    static SkinLibraryError incompatibleDatabase(qint32 found, qint32 supported);
    // The file system's reason.
    static SkinLibraryError folderUnreadable(QString reason);
    static SkinLibraryError passAlreadyRunning();

    QString description() const override;

    // True when the index file can only be recovered by discarding it: a newer schema, or a
    // file SQLite reports as damaged (11) or not a database (26). Busy, cannot-open and every
    // other failure leave the file worth keeping.
    bool isUnusableIndex() const;
    // A file SQLite reports as damaged (11) or not a database (26): derived data the launch sets
    // aside and rebuilds. A newer schema is not damage; only a reset discards it.
    bool isDamagedIndex() const;

    qint32 code() const { return code_; }
    const QString& message() const { return text_; }
    qint32 found() const { return found_; }
    qint32 supported() const { return supported_; }
    const QString& reason() const { return text_; }

    Kind kind;

private:
    SkinLibraryError(Kind kind, qint32 code, QString text, qint32 found, qint32 supported);

    qint32 code_ = 0;
    QString text_; // the message of sqlite, the reason of folderUnreadable
    qint32 found_ = 0;
    qint32 supported_ = 0;
};

} // namespace SkinLibrary
