// Deburring table and cell names of the skin's bitmap font.
#include "SkinKit/Text/TextFont.h"

#include "SkinKit/Sprites/SkinSprites.h"
#include "SkinKit/Text/ComposedText.h"

#include <QChar>

namespace SkinKit {

namespace {

// Letters whose canonical decomposition does not give their plain form (they have none, or only
// a compatibility one).
QHash<char16_t, QString> lettersWithoutCanonicalBase()
{
    // Both cases of each letter are listed, because the loop below only adds letters that are not
    // yet keys; multi-letter values such as "Ae" or "ss" keep the spelled-out form.
    return {
        {u'\u00C6', QStringLiteral("Ae")}, {u'\u00E6', QStringLiteral("ae")},
        {u'\u00D0', QStringLiteral("D")},  {u'\u00F0', QStringLiteral("d")},
        {u'\u00D8', QStringLiteral("O")},  {u'\u00F8', QStringLiteral("o")},
        {u'\u00DE', QStringLiteral("Th")}, {u'\u00FE', QStringLiteral("th")},
        {u'\u00DF', QStringLiteral("ss")},
        {u'\u0110', QStringLiteral("D")},  {u'\u0111', QStringLiteral("d")},
        {u'\u0126', QStringLiteral("H")},  {u'\u0127', QStringLiteral("h")},
        {u'\u0131', QStringLiteral("i")},
        {u'\u0132', QStringLiteral("IJ")}, {u'\u0133', QStringLiteral("ij")},
        {u'\u0138', QStringLiteral("k")},
        {u'\u013F', QStringLiteral("L")},  {u'\u0140', QStringLiteral("l")},
        {u'\u0141', QStringLiteral("L")},  {u'\u0142', QStringLiteral("l")},
        {u'\u0149', QStringLiteral("'n")},
        {u'\u014A', QStringLiteral("N")},  {u'\u014B', QStringLiteral("n")},
        {u'\u0152', QStringLiteral("Oe")}, {u'\u0153', QStringLiteral("oe")},
        {u'\u0166', QStringLiteral("T")},  {u'\u0167', QStringLiteral("t")},
        {u'\u017F', QStringLiteral("s")},
    };
}

QHash<char16_t, QString> buildDeburredLetters()
{
    QHash<char16_t, QString> table = lettersWithoutCanonicalBase();
    // Walks U+00C0 to U+017F; U+00D7 and U+00F7 are the multiplication and division signs, which
    // are not letters.
    for (char16_t unit = 0x00C0; unit <= 0x017F; ++unit) {
        if (unit == 0x00D7 || unit == 0x00F7 || table.contains(unit))
            continue;
        // Every other letter of the two blocks decomposes canonically to its base letter
        // followed by one combining mark.
        const QChar letter(unit);
        // left(1) keeps only the base letter: U+00E9 decomposes to "e" plus U+0301 and maps to
        // "e". A unit with no canonical decomposition that the table above lacks stays out of the
        // table.
        if (letter.decompositionTag() == QChar::Canonical)
            table.insert(unit, letter.decomposition().left(1));
    }
    return table;
}

bool isCombiningMark(char16_t unit)
{
    // Covers U+0300-U+036F, U+FE20-U+FE2F and U+20D0-U+20FF; deburr gives a mark empty text, while
    // other units outside the table pass through unchanged.
    return (unit >= 0x0300 && unit <= 0x036F) || (unit >= 0xFE20 && unit <= 0xFE2F)
        || (unit >= 0x20D0 && unit <= 0x20FF);
}

} // namespace

const QHash<char16_t, QString>& TextFont::deburredLetters()
{
    static const QHash<char16_t, QString> table = buildDeburredLetters();
    return table;
}

QString TextFont::deburr(char16_t unit)
{
    const auto& table = deburredLetters();
    if (const auto found = table.constFind(unit); found != table.cend())
        return *found;
    if (isCombiningMark(unit))
        return {};
    return QString(QChar(unit));
}

std::optional<QString> TextFont::spriteName(char16_t unit)
{
    // Only the first unit of the lower-cased result names the cell: U+00C6 gives "Ae", lower "ae",
    // code 97, so "CHARACTER_97". Empty text, from a combining mark, has no cell.
    const QString lower = deburr(unit).toLower();
    if (lower.isEmpty())
        return std::nullopt;
    QString name = QStringLiteral("CHARACTER_") + QString::number(lower.at(0).unicode());
    if (!SkinSprites::byName().contains(name))
        return std::nullopt;
    return name;
}

QList<std::optional<QString>> TextFont::cells(const QString& text)
{
    // Composing first turns "e" plus U+0301 into the single unit U+00E9, which shows as one "e"
    // cell instead of "e" followed by a cell-less mark.
    const QString composed = ComposedText::composed(text);
    QList<std::optional<QString>> names;
    names.reserve(composed.size());
    for (QChar unit : composed)
        names << spriteName(unit.unicode());
    return names;
}

} // namespace SkinKit
