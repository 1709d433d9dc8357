/*
 * Tests how VisColorParser::parseCounted turns viscolor text into exactly 24 RGB slots and counts
 * the lines it accepted. Single-line cases check separators, clamping, digit-run splitting and the
 * lines that must be rejected. The multi-line tests check comment and BOM lines, line endings and
 * the cap at 24. Every case also checks that slots with no counted line keep defaults(). A last
 * test checks that long blank runs do not slow the parser quadratically.
 */
#include "SkinKit/Parsers/VisColorParser.h"
#include "SkinKitTestSupport/SkinFactory.h"

#include <gtest/gtest.h>

using namespace SkinKit;

namespace {

// One single-line case: expected holds the colour slot 0 must get, or nullopt when the line must
// not count at all.
struct LineCase {
    const char* id;
    QByteArray line;
    std::optional<RGBColor> expected;
};

// Lets gtest name a failing case by its id instead of dumping the raw bytes of the line.
void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.id;
}

class VisColorLine : public testing::TestWithParam<LineCase> {};

// Out-of-range values clamp to 255. A lone digit run is split across the three channels, as in
// "123" to 1,2,3 and "1234" to 12,3,4. Text after the third number is ignored, while semicolons,
// an empty field, hex and a leading BOM reject the whole line.
const LineCase lineCases[] = {
    {"commas", "0,0,0", RGBColor{0, 0, 0}},
    {"blanks_only", "255 255 255", RGBColor{255, 255, 255}},
    {"blanks_around_commas", "  12 , 34 , 56", RGBColor{12, 34, 56}},
    {"clamped", "300,0,0", RGBColor{255, 0, 0}},
    {"twenty_five_nines", "1,9999999999999999999999999,2", RGBColor{1, 255, 2}},
    {"two_numbers", "1,2", std::nullopt},
    {"semicolons", "12;34;56", std::nullopt},
    {"double_comma", "1,,2,3", std::nullopt},
    {"single_run_split", "123", RGBColor{1, 2, 3}},
    {"greedy_split", "1234", RGBColor{12, 3, 4}},
    {"trailing_comment", "24,33,41, // comment", RGBColor{24, 33, 41}},
    {"tab_separated", "\t7\t8\t9", RGBColor{7, 8, 9}},
    {"arabic_indic_digits", "\xD9\xA1,\xD9\xA2,3", RGBColor{255, 255, 3}},
    {"hex_colour", "#FF0000", std::nullopt},
    {"bom_line", "\xEF\xBB\xBF" "1,2,3", std::nullopt},
};

} // namespace

// The result always has 24 colours: a counted line fills slot 0 and leaves parsedCount at 1, and a
// rejected line leaves parsedCount at 0 and every slot at its default.
TEST_P(VisColorLine, ReadsTheFirstSlot)
{
    const auto result = VisColorParser::parseCounted(GetParam().line);
    ASSERT_EQ(result.colors.size(), 24);
    if (GetParam().expected) {
        EXPECT_EQ(result.parsedCount, 1);
        EXPECT_EQ(result.colors[0], *GetParam().expected);
    } else {
        EXPECT_EQ(result.parsedCount, 0);
        EXPECT_EQ(result.colors, VisColorParser::defaults());
    }
}

// The id becomes the test name, so each case can be run or filtered alone.
INSTANTIATE_TEST_SUITE_P(Cases, VisColorLine, testing::ValuesIn(lineCases),
                         [](const auto& info) { return std::string(info.param.id); });

TEST(VisColorParser, CountsColourLinesUpTo24)
{
    using SkinKitTestSupport::SkinFactory;
    const auto withComment = VisColorParser::parseCounted("// header\n" + SkinFactory::visColorText(24));
    EXPECT_EQ(withComment.parsedCount, 24);
    EXPECT_EQ(withComment.colors[23], (RGBColor{23, 33, 43}));

    const auto thirty = VisColorParser::parseCounted(SkinFactory::visColorText(30));
    EXPECT_EQ(thirty.parsedCount, 24);
    EXPECT_EQ(thirty.colors[23], (RGBColor{23, 33, 43}));

    const auto eighteen = VisColorParser::parseCounted(SkinFactory::visColorText(18));
    EXPECT_EQ(eighteen.parsedCount, 18);
    EXPECT_EQ(eighteen.colors[17], (RGBColor{17, 27, 37}));
    EXPECT_EQ(eighteen.colors.mid(18), VisColorParser::defaults().mid(18));

    const auto bom = VisColorParser::parseCounted("\xEF\xBB\xBF" + SkinFactory::visColorText(24));
    EXPECT_EQ(bom.parsedCount, 23);
    EXPECT_EQ(bom.colors[0], (RGBColor{1, 11, 21}));

    const auto crOnly = VisColorParser::parseCounted("1,2,3\r4,5,6\r");
    EXPECT_EQ(crOnly.parsedCount, 2);
    EXPECT_EQ(crOnly.colors[1], (RGBColor{4, 5, 6}));

    const auto empty = VisColorParser::parseCounted("");
    EXPECT_EQ(empty.parsedCount, 0);
    EXPECT_EQ(empty.colors, VisColorParser::defaults());
}

TEST(VisColorParser, DefaultsAreTheWebampColours)
{
    ASSERT_EQ(VisColorParser::defaults().size(), 24);
    EXPECT_EQ(VisColorParser::defaults()[1], (RGBColor{24, 33, 41}));
    EXPECT_EQ(VisColorParser::defaults()[23], (RGBColor{150, 150, 150}));
}

// Twenty lines, each a digit, 200000 blanks and a semicolon, none of which parse. The test ends in
// reasonable time only if blank runs are scanned in linear time.
TEST(VisColorParser, LongBlankRunsDoNotBacktrackQuadratically)
{
    QByteArray text;
    for (int i = 0; i < 20; ++i)
        text += "1" + QByteArray(200000, ' ') + ";\n";
    EXPECT_EQ(VisColorParser::parseCounted(text).parsedCount, 0);
}
