// Where an ordinary window first opens beside the player's windows: screens of several sizes and
// places, the player's windows where a first launch and later layouts put them. Every place is
// also checked against a plain search of every position on the area: it covers no more of the
// player's windows than the screen forces.
#include "Shell/WindowPlacement.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>

namespace {

using Tavlen::WindowPlacement;

struct WindowPlacementCase {
    const char* id;
    QRect available;
    QSize size;
    QList<QRect> players;
    QPoint expected;
};

void PrintTo(const WindowPlacementCase& c, std::ostream* out)
{
    *out << c.id;
}

qint64 placementCovered(const QRect& place, const QList<QRect>& players)
{
    qint64 covered = 0;
    for (const QRect& player : players) {
        const QRect both = place & player;
        covered += both.isEmpty() ? 0 : qint64(both.width()) * both.height();
    }
    return covered;
}

// The least any position on the area covers, position by position.
qint64 placementLeastCovered(const QRect& available, QSize size, const QList<QRect>& players)
{
    qint64 least = std::numeric_limits<qint64>::max();
    for (int y = available.top(); y + size.height() - 1 <= available.bottom(); ++y)
        for (int x = available.left(); x + size.width() - 1 <= available.right(); ++x)
            least = std::min(least, placementCovered(QRect(QPoint(x, y), size), players));
    return least;
}

class WindowPlacementTest : public ::testing::TestWithParam<WindowPlacementCase> {};

TEST_P(WindowPlacementTest, ClearOfThePlayerWhereTheScreenHasRoomElseCoveringTheLeast)
{
    const WindowPlacementCase& c = GetParam();
    const QPoint at = WindowPlacement::topLeft(c.size, c.available, c.players);
    EXPECT_EQ(at, c.expected);
    const QRect place(at, c.size);
    EXPECT_TRUE(c.available.contains(place));
    EXPECT_EQ(placementCovered(place, c.players), placementLeastCovered(c.available, c.size, c.players));
}

constexpr int gap = WindowPlacement::gap;
const QRect fullHD(0, 0, 1920, 1080);
const QSize welcome(520, 560);
const QSize library(960, 600);
const QSize settings(600, 400);
// The main window where a first launch puts it: centred on the full HD screen.
const QRect centredMain(822, 482, 275, 116);

INSTANTIATE_TEST_SUITE_P(
    Places, WindowPlacementTest,
    ::testing::Values(
        // Nothing shown, or the player away from the centre: centred.
        WindowPlacementCase{"nothingShown", fullHD, welcome, {}, {700, 260}},
        WindowPlacementCase{"playerInACorner", fullHD, welcome, {QRect(0, 0, 275, 116)}, {700, 260}},
        // A first launch: beside the centred main window, right having one pixel more room.
        WindowPlacementCase{"welcomeBesideMain", fullHD, welcome, {centredMain}, {1097 + gap, 260}},
        // Nearer than the gap counts as over it.
        WindowPlacementCase{"withinTheGap", fullHD, welcome, {QRect(1230, 300, 275, 116)}, {1230 - gap - 520, 260}},
        // Both sides fit: the side with more room.
        WindowPlacementCase{"moreRoomLeft",
                            fullHD,
                            settings,
                            {QRect(1000, 366, 275, 116), QRect(1000, 482, 275, 116), QRect(1000, 598, 275, 116)},
                            {1000 - gap - 600, 340}},
        // A group as wide as the screen: below, or above where there is more room.
        WindowPlacementCase{"wideAtTheTop", fullHD, welcome, {QRect(100, 60, 1700, 232)}, {700, 292 + gap}},
        WindowPlacementCase{"wideAtTheBottom", fullHD, welcome, {QRect(100, 700, 1700, 348)}, {700, 700 - gap - 560}},
        // An area that does not start at the origin: a second screen with a panel at its top.
        WindowPlacementCase{
            "besideOnASecondScreen", QRect(1920, 30, 1280, 994), QSize(320, 300), {QRect(2422, 469, 275, 116)},
            {2697 + gap, 377}},
        // No room beside: the library covers the least of the centred main window, at the right
        // edge (one pixel less than at the left), as near the centre as that allows.
        WindowPlacementCase{"libraryOverTheCentredMain", fullHD, library, {centredMain}, {960, 240}},
        WindowPlacementCase{"smallScreenDockedGroup",
                            QRect(0, 0, 1024, 768),
                            settings,
                            {QRect(374, 210, 275, 116), QRect(374, 326, 275, 116), QRect(374, 442, 275, 116)},
                            {424, 0}},
        // Covered whatever the place: centred.
        WindowPlacementCase{"everywhere", fullHD, welcome, {fullHD}, {700, 260}}),
    [](const auto& info) { return std::string(info.param.id); });

} // namespace
