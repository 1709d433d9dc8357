// Reads a skin's region.txt (INI syntax: NumPoints and PointList per section) into a SkinRegion.
// Never fails; linear in the length of the text. A section keeps at most maxPoints points and
// maxPolygons polygons (real skins use tens): the rest is ignored with a warning, so a hostile
// file cannot make every later clip or mask costly.
#pragma once

#include "SkinKit/SkinRegion.h"

#include <QByteArrayView>
#include <QStringList>

namespace SkinKit {

class RegionParser {
public:
    RegionParser() = delete;

    static constexpr qsizetype maxPoints = 4096;
    static constexpr qsizetype maxPolygons = 256;

    struct Result {
        SkinRegion region;
        // One line per section cut to the caps.
        QStringList warnings;
    };

    // The file's bytes, decoded as UTF-8 with replacement.
    static Result parseChecked(QByteArrayView bytes);
    static Result parseCheckedText(const QString& text);
    static SkinRegion parse(QByteArrayView bytes) { return parseChecked(bytes).region; }
    static SkinRegion parseText(const QString& text) { return parseCheckedText(text).region; }
};

} // namespace SkinKit
