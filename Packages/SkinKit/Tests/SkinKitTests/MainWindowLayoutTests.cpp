/*
 * Checks the fixed pixel rectangles and sprite names that MainWindowLayout gives to title,
 * clutter-bar and transport buttons, and the shaded-mode transport frames and drag exclusions in
 * MainShadeLayout. Several tests walk allCases in declared order and carry each rectangle's far
 * edge forward as the next expected start. Reordering an enum or moving one rectangle therefore
 * fails the whole chain, not just one check.
 */
#include "QtPrinting.h"

#include "SkinKit/Layout/MainShadeLayout.h"
#include "SkinKit/Layout/MainSliders.h"
#include "SkinKit/Layout/MainWindowLayout.h"

#include <gtest/gtest.h>

using namespace SkinKit;
using Support::allCases;
using TitleButton = MainWindowLayout::TitleButton;
using ClutterButton = MainWindowLayout::ClutterButton;
using Transport = MainWindowLayout::Transport;

TEST(MainWindowLayout, ButtonRectanglesAndSpriteNames)
{
    EXPECT_EQ(MainWindowLayout::rect(TitleButton::close), QRectF(264, 3, 9, 9));
    // QRectF::right() is x + width, so 264 + 9 = 273 here, not the 272 a QRect would give.
    EXPECT_EQ(MainWindowLayout::rect(TitleButton::close).right(), 273);
    EXPECT_EQ(MainWindowLayout::rect(TitleButton::options), QRectF(6, 3, 9, 9));
    EXPECT_EQ(MainWindowLayout::rect(Transport::eject), QRectF(136, 89, 22, 16));
    // Next ends at 130 while eject starts at 136, so the row leaves a six-pixel gap before eject.
    EXPECT_EQ(MainWindowLayout::rect(Transport::next).right(), 130);
    EXPECT_EQ(MainWindowLayout::spriteName(ClutterButton::fileInfo),
              "MAIN_CLUTTER_BAR_BUTTON_I_SELECTED");
    EXPECT_EQ(MainWindowLayout::spriteName(Transport::eject, false), "MAIN_EJECT_BUTTON");
    EXPECT_EQ(MainWindowLayout::spriteName(Transport::play, true), "MAIN_PLAY_BUTTON_ACTIVE");
    EXPECT_EQ(MainWindowLayout::spriteName(Transport::next, true), "MAIN_NEXT_BUTTON_ACTIVE");
}

TEST(MainWindowLayout, TitleButtonsIterateInWindowOrder)
{
    const std::array expected{TitleButton::options, TitleButton::minimize, TitleButton::shade,
                              TitleButton::close};
    // allCases must list title buttons left to right on the window: options at x 6 first, close at
    // x 264 last.
    EXPECT_EQ(allCases<TitleButton>, expected);
}

TEST(MainWindowLayout, ClutterButtonsTileTheBarFrom25To62)
{
    qreal y = 25;
    for (ClutterButton button : allCases<ClutterButton>) {
        const QRectF rect = MainWindowLayout::rect(button);
        EXPECT_EQ(rect.x(), 10);
        EXPECT_EQ(rect.width(), 8);
        EXPECT_EQ(rect.y(), y) << int(button);
        // QRectF::bottom() is y + height, so each clutter button must start exactly where the one
        // above ended, with heights summing to 62 - 25 = 37.
        y = rect.bottom();
    }
    EXPECT_EQ(y, 62);
}

TEST(MainWindowLayout, TransportButtonsTouchUpToNext)
{
    for (Transport button : {Transport::previous, Transport::play, Transport::pause,
                             Transport::stop}) {
        const QRectF rect = MainWindowLayout::rect(button);
        // Transport(int(button) + 1) assumes the enum values are consecutive and in left-to-right
        // order, so that each button's successor is the one touching its right edge.
        const QRectF following = MainWindowLayout::rect(Transport(int(button) + 1));
        EXPECT_EQ(rect.right(), following.left()) << int(button);
        EXPECT_EQ(rect.y(), 88);
    }
}

TEST(MainShadeLayout, TransportFramesAndDragExclusions)
{
    EXPECT_EQ(MainShadeLayout::frame(Transport::previous), QRectF(169, 2, 7, 10));
    EXPECT_EQ(MainShadeLayout::frame(Transport::eject), QRectF(215, 2, 10, 10));
    // Origin plus the last mini-time cell's x offset must land at x 152.
    EXPECT_EQ(MainShadeLayout::miniTimeOrigin.x() + MainShadeLayout::miniTimeCellX.back(), 152);

    // The first four entries equal the TitleButton rectangles checked above, and the last
    // transport frames run 169 to 225. The list is compared in order, so the exclusions must come
    // out in exactly this sequence.
    const QList<QRectF> expected = {
        {6, 3, 9, 9},    {244, 3, 9, 9},  {254, 3, 9, 9},  {264, 3, 9, 9},  {127, 4, 30, 6},
        {79, 5, 76, 5},  {169, 2, 7, 10}, {176, 2, 10, 10}, {186, 2, 9, 10}, {195, 2, 9, 10},
        {204, 2, 10, 10}, {215, 2, 10, 10}, {226, 4, 17, 7},
    };
    EXPECT_EQ(MainShadeLayout::dragExclusions(), expected);
}

TEST(MainShadeLayout, TransportFramesRunFrom169To225)
{
    qreal x = 169;
    for (Transport button : allCases<Transport>) {
        if (button == Transport::eject)
            x += 1; // eject stands one pixel apart
        const QRectF frame = MainShadeLayout::frame(button);
        EXPECT_EQ(frame.x(), x) << int(button);
        // Previous is 169 + 7 = 176 wide at its right edge, which becomes the expected start of
        // play.
        x = frame.right();
    }
    EXPECT_EQ(x, 225);
    // The shaded transport row must end before the shaded position slider begins.
    EXPECT_LT(x, MainSliders::shadePosition.origin.x());
}
