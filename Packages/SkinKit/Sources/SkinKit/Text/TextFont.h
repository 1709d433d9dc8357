// The skin's bitmap font: the "TEXT" sheet, a grid of 5 x 6 cells for letters, digits and some
// punctuation. TextFont decides which cell shows a UTF-16 code unit: accented Latin letters fold
// to plain ones through a fixed table, combining marks vanish, case folds, and what remains names
// a "CHARACTER_<code>" sprite when the sprite table has one.
#pragma once

#include <QHash>
#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <optional>

namespace SkinKit {

struct TextFont {
    static constexpr QLatin1StringView sheet{"TEXT"};
    static constexpr int cellWidth = 5;
    static constexpr int cellHeight = 6;

    // The 190 letters of U+00C0-U+00FF (but x and /) and U+0100-U+017F, each mapped to the plain
    // Latin letters it is written with, in the same case. Built once.
    static const QHash<char16_t, QString>& deburredLetters();

    // The table's letters for a unit, the empty text for a combining mark, otherwise the unit.
    static QString deburr(char16_t unit);
    // The cell's sprite name for one code unit, or nothing when the font has no cell for it.
    static std::optional<QString> spriteName(char16_t unit);
    // One entry per UTF-16 code unit of the text's NFC form; units without a cell still take
    // their place.
    static QList<std::optional<QString>> cells(const QString& text);
};

} // namespace SkinKit
