/*
 * Checks IniParser::parse against a table of texts and their expected IniSections, covering line
 * breaks, comments, quotes, case folding, repeated keys and sections, odd header shapes and
 * Unicode blanks. It also checks that SkinText::decode keeps a byte-order mark and replaces bad
 * UTF-8 bytes, and that parsing long lines still finishes with every key.
 */
#include "SkinKit/Parsers/IniParser.h"
#include "SkinKit/Parsers/SkinText.h"

#include <gtest/gtest.h>

using namespace SkinKit;

namespace {

struct IniCase {
    const char* id;
    QString text;
    IniSections expected;
};

// Lets gtest name a failing case by its id.
void PrintTo(const IniCase& c, std::ostream* os)
{
    *os << c.id;
}

class IniParserTable : public testing::TestWithParam<IniCase> {};

// QString::fromUtf16 drops a leading byte-order mark; a view keeps it.
QString u(const char16_t* text)
{
    return QStringView(text).toString();
}

// Section names and keys are lowercased and values keep their case. A leading ';' makes a comment
// but '#' does not. Quotes are stripped at each end on their own, and a value ends at a second
// '='. A repeated header starts its section again from empty. A leading U+FEFF keeps the first
// line from being a header, so the whole text yields nothing. U+2028 neither splits lines nor gets
// trimmed, while U+0085 and U+00A0 are trimmed.
const IniCase iniCases[] = {
    {"crlf", "[Text]\r\nNormal=#00FF00", {{"text", {{"normal", "#00FF00"}}}}},
    {"cr_only", "[Text]\rNormal=1\rCurrent=2", {{"text", {{"normal", "1"}, {"current", "2"}}}}},
    {"before_header_ignored", "Normal=#00FF00\n[Text]\n", {{"text", {}}}},
    {"comment_and_hash_key", "[Text]\n  ;Normal=#000000\n#Normal=1", {{"text", {{"#normal", "1"}}}}},
    {"double_quotes", "[Text]\nNormal = \"#00ff00\"", {{"text", {{"normal", "#00ff00"}}}}},
    {"lone_quote", "[Text]\nNormal=\"", {{"text", {{"normal", ""}}}}},
    {"mixed_quotes", "[Text]\na='x\"\nb='y\nc=z\"", {{"text", {{"a", "x"}, {"b", "y"}, {"c", "z"}}}}},
    {"semicolon_in_value", "[Text]\nNormal=#00FF00 ; green", {{"text", {{"normal", "#00FF00 ; green"}}}}},
    {"case_folding", "[TEXT]\nNORMAL=AbC", {{"text", {{"normal", "AbC"}}}}},
    {"repeated_header_empties", "[Text]\nNormal=1\n[Text]\nCurrent=2", {{"text", {{"current", "2"}}}}},
    {"last_value_wins", "[Text]\nCurrent=1\ncurrent=2", {{"text", {{"current", "2"}}}}},
    {"bracket_property_inside_section", "[s]\n[a=b]", {{"s", {{"[a", "b]"}}}}},
    {"bracket_header_outside_section", "[a=b]\nk=v", {{"a=b", {{"k", "v"}}}}},
    {"value_stops_at_second_equals", "[s]\nkey=a=b", {{"s", {{"key", "a"}}}}},
    {"leading_equals", "[s]\n=abc\n=a=b", {{"s", {{"=a", "b"}}}}},
    {"blank_header_name", "[ ]\nk=v\n[]\nx=y", {{"", {{"k", "v"}, {"x", "y"}}}}},
    {"trimmed_header", "  [ Text ]  \nk=v", {{"text", {{"k", "v"}}}}},
    {"inner_key_blanks", "[s]\nNormal BG = 1", {{"s", {{"normal bg", "1"}}}}},
    {"empty", "", {}},
    {"blank_lines", "\n\r\n  \n", {}},
    {"bom_line_is_no_header", u(u"\uFEFF[Text]\nNormal=1"), {}},
    {"line_separator_does_not_split", u(u"[s]\nk=a\u2028b"), {{"s", {{"k", u(u"a\u2028b")}}}}},
    {"line_separator_not_trimmed", u(u"[s]\nk=\u2028a\u2028"), {{"s", {{"k", u(u"\u2028a\u2028")}}}}},
    {"nel_trimmed", u(u"[s]\nk=\u0085a\u00A0"), {{"s", {{"k", "a"}}}}},
    {"unicode_lowercase_key", u(u"[\u00C4]\n\u00D6=\u00DC"), {{u(u"\u00E4"), {{u(u"\u00F6"), u(u"\u00DC")}}}}},
};

} // namespace

TEST_P(IniParserTable, Parses)
{
    EXPECT_EQ(IniParser::parse(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IniParserTable, testing::ValuesIn(iniCases),
                         [](const auto& info) { return std::string(info.param.id); });

TEST(SkinText, DecodingKeepsTheBomAndReplacesIllFormedBytes)
{
    // The three leading bytes become U+FEFF instead of being dropped, and the lone 0xFF becomes
    // U+FFFD.
    const QString text = SkinText::decode(QByteArray("\xEF\xBB\xBF" "a\xFF" "b"));
    EXPECT_EQ(text, u(u"\uFEFFa\uFFFDb"));
}

TEST(IniParser, StaysLinearOnLongLines)
{
    // A long line of blanks with a single equals sign at its end, many times over.
    QString text = "[s]\n";
    // 200 lines of about 10,000 characters each. The test checks only that all 200 keys arrive; a
    // parser that rescans each line would make it slow.
    for (int i = 0; i < 200; ++i)
        text += QString(5000, ' ') + "k" + QString::number(i) + "=" + QString(5000, 'v') + "\n";
    EXPECT_EQ(IniParser::parse(text).value("s").size(), 200);
}
