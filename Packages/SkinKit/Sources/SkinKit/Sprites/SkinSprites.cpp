// Builds the sprite constants from the static table rows, each once per process. Function-local
// statics give the thread-safe one-time construction.
#include "SkinKit/Sprites/SkinSprites.h"

#include "SkinKit/Sprites/DigitPairs.h"
#include "SkinKit/Sprites/SpriteTableData.h"

namespace SkinKit {

const QMap<QString, QList<Sprite>>& SkinSprites::sheets()
{
    // A QMap keyed by sheet name keeps sheets in code-point order, and each sheet's sprites in the
    // order of the rows; row strings are read as Latin-1.
    static const QMap<QString, QList<Sprite>> table = [] {
        QMap<QString, QList<Sprite>> result;
        for (const auto& row : SpriteTableData::rows)
            result[QString::fromLatin1(row.sheet)].append(
                Sprite{QString::fromLatin1(row.name), row.x, row.y, row.width, row.height});
        return result;
    }();
    return table;
}

const QHash<QString, SpriteLocation>& SkinSprites::byName()
{
    // Built from sheets(); insert replaces an existing key, so a name on two sheets keeps the
    // sprite of the later sheet in key order.
    static const QHash<QString, SpriteLocation> index = [] {
        QHash<QString, SpriteLocation> result;
        const auto& all = sheets();
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            for (const Sprite& sprite : it.value())
                result.insert(sprite.name, SpriteLocation{it.key(), sprite});
        return result;
    }();
    return index;
}

const QHash<QString, QString>& SkinSprites::fallbacks()
{
    // Each key names a sprite and its value another sprite of the table; the balance entries point
    // at volume-slider sprites, as in the parser's balance fallback message.
    static const QHash<QString, QString> table = {
        {QStringLiteral("MAIN_BALANCE_BACKGROUND"), QStringLiteral("MAIN_VOLUME_BACKGROUND")},
        {QStringLiteral("MAIN_BALANCE_THUMB"), QStringLiteral("MAIN_VOLUME_THUMB")},
        {QStringLiteral("MAIN_BALANCE_THUMB_ACTIVE"), QStringLiteral("MAIN_VOLUME_THUMB_SELECTED")},
        {QStringLiteral("EQ_MAXIMIZE_BUTTON_ACTIVE"),
         QStringLiteral("EQ_MAXIMIZE_BUTTON_ACTIVE_FALLBACK")},
        {QStringLiteral("EQ_SHADE_BACKGROUND"), QStringLiteral("EQ_TITLE_BAR")},
        {QStringLiteral("EQ_SHADE_BACKGROUND_SELECTED"), QStringLiteral("EQ_TITLE_BAR_SELECTED")},
    };
    return table;
}

const QSet<QString>& SkinSprites::optionalSheets()
{
    // The parser gives no "Missing" warning for these sheets; it reports NUMBERS and NUMS_EX only
    // when both are absent.
    static const QSet<QString> names = {
        QStringLiteral("BALANCE"), QStringLiteral("NUMBERS"), QStringLiteral("NUMS_EX"),
        QStringLiteral("EQ_EX"),   QStringLiteral("GEN"),
    };
    return names;
}

const QHash<QString, DigitPair>& digitPairs()
{
    // Each NUMBERS sprite n is stored under both n and n + "_EX" with the same pair, so a lookup
    // from either digit sheet finds its twin.
    static const QHash<QString, DigitPair> pairs = [] {
        QHash<QString, DigitPair> result;
        for (const Sprite& sprite : SkinSprites::sheets().value(QStringLiteral("NUMBERS"))) {
            const DigitPair pair{sprite.name, sprite.name + QStringLiteral("_EX")};
            result.insert(pair.plain, pair);
            result.insert(pair.ext, pair);
        }
        return result;
    }();
    return pairs;
}

} // namespace SkinKit
