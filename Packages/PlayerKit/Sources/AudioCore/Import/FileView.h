// A regular file seen as a list of pieces: ranges of the file itself and short runs of bytes held
// in memory. It lets a reader skip parts of a file (an embedded picture too large to read) and
// mend the headers around them, without copying the rest. Read by position (pread), so the
// descriptor's own place never moves.
#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace AudioCore {

class FileView {
public:
    // The whole file as it is.
    static FileView whole(qint64 fileBytes);

    // Appends `length` bytes of the file from `fileOffset`, or bytes held here.
    void appendFileRange(qint64 fileOffset, qint64 length);
    void appendBytes(const QByteArray& bytes);

    qint64 size() const { return size_; }
    // Up to `length` bytes of the view at `position` into `out` from `descriptor`: how many were
    // read (0 at the view's end), or -1 with errno set when the file could not be read.
    qint64 read(int descriptor, qint64 position, char* out, qint64 length) const;

private:
    struct Piece {
        qint64 viewOffset = 0;
        qint64 fileOffset = -1; // -1: the bytes are held
        qint64 length = 0;
        QByteArray bytes;
    };
    QList<Piece> pieces_;
    qint64 size_ = 0;
};

} // namespace AudioCore
