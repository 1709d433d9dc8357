// Cell copies from the TEXT sheet.
#include "SkinKit/Text/TextCellPainter.h"

#include "SkinKit/Text/TextFont.h"

#include <QPainter>

#include <cstring>

namespace SkinKit {

// The sheet is kept in premultiplied ARGB, the target's format, so a pixel is 4 bytes in both and
// rows can be copied raw; a sheet already in that format is kept as passed.
TextCellPainter::TextCellPainter(QImage& target, const QImage& sheet)
    : m_target(target)
    , m_sheet(sheet.format() == QImage::Format_ARGB32_Premultiplied
                  ? sheet
                  : sheet.convertToFormat(QImage::Format_ARGB32_Premultiplied))
{
}

void TextCellPainter::draw(const QRect& cell, int x)
{
    const QRect place(x, 0, TextFont::cellWidth, TextFont::cellHeight);
    const QRect onSheet = cell.intersected(m_sheet.rect());
    if (onSheet.isEmpty())
        return;
    // Only when the clip cut nothing off: the copy writes target rows 0 to 5, starting at byte x ×
    // 4 of each row.
    if (onSheet.size() == place.size()) {
        const qsizetype rowBytes = qsizetype(place.width()) * 4;
        for (int row = 0; row < place.height(); ++row) {
            const uchar* from = m_sheet.constScanLine(onSheet.y() + row) + onSheet.x() * 4;
            uchar* to = m_target.scanLine(row) + x * 4;
            std::memcpy(to, from, size_t(rowBytes));
        }
        return;
    }
    QPainter painter(&m_target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Source replaces the place's pixels, alpha included, instead of blending the cell over what
    // was there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(place, m_sheet, onSheet);
}

} // namespace SkinKit
