/*
 * Checks how TextFont maps UTF-16 code units to TEXT sheet sprites. deburr turns accented Latin
 * letters into plain ASCII letters and drops combining marks. spriteName folds the result to a
 * lower-case CHARACTER_ sprite, or to none. cells applies this over composed text. TextCellTable
 * is compared with spriteName for all 65536 code units.
 */
#include "QtPrinting.h"

#include "SkinKit/Sprites/SkinSprites.h"
#include "SkinKit/Text/TextCellTable.h"
#include "SkinKit/Text/TextFont.h"

#include <gtest/gtest.h>

using namespace SkinKit;

namespace {
// Expected names carry the decimal code of the lower-case character, so both a and A expect
// CHARACTER_97.
std::optional<QString> character(int code)
{
    return QStringLiteral("CHARACTER_%1").arg(code);
}
} // namespace

TEST(TextFont, DeburringTable)
{
    const QHash<char16_t, QString>& table = TextFont::deburredLetters();
    // U+00C0 to U+017F is 192 units, and leaving out the multiplication and division signs gives
    // the 190 entries.
    EXPECT_EQ(table.size(), 190);
    EXPECT_FALSE(table.contains(u'\u00D7'));
    EXPECT_FALSE(table.contains(u'\u00F7'));
    for (char16_t unit = 0x00C0; unit <= 0x017F; ++unit) {
        if (unit == 0x00D7 || unit == 0x00F7)
            continue;
        ASSERT_TRUE(table.contains(unit)) << int(unit);
        // Every entry is plain Latin letters (or the apostrophe of U+0149).
        for (QChar c : table.value(unit))
            EXPECT_TRUE((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'\'')
                << int(unit);
        // ... in the letter's own case.
        EXPECT_EQ(QChar(unit).isUpper(), table.value(unit).at(0).isUpper()) << int(unit);
    }

    struct Case {
        char16_t unit;
        const char* deburred;
    };
    // Units outside the table deburr to themselves, as the multiplication sign and U+0370 show.
    // Combining marks, including those near U+20D0 and U+FE20, become empty.
    const Case cases[] = {
        {u'\u00C0', "A"},  {u'\u00E9', "e"},  {u'\u00C6', "Ae"}, {u'\u00E6', "ae"},
        {u'\u0149', "'n"}, {u'\u0131', "i"},  {u'\u0141', "L"},  {u'\u0171', "u"},
        {u'\u00DF', "ss"}, {u'\u00DE', "Th"}, {u'\u0132', "IJ"}, {u'\u017F', "s"},
        {u'\u0130', "I"},  {u'\u00FF', "y"},  {u'a', "a"},       {u'\u00D7', "\u00D7"},
        {u'\u0301', ""},   {u'\uFE20', ""},   {u'\u20D0', ""},   {u'\u20FF', ""},
        {u'\u0370', "\u0370"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextFont::deburr(c.unit), QString::fromUtf8(c.deburred)) << int(c.unit);
}

TEST(TextFont, SpriteNames)
{
    struct Case {
        char16_t unit;
        std::optional<QString> name;
    };
    // Upper-case and accented letters share the lower-case cell. The sharp s maps to CHARACTER_115
    // and U+0149 to the apostrophe, the first characters of their deburred forms. Tilde, tab,
    // no-break space, marks, surrogate halves and the multiplication sign have no cell.
    const Case cases[] = {
        {u'a', character(97)},       {u'A', character(97)},      {u'\u00C5', character(97)},
        {u'\u00D6', character(111)}, {u'\u00C6', character(97)}, {u'\u00DF', character(115)},
        {u'\u0149', character(39)},  {u'<', character(60)},      {u'}', character(125)},
        {u' ', character(32)},       {u'\u2026', character(8230)}, {u'9', character(57)},
        {u'~', std::nullopt},        {u'\t', std::nullopt},      {u'\u00A0', std::nullopt},
        {u'\u0301', std::nullopt},   {char16_t(0xD83D), std::nullopt}, {char16_t(0xDE00), std::nullopt},
        {u'\u00D7', std::nullopt},   {u'\u0130', character(105)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextFont::spriteName(c.unit), c.name) << int(c.unit);
}

TEST(TextFont, CellsFollowTheComposedText)
{
    using Cells = QList<std::optional<QString>>;
    EXPECT_EQ(TextFont::cells(QString()), Cells());
    EXPECT_EQ(TextFont::cells(QStringLiteral("e\u0301")), Cells{character(101)});
    // q with a tilde has no precomposed form, so the mark stays and takes an empty cell, while e
    // with an acute composes into one cell. The sharp s expands to two s cells.
    EXPECT_EQ(TextFont::cells(QStringLiteral("q\u0303")), (Cells{character(113), std::nullopt}));
    EXPECT_EQ(TextFont::cells(QStringLiteral("Stra\u00DFe")),
              (Cells{character(115), character(116), character(114), character(97),
                     character(115), character(101)}));
    // A character outside the BMP is two code units, and so two empty cells.
    EXPECT_EQ(TextFont::cells(QString::fromUcs4(U"\U0001F600")), (Cells{std::nullopt, std::nullopt}));
    EXPECT_EQ(TextFont::cells(QStringLiteral("<a>")),
              (Cells{character(60), character(97), character(62)}));
    // A lone surrogate stays one empty cell.
    EXPECT_EQ(TextFont::cells(QString(QChar(0xD800)) + u'x'), (Cells{std::nullopt, character(120)}));
}

TEST(TextCellTable, MatchesTheFontRulesForEveryCodeUnit)
{
    const TextCellTable& table = TextCellTable::shared();
    for (int unit = 0; unit < 0x10000; ++unit) {
        const std::optional<QString> name = TextFont::spriteName(char16_t(unit));
        const TextCellTable::Cell* cell = table.cell(char16_t(unit));
        // A cell exists exactly where spriteName gives a name, and its rectangle must equal that
        // sprite's rectangle on the TEXT sheet.
        ASSERT_EQ(cell != nullptr, name.has_value()) << unit;
        if (!cell)
            continue;
        ASSERT_EQ(cell->spriteName, *name) << unit;
        const SpriteLocation location = SkinSprites::byName().value(*name);
        ASSERT_EQ(location.sheet, TextFont::sheet);
        ASSERT_EQ(QRectF(cell->rect), location.sprite.rect()) << unit;
    }
}
