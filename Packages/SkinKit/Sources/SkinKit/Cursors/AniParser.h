// RIFF animated cursors (form "ACON"): icon frames inside a "fram" list, an "anih" header, and
// optional "rate" and "seq " lists. Bounded at 256 icons, 1024 steps and list values, and lists
// nested four deep.
#pragma once

#include "SkinKit/Cursors/SkinCursor.h"

#include <QByteArrayView>
#include <optional>

namespace SkinKit {

class AniParser {
public:
    AniParser() = delete;

    // The frames and steps of the file, or nothing.
    static std::optional<SkinCursor> parse(QByteArrayView bytes);
};

} // namespace SkinKit
