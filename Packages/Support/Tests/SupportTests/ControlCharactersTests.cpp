#include "Support/ControlCharacters.h"

#include <gtest/gtest.h>

namespace {

struct ControlCharacterCase {
    const char* id;
    QString text;
    QString expected;
};

std::string caseName(const testing::TestParamInfo<ControlCharacterCase>& info)
{
    return info.param.id;
}

class ControlCharacters : public testing::TestWithParam<ControlCharacterCase> {};

TEST_P(ControlCharacters, BecomeQuestionMarksAndTheRestStays)
{
    const ControlCharacterCase& c = GetParam();
    EXPECT_EQ(Support::replacingControlCharacters(c.text).toStdString(), c.expected.toStdString()) << c.id;
}

INSTANTIATE_TEST_SUITE_P(Table, ControlCharacters, testing::Values(
    ControlCharacterCase{"escapeSequence", QString::fromUtf16(u"a\x1b[2Jb"), QStringLiteral("a?[2Jb")},
    ControlCharacterCase{"lineBreaksAndTab", QString::fromUtf16(u"a\r\n\tb\x7f"), QStringLiteral("a???b?")},
    ControlCharacterCase{"c1", QString::fromUtf16(u"\x80\x85\x9b\x9f\xa0"), QString::fromUtf16(u"????\xa0")},
    // A log viewer breaks a line at these.
    ControlCharacterCase{"lineAndParagraphSeparators", QString::fromUtf16(u"one\u2028two\u2029three"),
                         QStringLiteral("one?two?three")},
    // Embeddings, overrides and their end, then isolates and their end: each reorders the rest of
    // a line on screen.
    ControlCharacterCase{"embeddingsAndOverrides", QString::fromUtf16(u"\u202a\u202b\u202c\u202d\u202e"),
                         QStringLiteral("?????")},
    ControlCharacterCase{"isolates", QString::fromUtf16(u"\u2066\u2067\u2068\u2069"), QStringLiteral("????")},
    ControlCharacterCase{"overrideInAFileName", QString::fromUtf16(u"song\u202egpj.mp3"),
                         QStringLiteral("song?gpj.mp3")},
    // Their neighbours, and the directional marks, which only settle the direction of the
    // punctuation beside them, stay; so does right-to-left text.
    ControlCharacterCase{"neighbours", QString::fromUtf16(u"\u2027\u202f\u2065"),
                         QString::fromUtf16(u"\u2027\u202f\u2065")},
    ControlCharacterCase{"directionalMarks", QString::fromUtf16(u"\u05e9\u05dc\u05d5\u05dd\u200f!\u200e\u061c"),
                         QString::fromUtf16(u"\u05e9\u05dc\u05d5\u05dd\u200f!\u200e\u061c")},
    // A character past the first plane is a pair of UTF-16 units; it stays whole beside a
    // replaced one.
    ControlCharacterCase{"surrogatePair", QString::fromUtf16(u"\U0001F3B5\u202e\U0001F3B5\x1b"),
                         QString::fromUtf16(u"\U0001F3B5?\U0001F3B5?")}),
    caseName);

// On screen: breaks become spaces, the field's own direction controls stay but cannot reach past
// its isolate (FSI ... PDI).
using ShownCase = ControlCharacterCase;

class ShownOnOneLine : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownOnOneLine, BreaksBecomeSpacesAndTheFieldIsIsolated)
{
    const ShownCase& c = GetParam();
    EXPECT_EQ(Support::shownOnOneLine(c.text).toStdU16String(), c.expected.toStdU16String()) << c.id;
}

INSTANTIATE_TEST_SUITE_P(Table, ShownOnOneLine, testing::Values(
    ShownCase{"empty", QString(), QString()},
    // Left-to-right text can reorder nothing: only its breaks change.
    ShownCase{"plain", QStringLiteral("Song 2"), QStringLiteral("Song 2")},
    ShownCase{"breaks", QString::fromUtf16(u"a\u2028b\u2029c\r\nd\te\x85" u"f"),
              QStringLiteral("a b c  d e f")},
    ShownCase{"breaksInRightToLeft", QString::fromUtf16(u"\u05e9\u2028\u05dc"),
              QString::fromUtf16(u"\u2068\u05e9 \u05dc\u2069")},
    // An override stays: the isolate's end closes it.
    ShownCase{"override", QString::fromUtf16(u"ab\u202ecd"), QString::fromUtf16(u"\u2068ab\u202ecd\u2069")},
    // An isolate's end with no start would end the field's isolate early.
    ShownCase{"strayIsolateEnd", QString::fromUtf16(u"a\u2069\u202eb"),
              QString::fromUtf16(u"\u2068a\u202eb\u2069")},
    // An isolate left open would take in what follows the field.
    ShownCase{"openIsolates", QString::fromUtf16(u"\u2067a\u2066b\u2069c\u2068"),
              QString::fromUtf16(u"\u2068\u2067a\u2066b\u2069c\u2068\u2069\u2069\u2069")},
    ShownCase{"rightToLeftWithMarks", QString::fromUtf16(u"\u05e9\u05dc\u200f!"),
              QString::fromUtf16(u"\u2068\u05e9\u05dc\u200f!\u2069")},
    ShownCase{"arabicDigits", QString::fromUtf16(u"\u0661\u0662"), QString::fromUtf16(u"\u2068\u0661\u0662\u2069")},
    // A right-to-left letter past the first plane (Adlam), a pair of units.
    ShownCase{"rightToLeftPair", QString::fromUtf16(u"x\U0001E900"), QString::fromUtf16(u"\u2068x\U0001E900\u2069")}),
    caseName);

TEST(SpacingControlCharacters, EachReplacedCharacterBecomesOneSpace)
{
    EXPECT_EQ(Support::spacingControlCharacters(QString::fromUtf16(u"a\u2028b\u202e\nc\u2069\u200f")).toStdU16String(),
              QString::fromUtf16(u"a b  c \u200f").toStdU16String());
}

} // namespace
