// The sprite table of a classic skin and the small tables derived from it: the index by sprite
// name, the fallbacks for sprites whose sheet a skin lacks, and the sheets a skin may leave out.
// Each is built once per process on first use (safe under concurrent first use) and never changes.
#pragma once

#include "SkinKit/Sprites/Sprite.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

namespace SkinKit {

// Where a sprite lives: its sheet's name and the sprite itself.
struct SpriteLocation {
    QString sheet;
    Sprite sprite;

    friend bool operator==(const SpriteLocation&, const SpriteLocation&) = default;
};

class SkinSprites {
public:
    SkinSprites() = delete;

    // Sheet name → that sheet's sprites in table order; 16 sheets, 281 sprites. The map iterates
    // sheet names in code-point order, the order in which the parser walks them.
    static const QMap<QString, QList<Sprite>>& sheets();

    // Sprite name → (sheet, sprite); 281 entries.
    static const QHash<QString, SpriteLocation>& byName();

    // Sprite name → the sprite drawn in its place when its own sheet is not loaded.
    static const QHash<QString, QString>& fallbacks();

    // Sheets whose absence is not reported as a missing sheet.
    static const QSet<QString>& optionalSheets();
};

} // namespace SkinKit
