/*
 * Tests for the sprite table. SkinSprites::sheets maps each sheet to its sprites, and byName
 * indexes every sprite by name together with its sheet. fallbacks maps sprite names to other
 * sprite names, and digitPairs links each NUMBERS sprite to its NUMS_EX counterpart. The expected
 * counts, order and rectangles are fixed here, so any edit to the table must update them.
 */
#include "SkinKit/Sprites/DigitPairs.h"
#include "SkinKit/Sprites/SkinSprites.h"

#include <gtest/gtest.h>

using namespace SkinKit;

namespace {

// Looks the sprite up by name and records a failure if it is absent or lies on another sheet. When
// it is absent, an empty Sprite is returned so the caller's comparison fails instead of reading a
// missing entry.
Sprite located(const char* name, const char* sheet)
{
    const auto it = SkinSprites::byName().constFind(QString::fromLatin1(name));
    EXPECT_NE(it, SkinSprites::byName().cend()) << name;
    if (it == SkinSprites::byName().cend())
        return {};
    EXPECT_EQ(it->sheet, QString::fromLatin1(sheet)) << name;
    return it->sprite;
}

} // namespace

TEST(SkinSprites, TableHas281UniqueNamesWithThePerSheetCounts)
{
    const QMap<QString, int> expected = {
        {"BALANCE", 3}, {"CBUTTONS", 12}, {"MAIN", 1},     {"MONOSTER", 4}, {"NUMBERS", 12},
        {"NUMS_EX", 12}, {"PLAYPAUS", 5}, {"PLEDIT", 60},  {"EQ_EX", 12},   {"EQMAIN", 22},
        {"POSBAR", 3},  {"SHUFREP", 16},  {"TITLEBAR", 27}, {"VOLUME", 3},  {"GEN", 20},
        {"TEXT", 69},
    };
    QMap<QString, int> counts;
    int total = 0;
    for (auto it = SkinSprites::sheets().cbegin(); it != SkinSprites::sheets().cend(); ++it) {
        counts.insert(it.key(), int(it->size()));
        total += int(it->size());
    }
    // The per-sheet counts sum to 281, and byName also holds 281 entries, so no sprite name
    // repeats across sheets.
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(total, 281);
    EXPECT_EQ(SkinSprites::byName().size(), 281);
}

TEST(SkinSprites, SheetsIterateInCodePointOrder)
{
    // Keys follow code-point order. EQMAIN precedes EQ_EX because 'M' is below '_', and NUMBERS
    // precedes NUMS_EX because 'B' is below 'S'.
    const QStringList expected = {"BALANCE", "CBUTTONS", "EQMAIN", "EQ_EX", "GEN", "MAIN",
                                  "MONOSTER", "NUMBERS", "NUMS_EX", "PLAYPAUS", "PLEDIT", "POSBAR",
                                  "SHUFREP", "TEXT", "TITLEBAR", "VOLUME"};
    EXPECT_EQ(SkinSprites::sheets().keys(), expected);
}

