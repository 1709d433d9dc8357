// Skin::miniTimeImage: the five characters of the shade strip's mini time drawn in the skin's
// bitmap font at their places in a 30 x 6 image.
#include "SkinKit/Skin.h"

#include "SkinKit/Layout/MainShadeLayout.h"
#include "SkinKit/Text/ComposedText.h"
#include "SkinKit/Text/TextCellPainter.h"
#include "SkinKit/Text/TextCellTable.h"
#include "SkinKit/Text/TextFont.h"

namespace SkinKit {

QImage Skin::miniTimeImage(const QStringList& characters) const
{
    const auto sheet = sheets_.constFind(QString(TextFont::sheet));
    if (sheet == sheets_.cend())
        return {};
    QImage image(MainShadeLayout::miniTimeImageWidth, TextFont::cellHeight,
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    TextCellPainter painter(image, *sheet);
    const qsizetype count = std::min<qsizetype>(characters.size(),
                                                qsizetype(MainShadeLayout::miniTimeCellX.size()));
    for (qsizetype i = 0; i < count; ++i) {
        // Only the first unit of the composed character counts.
        const QString composed = ComposedText::composed(characters[i]);
        if (composed.isEmpty())
            continue;
        if (const TextCellTable::Cell* cell = TextCellTable::shared().cell(composed.at(0).unicode()))
            painter.draw(cell->rect, MainShadeLayout::miniTimeCellX[size_t(i)]);
    }
    return image;
}

} // namespace SkinKit
