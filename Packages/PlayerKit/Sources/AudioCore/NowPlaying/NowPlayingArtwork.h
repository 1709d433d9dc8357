// Cover art as the Now Playing display gets it: image bytes that are known to decode, with their
// pixel size. Bytes from files and servers are outside input, so their declared size is read
// first and anything above 8192 px a side is refused before a pixel is decoded.
#pragma once

#include <QByteArray>
#include <QSize>

#include <optional>

class QImage;

namespace AudioCore {

class NowPlayingArtwork {
public:
    static constexpr int maxSide = 8192; // pixels

    // Artwork from encoded image bytes; nothing when they do not decode, declare more than
    // maxSide pixels on a side, or decode to an image of width 0.
    static std::optional<NowPlayingArtwork> make(const QByteArray& bytes);

    const QByteArray& bytes() const { return bytes_; }
    QSize pixelSize() const { return pixelSize_; }
    // The image format's name as Qt's readers know it ("png", "jpeg", …).
    const QByteArray& format() const { return format_; }

    // Decodes the bytes again; an empty image when that fails.
    QImage image() const;

    bool operator==(const NowPlayingArtwork&) const = default;

private:
    NowPlayingArtwork(QByteArray bytes, QSize pixelSize, QByteArray format)
        : bytes_(std::move(bytes)), pixelSize_(pixelSize), format_(std::move(format))
    {
    }

    QByteArray bytes_;
    QSize pixelSize_;
    QByteArray format_;
};

} // namespace AudioCore
