// A decoded, down-scaled artwork image. Immutable and cheap to copy (QImage shares its pixels),
// so it can cross threads as a value.
#pragma once

#include <QImage>

namespace MusicLibraryKit {

struct Artwork {
    QImage image;

    int pixelWidth() const { return image.width(); }
    int pixelHeight() const { return image.height(); }
};

} // namespace MusicLibraryKit
