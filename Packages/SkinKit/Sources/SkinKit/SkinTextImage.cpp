// Skin::textImage: a string in the skin's bitmap font, one 5 x 6 cell per UTF-16 unit of its NFC
// form, where a control character, a line or paragraph separator or a direction control (which
// the font cannot follow) takes the space's cell. Titles are drawn on every marquee step, so the
// per-unit cell table replaces name lookups and whole cells are copied row by row from the TEXT
// sheet.
#include "SkinKit/Skin.h"

#include "SkinKit/Text/ComposedText.h"
#include "SkinKit/Text/TextCellPainter.h"
#include "SkinKit/Text/TextCellTable.h"
#include "SkinKit/Text/TextFont.h"
#include "Support/ControlCharacters.h"

#include <limits>

namespace SkinKit {

QImage Skin::textImage(const QString& text) const
{
    const auto sheet = sheets_.constFind(QString(TextFont::sheet));
    if (sheet == sheets_.cend())
        return {};
    const QString composed = ComposedText::composed(Support::spacingControlCharacters(text));
    if (composed.isEmpty()
        || composed.size() > std::numeric_limits<int>::max() / TextFont::cellWidth)
        return {};
    QImage image(int(composed.size()) * TextFont::cellWidth, TextFont::cellHeight,
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    TextCellPainter painter(image, *sheet);
    const TextCellTable& cells = TextCellTable::shared();
    int x = 0;
    for (QChar unit : composed) {
        if (const TextCellTable::Cell* cell = cells.cell(unit.unicode()))
            painter.draw(cell->rect, x);
        x += TextFont::cellWidth;
    }
    return image;
}

} // namespace SkinKit
