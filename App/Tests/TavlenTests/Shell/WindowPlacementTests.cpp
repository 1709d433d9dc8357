// Where the welcome window opens beside the player's windows: a 520 × 560 window on a 1920 × 1050
// area, with the player's windows at the places a first launch and later layouts give them.
#include "Shell/Welcome/WelcomePlacement.h"

#include <gtest/gtest.h>

namespace {

using Tavlen::WelcomePlacement;

struct WelcomePlacementCase {
    const char* id;
    QRect occupied;
    QPoint expected;
};

class WelcomePlacementTest : public ::testing::TestWithParam<WelcomePlacementCase> {};

TEST_P(WelcomePlacementTest, ClearOfThePlayerWindowsWhereTheAreaAllows)
{
    const QSize size(520, 560);
    const QRect available(0, 30, 1920, 1050);
    const WelcomePlacementCase& c = GetParam();
    const QPoint at = WelcomePlacement::topLeft(size, available, c.occupied);
    EXPECT_EQ(at, c.expected);
}

constexpr int gap = WelcomePlacement::gap;

INSTANTIATE_TEST_SUITE_P(
    Places, WelcomePlacementTest,
    ::testing::Values(
        // Nothing shown, or the player far from the centre: centred.
        WelcomePlacementCase{"nothingShown", QRect(), {700, 275}},
        WelcomePlacementCase{"playerInACorner", QRect(0, 30, 275, 116), {700, 275}},
        // A first launch: the main window centred under the welcome window's place.
        WelcomePlacementCase{"mainCentred", QRect(822, 497, 275, 116), {1097 + gap, 275}},
        // No room to the right: to the left.
        WelcomePlacementCase{"noRoomRight", QRect(600, 100, 1100, 348), {600 - gap - 520, 275}},
        // No room on either side: below, then above.
        WelcomePlacementCase{"wideAtTheTop", QRect(100, 60, 1700, 232), {700, 292 + gap}},
        WelcomePlacementCase{"wideAtTheBottom", QRect(100, 700, 1700, 348), {700, 700 - gap - 560}},
        // Nowhere clear: centred.
        WelcomePlacementCase{"everywhere", QRect(0, 30, 1920, 1050), {700, 275}}),
    [](const auto& info) { return std::string(info.param.id); });

} // namespace
