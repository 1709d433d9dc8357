// Windows icon and cursor files (ICO/CUR): a directory of up to 64 images, each a
// device-independent bitmap with an optional 1-bit transparency mask, or a PNG stream. Picks the
// entry closest to 32 × 32 (then the deepest) that decodes.
#pragma once

#include "SkinKit/Cursors/SkinCursor.h"

#include <QByteArrayView>
#include <optional>

namespace SkinKit {

class CursorBitmap {
public:
    CursorBitmap() = delete;

    // The best frame of the file, or nothing. Frames are at most 256 × 256 px.
    static std::optional<SkinCursor::Frame> decode(QByteArrayView bytes);

    // The most pixels one frame can hold (256 × 256).
    static constexpr std::int64_t maxFramePixels = 65536;
};

} // namespace SkinKit
