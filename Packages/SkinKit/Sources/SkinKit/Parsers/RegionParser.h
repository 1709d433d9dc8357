// Reads a skin's region.txt (INI syntax: NumPoints and PointList per section) into a SkinRegion.
// Never fails; linear in the length of the text.
#pragma once

#include "SkinKit/SkinRegion.h"

#include <QByteArrayView>

namespace SkinKit {

class RegionParser {
public:
    RegionParser() = delete;

    // The file's bytes, decoded as UTF-8 with replacement.
    static SkinRegion parse(QByteArrayView bytes);
    static SkinRegion parseText(const QString& text);
};

} // namespace SkinKit
