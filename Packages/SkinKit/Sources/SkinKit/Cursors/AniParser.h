// RIFF animated cursors (form "ACON"): icon frames inside a "fram" list, an "anih" header, and
// optional "rate" and "seq " lists. Bounded at 256 icons, 1024 steps and list values, and lists
// nested four deep.
#pragma once

#include "SkinKit/Cursors/SkinCursor.h"
#include "SkinKit/Parsers/PixelBudget.h"

#include <QByteArrayView>
#include <optional>

namespace SkinKit {

class AniParser {
public:
    AniParser() = delete;

    // The frames and steps of the file, or nothing.
    static std::optional<SkinCursor> parse(QByteArrayView bytes);
    // The same, each frame charged to the budget before it is decoded (CursorParser's rule).
    static std::optional<SkinCursor> parse(QByteArrayView bytes, PixelBudget& budget);
};

} // namespace SkinKit
