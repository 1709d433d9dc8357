// The bitmap font's cell for every UTF-16 code unit, worked out once from TextFont::spriteName so
// that drawing a title does no name building or hash lookup per character. The drawing code of
// Skin::textImage and Skin::miniTimeImage reads it.
#pragma once

#include <QRect>
#include <QString>

#include <array>
#include <vector>

namespace SkinKit {

class TextCellTable {
public:
    struct Cell {
        QString spriteName;
        QRect rect;   // on the TEXT sheet, as the sprite table has it
    };

    static const TextCellTable& shared();

    // The unit's cell, or nullptr when the font has none for it.
    const Cell* cell(char16_t unit) const
    {
        const qint8 index = m_indexByUnit[unit];
        return index < 0 ? nullptr : &m_cells[size_t(index)];
    }

private:
    TextCellTable();

    std::vector<Cell> m_cells;
    std::array<qint8, 0x10000> m_indexByUnit;
};

} // namespace SkinKit
