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

namespace {

// The code units that name a character sprite ("CHARACTER_97" → 97).
std::vector<bool> spriteCodes()
{
    std::vector<bool> codes(0x10000, false);
    const QString prefix = QStringLiteral("CHARACTER_");
    for (auto it = SkinSprites::byName().cbegin(); it != SkinSprites::byName().cend(); ++it) {
        if (!it.key().startsWith(prefix))
            continue;
        bool ok = false;
        const uint code = QStringView(it.key()).sliced(prefix.size()).toUInt(&ok);
        if (ok && code < 0x10000)
            codes[code] = true;
    }
    return codes;
}

} // namespace

TextCellTable::TextCellTable()
{
    m_indexByUnit.fill(-1);
    QHash<QString, qint8> indexByName;
    // Naming a unit's sprite builds strings, so only the units that can have one are named: the
    // deburred letters and those whose lower case is a sprite's code (a full lower-case mapping
    // starts with the simple one).
    const std::vector<bool> codes = spriteCodes();
    std::vector<bool> named(codes.size(), false);
    for (int unit = 0; unit < 0x10000; ++unit) {
        const char32_t lower = QChar::toLower(char32_t(unit));
        if (lower < 0x10000 && codes[lower])
            named[size_t(unit)] = true;
    }
    const auto& deburred = TextFont::deburredLetters();
    for (auto it = deburred.cbegin(); it != deburred.cend(); ++it)
        named[size_t(it.key())] = true;

    for (int unit = 0; unit < 0x10000; ++unit) {
        if (!named[size_t(unit)])
            continue;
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
