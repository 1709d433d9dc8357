/*
 * Validates encoded cover art by reading its declared size before decoding it, then decoding it
 * once to confirm it and record its pixel size.
 */
#include "AudioCore/NowPlaying/NowPlayingArtwork.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace AudioCore {

std::optional<NowPlayingArtwork> NowPlayingArtwork::make(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Reads only the header, so an oversized image is refused before any pixel memory is
    // allocated. An unreadable header gives an invalid size and falls through to the decode.
    const QSize declared = reader.size();
    if (declared.width() > maxSide || declared.height() > maxSide)
        return std::nullopt;
    const QByteArray format = reader.format();
    const QImage image = reader.read();
    // Checked again after decoding, because the decoded size need not match the declared one.
    if (image.isNull() || image.width() <= 0 || image.width() > maxSide
        || image.height() > maxSide)
        return std::nullopt;
    return NowPlayingArtwork(bytes, image.size(), format);
}

QImage NowPlayingArtwork::image() const
{
    return QImage::fromData(bytes_);
}

} // namespace AudioCore
