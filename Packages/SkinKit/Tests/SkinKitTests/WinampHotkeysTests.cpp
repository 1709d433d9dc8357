/*
 * Checks WinampHotkeys against a table of key presses and against worked seek and volume numbers.
 * Each KeyCase row feeds its key, text, modifiers and repeat flag to hotkey() and names the
 * expected command or none. The rows require a letter to act only on its exact one-character text,
 * with no Ctrl, Meta, Alt or Shift and not on auto-repeat, while arrows also accept repeat, keypad
 * and group-switch modifiers. seekTarget and nudgedVolume are checked at their clamps, at ordinary
 * steps and on non-finite or non-positive input.
 */
#include "SkinKit/Menus/WinampHotkeys.h"

#include <gtest/gtest.h>
#include <limits>

using SkinKit::WinampHotkey;
using SkinKit::WinampHotkeys;

namespace {

// One row of the table; id becomes the test name through the generator below, so each must be
// unique and use only letters, digits or underscores.
struct KeyCase {
    const char* id;
    Qt::Key key;
    const char16_t* text;
    Qt::KeyboardModifiers modifiers;
    bool isRepeat;
    std::optional<WinampHotkey> expected;
};

// gtest calls this to print a parameter in failure messages, so a failing row shows its id rather
// than the struct's raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.id;
}

class HotkeyCases : public testing::TestWithParam<KeyCase> {};

TEST_P(HotkeyCases, MapsTheKeyPress)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(WinampHotkeys::hotkey(c.key, QString::fromUtf16(c.text), c.modifiers, c.isRepeat),
              c.expected);
}

constexpr Qt::KeyboardModifiers none = Qt::NoModifier;

// Uppercase "X" with no modifier still plays while "X" with Shift does not, so the modifiers
// decide and not the text's case; "ч" under Key_X and "zz" are refused, so the text, not the key
// code, picks the letter.
INSTANTIATE_TEST_SUITE_P(
    WinampHotkeys, HotkeyCases,
    testing::Values(
        KeyCase{"z", Qt::Key_Z, u"z", none, false, WinampHotkey::previous},
        KeyCase{"x", Qt::Key_X, u"x", none, false, WinampHotkey::play},
        KeyCase{"c", Qt::Key_C, u"c", none, false, WinampHotkey::pause},
        KeyCase{"v", Qt::Key_V, u"v", none, false, WinampHotkey::stop},
        KeyCase{"b", Qt::Key_B, u"b", none, false, WinampHotkey::next},
        KeyCase{"s", Qt::Key_S, u"s", none, false, WinampHotkey::toggleShuffle},
        KeyCase{"r", Qt::Key_R, u"r", none, false, WinampHotkey::toggleRepeat},
        KeyCase{"l", Qt::Key_L, u"l", none, false, WinampHotkey::openFile},
        KeyCase{"capsLockX", Qt::Key_X, u"X", none, false, WinampHotkey::play},
        KeyCase{"xWithCtrl", Qt::Key_X, u"x", Qt::ControlModifier, false, std::nullopt},
        KeyCase{"xWithMeta", Qt::Key_X, u"x", Qt::MetaModifier, false, std::nullopt},
        KeyCase{"xWithAlt", Qt::Key_X, u"x", Qt::AltModifier, false, std::nullopt},
        KeyCase{"xWithShift", Qt::Key_X, u"X", Qt::ShiftModifier, false, std::nullopt},
        KeyCase{"repeatedX", Qt::Key_X, u"x", none, true, std::nullopt},
        KeyCase{"left", Qt::Key_Left, u"", none, false, WinampHotkey::seekBack},
        KeyCase{"right", Qt::Key_Right, u"", none, false, WinampHotkey::seekForward},
        KeyCase{"up", Qt::Key_Up, u"", none, false, WinampHotkey::volumeUp},
        KeyCase{"down", Qt::Key_Down, u"", none, false, WinampHotkey::volumeDown},
        KeyCase{"repeatedRight", Qt::Key_Right, u"", none, true, WinampHotkey::seekForward},
        KeyCase{"rightOnKeypad", Qt::Key_Right, u"", Qt::KeypadModifier, false,
                WinampHotkey::seekForward},
        KeyCase{"leftWithGroupSwitch", Qt::Key_Left, u"", Qt::GroupSwitchModifier, false,
                WinampHotkey::seekBack},
        KeyCase{"rightWithCtrl", Qt::Key_Right, u"", Qt::ControlModifier, false, std::nullopt},
        KeyCase{"rightWithMeta", Qt::Key_Right, u"", Qt::MetaModifier, false, std::nullopt},
        KeyCase{"rightWithAlt", Qt::Key_Right, u"", Qt::AltModifier, false, std::nullopt},
        KeyCase{"upWithShift", Qt::Key_Up, u"", Qt::ShiftModifier | Qt::KeypadModifier, false,
                std::nullopt},
        KeyCase{"q", Qt::Key_Q, u"q", none, false, std::nullopt},
        KeyCase{"digit", Qt::Key_1, u"1", none, false, std::nullopt},
        KeyCase{"emptyText", Qt::Key_unknown, u"", none, false, std::nullopt},
        KeyCase{"twoLetters", Qt::Key_Z, u"zz", none, false, std::nullopt},
        KeyCase{"cyrillic", Qt::Key_X, u"ч", none, false, std::nullopt}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.id); });

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Steps are 5 seconds: 100 goes to 105 or 95, while 3 − 5 clamps to 0 and 198 + 5 clamps to the
// 200-second length.
TEST(WinampHotkeys, SeekTargetStaysWithinTheTrack)
{
    EXPECT_EQ(WinampHotkeys::seekTarget(3, 200, false), 0.0);
    EXPECT_EQ(WinampHotkeys::seekTarget(198, 200, true), 200.0);
    EXPECT_EQ(WinampHotkeys::seekTarget(100, 200, true), 105.0);
    EXPECT_EQ(WinampHotkeys::seekTarget(100, 200, false), 95.0);
}

// There is no target without a positive, finite length and a finite position: zero, negative or
// NaN lengths and NaN or infinite positions all give nullopt.
TEST(WinampHotkeys, SeekTargetNeedsASeekableTrack)
{
    EXPECT_EQ(WinampHotkeys::seekTarget(3, 0, true), std::nullopt);
    EXPECT_EQ(WinampHotkeys::seekTarget(3, -5, true), std::nullopt);
    EXPECT_EQ(WinampHotkeys::seekTarget(3, nan, true), std::nullopt);
    EXPECT_EQ(WinampHotkeys::seekTarget(nan, 200, true), std::nullopt);
    EXPECT_EQ(WinampHotkeys::seekTarget(inf, 200, false), std::nullopt);
}

// Steps are 0.01 within 0 to 1: 0.5 becomes 0.51 or 0.49, 0.995 clamps to 1 and 0.005 to 0, and
// NaN falls to 0.
TEST(WinampHotkeys, NudgedVolumeStaysWithinRange)
{
    EXPECT_EQ(WinampHotkeys::nudgedVolume(0.995f, true), 1.0f);
    EXPECT_EQ(WinampHotkeys::nudgedVolume(0.005f, false), 0.0f);
    EXPECT_FLOAT_EQ(WinampHotkeys::nudgedVolume(0.5f, true), 0.51f);
    EXPECT_FLOAT_EQ(WinampHotkeys::nudgedVolume(0.5f, false), 0.49f);
    EXPECT_EQ(WinampHotkeys::nudgedVolume(std::numeric_limits<float>::quiet_NaN(), true), 0.0f);
}

} // namespace
