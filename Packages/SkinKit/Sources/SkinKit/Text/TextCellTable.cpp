// Builds the per-unit cell table from the font's rules and the sprite table.
#include "SkinKit/Text/TextCellTable.h"

#include "SkinKit/Sprites/SkinSprites.h"
#include "SkinKit/Text/TextFont.h"

#include <QHash>

namespace SkinKit {

const TextCellTable& TextCellTable::shared()
{
    static const TextCellTable table;
    return table;
}

TextCellTable::TextCellTable()
{
    m_indexByUnit.fill(-1);
    QHash<QString, qint8> indexByName;
    for (int unit = 0; unit < 0x10000; ++unit) {
        const std::optional<QString> name = TextFont::spriteName(char16_t(unit));
        if (!name)
            continue;
        auto found = indexByName.constFind(*name);
        if (found == indexByName.cend()) {
            const Sprite& sprite = SkinSprites::byName().value(*name).sprite;
            m_cells.push_back({*name, sprite.rect().toRect()});
            found = indexByName.insert(*name, qint8(m_cells.size() - 1));
        }
        m_indexByUnit[size_t(unit)] = *found;
    }
}

} // namespace SkinKit
