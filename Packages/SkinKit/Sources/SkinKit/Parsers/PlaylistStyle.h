// The colours and font of the playlist window's rows, from a skin's pledit.txt.
#pragma once

#include "SkinKit/Parsers/RGBColor.h"

#include <QHashFunctions>
#include <QString>

namespace SkinKit {

struct PlaylistStyle {
    RGBColor normal;
    RGBColor current;
    RGBColor normalBackground;
    RGBColor selectedBackground;
    QString font;

    // Green on black, white current row, selection (0, 0, 198), "Arial".
    static const PlaylistStyle& defaults();

    friend bool operator==(const PlaylistStyle&, const PlaylistStyle&) = default;
};

inline size_t qHash(const PlaylistStyle& style, size_t seed = 0) noexcept
{
    return qHashMulti(seed, style.normal, style.current, style.normalBackground,
                      style.selectedBackground, style.font);
}

} // namespace SkinKit
