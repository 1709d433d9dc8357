// Reading files a user chose (playlists, presets, skins, audio): only regular files are read, so
// a FIFO, a socket or a device can neither hold the caller nor feed it without end. Opens are
// non-blocking, the type is checked on the open descriptor (links followed), and reads are
// bounded by the caller's cap, also when the file grows while being read.
#pragma once

#include "Support/UserFacingError.h"

#include <QByteArray>
#include <QString>

namespace Support {

class RegularFileError : public UserFacingError {
public:
    enum class Kind { notFound, notRegularFile, tooLarge, unreadable };

    RegularFileError(Kind kind, QString path) : kind(kind), path(std::move(path)) {}
    QString description() const override;

    Kind kind;
    QString path;
};

// A descriptor of the regular file at `path`, opened read-only, close-on-exec and blocking. The
// caller closes it. Throws RegularFileError (never tooLarge).
int openRegularFile(const QString& path);

// The whole file when it is a regular file of at most `maxBytes` bytes. Throws RegularFileError.
QByteArray readRegularFile(const QString& path, qint64 maxBytes);

// What one readAt delivered: fewer bytes than asked at the file's end, or where a read error
// (`failed`) ended it.
struct PositionalRead {
    qint64 bytes = 0;
    bool failed = false;
};

// Up to `length` bytes of the open file `descriptor` from `offset` into `out`, read again where a
// signal interrupts a read; the file position is left alone.
PositionalRead readAt(int descriptor, qint64 offset, char* out, qint64 length);

} // namespace Support
