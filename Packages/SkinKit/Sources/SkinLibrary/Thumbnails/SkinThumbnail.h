// One decoded thumbnail and what it costs in memory.
#pragma once

#include <QImage>
#include <QtGlobal>

namespace SkinLibrary {

struct SkinThumbnail {
    QImage image;

    // Bytes per line × height: the memory cost of the entry.
    qint64 byteCount() const { return static_cast<qint64>(image.bytesPerLine()) * image.height(); }
};

} // namespace SkinLibrary
