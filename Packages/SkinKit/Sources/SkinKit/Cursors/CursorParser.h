// The entry point for one cursor member: a RIFF animated cursor or an ICO/CUR file, told apart by
// content alone. Every malformed input gives nothing.
#pragma once

#include "SkinKit/Cursors/SkinCursor.h"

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
};

} // namespace SkinKit