TEST(SkinSprites, KnownRectangles)
{
    struct Case {
        const char* name;
        const char* sheet;
        Sprite expected;
    };
    // Fields are name, x, y, width and height, as rect() below confirms. CHARACTER_60, 91 and 123
    // share one rectangle, and each NUMS_EX digit sits where its NUMBERS digit does.
    const Case cases[] = {
        {"MAIN_PLAY_BUTTON", "CBUTTONS", {"MAIN_PLAY_BUTTON", 23, 0, 23, 18}},
        {"MAIN_NEXT_BUTTON_ACTIVE", "CBUTTONS", {"MAIN_NEXT_BUTTON_ACTIVE", 92, 18, 22, 18}},
        {"DIGIT_7", "NUMBERS", {"DIGIT_7", 63, 0, 9, 13}},
        {"DIGIT_7_EX", "NUMS_EX", {"DIGIT_7_EX", 63, 0, 9, 13}},
        {"MINUS_SIGN", "NUMBERS", {"MINUS_SIGN", 20, 6, 5, 1}},
        {"MINUS_SIGN_EX", "NUMS_EX", {"MINUS_SIGN_EX", 99, 0, 9, 13}},
        {"CHARACTER_8230", "TEXT", {"CHARACTER_8230", 50, 6, 5, 6}},
        {"CHARACTER_60", "TEXT", {"CHARACTER_60", 110, 6, 5, 6}},
        {"CHARACTER_91", "TEXT", {"CHARACTER_91", 110, 6, 5, 6}},
        {"CHARACTER_123", "TEXT", {"CHARACTER_123", 110, 6, 5, 6}},
        {"CHARACTER_32", "TEXT", {"CHARACTER_32", 150, 0, 5, 6}},
        {"CHARACTER_42", "TEXT", {"CHARACTER_42", 20, 12, 5, 6}},
        {"PLAYLIST_REMOVE_SELECTED_SELECTED", "PLEDIT",
         {"PLAYLIST_REMOVE_SELECTED_SELECTED", 77, 149, 22, 18}},
        {"PLAYLIST_REMOVE_MISC", "PLEDIT", {"PLAYLIST_REMOVE_MISC", 54, 168, 22, 18}},
        {"GEN_TOP_RIGHT_SELECTED", "GEN", {"GEN_TOP_RIGHT_SELECTED", 130, 0, 25, 20}},
        {"GEN_TOP_LEFT", "GEN", {"GEN_TOP_LEFT", 0, 21, 25, 20}},
        {"EQ_PREAMP_LINE", "EQMAIN", {"EQ_PREAMP_LINE", 0, 314, 113, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(located(c.name, c.sheet), c.expected) << c.name;
}

TEST(SkinSprites, SpriteRectAndEqualityCoverAllFields)
{
    const Sprite sprite{"S", 1, 2, 3, 4};
    // Equality and the hash both depend on every field, including the name.
    EXPECT_EQ(sprite.rect(), QRectF(1, 2, 3, 4));
    EXPECT_NE(sprite, (Sprite{"S", 1, 2, 3, 5}));
    EXPECT_NE(sprite, (Sprite{"T", 1, 2, 3, 4}));
    EXPECT_EQ(qHash(sprite), qHash(Sprite{"S", 1, 2, 3, 4}));
}

TEST(SkinSprites, EveryFallbackTargetExistsAndUnknownNamesHaveNone)
{
    // There are six fallbacks, and both each key and its target must be sprite names in the table.
    EXPECT_EQ(SkinSprites::fallbacks().size(), 6);
    for (auto it = SkinSprites::fallbacks().cbegin(); it != SkinSprites::fallbacks().cend(); ++it) {
        EXPECT_TRUE(SkinSprites::byName().contains(it.key())) << it.key().toStdString();
        EXPECT_TRUE(SkinSprites::byName().contains(it.value())) << it.value().toStdString();
    }
    EXPECT_FALSE(SkinSprites::byName().contains("NOPE"));
    EXPECT_FALSE(SkinSprites::fallbacks().contains("NOPE"));
}

TEST(SkinSprites, OptionalSheets)
{
    EXPECT_EQ(SkinSprites::optionalSheets(),
              (QSet<QString>{"BALANCE", "NUMBERS", "NUMS_EX", "EQ_EX", "GEN"}));
}

TEST(SkinSprites, DigitPairsJoinBothDigitSheets)
{
    // There are 24 entries, each keyed by either its plain or its extended name. MINUS_SIGN_EX
    // leads back to MINUS_SIGN.
    EXPECT_EQ(digitPairs().size(), 24);
    for (auto it = digitPairs().cbegin(); it != digitPairs().cend(); ++it) {
        EXPECT_TRUE(it.key() == it->plain || it.key() == it->ext);
        EXPECT_EQ(SkinSprites::byName().value(it->plain).sheet, "NUMBERS");
        EXPECT_EQ(SkinSprites::byName().value(it->ext).sheet, "NUMS_EX");
    }
    EXPECT_EQ(digitPairs().value("MINUS_SIGN_EX").plain, "MINUS_SIGN");
}
