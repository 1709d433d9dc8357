// Draws cells of the bitmap font's sheet into a text image. A cell that lies wholly on the sheet
// is copied row by row; one that runs past the sheet's edge is cut to the sheet and stretched into
// its place with nearest-neighbour sampling, so no pixel outside the sheet is ever read.
#pragma once

#include <QImage>
#include <QRect>

namespace SkinKit {

class TextCellPainter {
public:
    // `target` is a Format_ARGB32_Premultiplied image.
    TextCellPainter(QImage& target, const QImage& sheet);

    // Draws the sheet's `cell` rectangle into the 5 x 6 place whose left edge is `x`.
    void draw(const QRect& cell, int x);

private:
    QImage& m_target;
    QImage m_sheet;
};

} // namespace SkinKit
