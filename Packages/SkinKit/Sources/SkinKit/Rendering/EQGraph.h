// The equalizer window's response graph: a 113 x 19 image holding the skin's graph background,
// its preamp line at the height of the preamp, and a smooth curve through the ten band values
// whose pixels take their colour, row by row, from the skin's one-pixel-wide colour strip.
//
// Band and preamp values are on a 0...100 scale (50 is 0 dB). Rows count from the top, 0...18;
// the ten knots lie at curve x = 0, 12, ..., 108, drawn at columns 2, 14, ..., 110. A value that
// is not a number counts as 50; infinities are clamped like any other value.
#pragma once

#include <QSize>
#include <span>
#include <vector>

class QImage;

namespace SkinKit {

class Skin;

class EQGraph {
public:
    static constexpr QSize size{113, 19};
    static constexpr int bandSpacingX = 12;
    static constexpr int paddingLeft = 2;

    // The row of a knot: 100 and above on row 0, 50 on row 9, 0 and below on row 18.
    static int knotY(double value);

    // The row of the preamp line's top edge, the other way round: 0 and below on row 0, 100 and
    // above on row 18.
    static int preampLineY(double value);

    // The curve's row for each x = 0...108 (109 rows). The first ten values are used; missing
    // bands count as 50.
    static std::vector<int> curve(std::span<const double> values);

    // The graph image (Format_ARGB32_Premultiplied), or a null image when the skin has no colour
    // strip, the strip is not exactly 19 pixels tall, or the image cannot be made. A missing
    // background or preamp line only leaves that layer out.
    static QImage render(const Skin& skin, std::span<const double> values, double preamp);
};

} // namespace SkinKit
