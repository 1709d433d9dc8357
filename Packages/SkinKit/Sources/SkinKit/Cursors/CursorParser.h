// The entry point for one cursor member: a RIFF animated cursor or an ICO/CUR file, told apart by
// content alone. Every malformed input gives nothing.
#pragma once

#include "SkinKit/Cursors/SkinCursor.h"
#include "SkinKit/Parsers/PixelBudget.h"

#include <QByteArrayView>
#include <optional>

namespace SkinKit {

class CursorParser {
public:
    CursorParser() = delete;

    // Largest member read, in bytes (8 MiB).
    static constexpr std::int64_t maxBytes = 8388608;

    // Over maxBytes: nothing. "RIFF…": AniParser. Otherwise the best frame of the ICO/CUR file
    // as a still cursor (one frame, one step of duration 0).
    static std::optional<SkinCursor> parse(QByteArrayView bytes);
    // The same, each frame charged to the budget: a frame is decoded only while a whole frame's
    // worth of pixels is left, so a cursor may keep fewer frames, or none, once it runs out.
    static std::optional<SkinCursor> parse(QByteArrayView bytes, PixelBudget& budget);
};

} // namespace SkinKit
