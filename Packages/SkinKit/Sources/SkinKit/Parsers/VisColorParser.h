// Reads a skin's viscolor.txt: the 24 colours of the visualizer, one per line, and how many of
// them the file really supplied (the rest are the defaults). Never fails.
#pragma once

#include "SkinKit/Parsers/RGBColor.h"

#include <QByteArrayView>
#include <QList>

namespace SkinKit {

class VisColorParser {
public:
    VisColorParser() = delete;

    struct Result {
        // Always 24 colours; slots from parsedCount on hold the defaults.
        QList<RGBColor> colors;
        int parsedCount = 0;
    };

    static Result parseCounted(QByteArrayView bytes);

    // The 24 default colours.
    static const QList<RGBColor>& defaults();
};

} // namespace SkinKit
