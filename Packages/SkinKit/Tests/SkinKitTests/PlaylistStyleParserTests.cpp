/*
 * Tests the pledit.txt colour parser through a table of texts, each with the style it should yield
 * and the fallback messages it should report. Each expected style starts from the defaults and
 * changes only the fields the text sets. An unusable value leaves the default in place and adds
 * one message that names the lower-cased key and the value as written.
 */
#include "SkinKit/Parsers/PlaylistStyleParser.h"
#include "SkinKitTestSupport/SkinFactory.h"

#include <gtest/gtest.h>

using namespace SkinKit;

namespace {

struct StyleCase {
    const char* id;
    QString text;
    PlaylistStyle expected;
    QStringList fallbacks;
};

// Names each parameterised case by its id in gtest output.
void PrintTo(const StyleCase& c, std::ostream* os)
{
    *os << c.id;
}

// Copies the default style and applies one change, so each expected style states only how it
// differs from the defaults.
PlaylistStyle with(void (*change)(PlaylistStyle&))
{
    PlaylistStyle style = PlaylistStyle::defaults();
    change(style);
    return style;
}

class PlaylistStyleTable : public testing::TestWithParam<StyleCase> {};

// Accepted colours are six hex digits with or without # or quotes and with blanks around them, or
// eight digits whose last pair is dropped; section and key names ignore case. A three-digit short
// form, an empty value or a placeholder is unusable, and %1%2 appears literally in the message.
// Messages follow a fixed key order, normal before selectedbg whatever the file order. A long
// value shows as 32 characters plus an ellipsis, cut shorter rather than split a surrogate pair.
const StyleCase styleCases[] = {
    {"normal_bg_only", "[Text]\nNormalBG=#0000FF",
     with([](PlaylistStyle& s) { s.normalBackground = {0, 0, 255}; }), {}},
    {"short_form_unusable", "[Text]\nNormal=0f0", PlaylistStyle::defaults(),
     {"pledit.txt normal '0f0' unusable; default"}},
    {"empty_value", "[Text]\nNormal=", PlaylistStyle::defaults(),
     {"pledit.txt normal '' unusable; default"}},
    {"quoted", "[Text]\nCurrent=\"#FFFF00\"",
     with([](PlaylistStyle& s) { s.current = {255, 255, 0}; }), {}},
    {"no_hash_and_alpha_pair", "[Text]\nNormal=00ff00\nCurrent=#102030FF",
     with([](PlaylistStyle& s) {
         s.normal = {0, 255, 0};
         s.current = {0x10, 0x20, 0x30};
     }),
     {}},
    {"blank_font_keeps_arial", "[Text]\nFont=   ", PlaylistStyle::defaults(), {}},
    {"font_as_written", "[Text]\nFont=Tahoma Bold",
     with([](PlaylistStyle& s) { s.font = "Tahoma Bold"; }), {}},
    {"upper_case", "[TEXT]\nSELECTEDBG=#1020FF",
     with([](PlaylistStyle& s) { s.selectedBackground = {0x10, 0x20, 0xFF}; }), {}},
    {"no_text_section", "[Window]\nNormal=#FFFFFF", PlaylistStyle::defaults(), {}},
    {"two_bad_in_key_order", "[Text]\nSelectedBG=nope\nNormal=#12", PlaylistStyle::defaults(),
     {"pledit.txt normal '#12' unusable; default", "pledit.txt selectedbg 'nope' unusable; default"}},
    {"blanks_around_colour", "[Text]\nNormal=\t#0A0B0C\t",
     with([](PlaylistStyle& s) { s.normal = {10, 11, 12}; }), {}},
    {"placeholder_in_value", "[Text]\nCurrent=%1%2", PlaylistStyle::defaults(),
     {"pledit.txt current '%1%2' unusable; default"}},
    {"long_value_shown_as_prefix", "[Text]\nNormal=" + QString(40, 'x'), PlaylistStyle::defaults(),
     {"pledit.txt normal '" + QString(32, 'x') + "…' unusable; default"}},
    {"prefix_keeps_surrogate_pairs_whole", "[Text]\nNormal=" + QString(31, 'x') + "😀yz",
     PlaylistStyle::defaults(), {"pledit.txt normal '" + QString(31, 'x') + "…' unusable; default"}},
};

} // namespace

TEST_P(PlaylistStyleTable, Parses)
{
    const auto result = PlaylistStyleParser::parseText(GetParam().text);
    EXPECT_EQ(result.style, GetParam().expected);
    EXPECT_EQ(result.fallbacks, GetParam().fallbacks);
}

// The name generator uses each case's id as its gtest name.
INSTANTIATE_TEST_SUITE_P(Cases, PlaylistStyleTable, testing::ValuesIn(styleCases),
                         [](const auto& info) { return std::string(info.param.id); });

TEST(PlaylistStyleParser, CleanFileFromBytes)
{
    // A complete file from the test factory, parsed from bytes, reports no fallbacks and sets the
    // selected background to pure blue.
    const auto result = PlaylistStyleParser::parse(SkinKitTestSupport::SkinFactory::cleanPlEditText());
    EXPECT_TRUE(result.fallbacks.isEmpty());
    EXPECT_EQ(result.style.selectedBackground, (RGBColor{0, 0, 255}));
}
