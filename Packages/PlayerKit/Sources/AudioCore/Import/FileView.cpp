/*
 * Builds a view as an ordered list of pieces, each stamped with the view offset where it starts,
 * so that read() can binary-search the piece holding a position and then walk forward through
 * later pieces. Appends only add at the end, which keeps the pieces sorted by view offset.
 */
#include "AudioCore/Import/FileView.h"

#include "Support/RegularFile.h"

#include <algorithm>
#include <cstring>

namespace AudioCore {

FileView FileView::whole(qint64 fileBytes)
{
    FileView view;
    view.appendFileRange(0, fileBytes);
    return view;
}

void FileView::appendFileRange(qint64 fileOffset, qint64 length)
{
    if (length <= 0)
        return;
    if (!pieces_.isEmpty()) {
        Piece& last = pieces_.last();
        // Contiguous file ranges merge: (0, 100) then (100, 50) gives one piece of 150 bytes. Held
        // pieces carry fileOffset -1, so they never merge.
        if (last.fileOffset >= 0 && last.fileOffset + last.length == fileOffset) {
            last.length += length;
            size_ += length;
            return;
        }
    }
    pieces_.append(Piece{size_, fileOffset, length, {}});
    size_ += length;
}

void FileView::appendBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    pieces_.append(Piece{size_, -1, bytes.size(), bytes});
    size_ += bytes.size();
}

qint64 FileView::read(int descriptor, qint64 position, char* out, qint64 length) const
{
    // A position below size_ means there is at least one piece, and the first piece starts at 0,
    // so upper_bound never returns begin and the decrement below is valid.
    if (position < 0 || length <= 0 || position >= size_)
        return 0;
    // The piece holding `position`: the last that starts at or before it.
    auto piece = std::upper_bound(pieces_.cbegin(), pieces_.cend(), position,
                                  [](qint64 at, const Piece& p) { return at < p.viewOffset; });
    --piece;
    qint64 filled = 0;
    for (; piece != pieces_.cend() && filled < length; ++piece) {
        // With pieces at 0 (100 file bytes) and 100 (20 held bytes), reading 20 bytes at 90 takes
        // 10 from offset 90, then 10 from offset 0 of the held piece.
        const qint64 within = position + filled - piece->viewOffset;
        const qint64 wanted = std::min(length - filled, piece->length - within);
        if (piece->fileOffset < 0) {
            std::memcpy(out + filled, piece->bytes.constData() + within, size_t(wanted));
            filled += wanted;
            continue;
        }
        const Support::PositionalRead read = Support::readAt(descriptor, piece->fileOffset + within, out + filled, wanted);
        filled += read.bytes;
        if (read.failed)
            return filled > 0 ? filled : -1;
        if (read.bytes < wanted)
            return filled; // the file is shorter than when it was looked at
    }
    return filled;
}

} // namespace AudioCore
