#include "Window/SkinCursorController.h"

#include "Support/ManualClock.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using SkinKit::CursorRegions;
using SkinKit::SkinCursor;
using Tavlen::SkinCursorController;

// A cursor of `frames` 4 × 4 frames, frame i filled with grey level 10·(i + 1), and the steps.
SkinCursor cursorTestCursor(int frames, QList<SkinCursor::Step> steps)
{
    SkinCursor cursor;
    for (int i = 0; i < frames; ++i) {
        QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(qRgb(10 * (i + 1), 10 * (i + 1), 10 * (i + 1)));
        cursor.frames.append({image, QPoint(1, 1)});
    }
    cursor.steps = std::move(steps);
    return cursor;
}

// The grey level of a recorded cursor's frame, or -1 for a shape cursor.
int cursorTestLevel(const QCursor& cursor)
{
    if (cursor.shape() != Qt::BitmapCursor)
        return -1;
    return qRed(cursor.pixmap().toImage().pixel(0, 0));
}

class SkinCursorControllerTest : public ::testing::Test {
protected:
    SkinCursorControllerTest()
        : controller(clock, [this](const QCursor& cursor) { shown.append(cursor); })
    {
        host.resize(275, 116);
        host.show();
        controller.setHostWindow(&host);
    }

    QList<int> levels() const
    {
        QList<int> result;
        for (const QCursor& cursor : shown)
            result.append(cursorTestLevel(cursor));
        return result;
    }

    Support::ManualClock clock;
    QWidget host;
    QList<QCursor> shown;
    SkinCursorController controller;
    const CursorRegions::Window mainNormal = CursorRegions::Main{CursorRegions::MainMode::normal};
};

TEST_F(SkinCursorControllerTest, SetsTheCursorOnlyWhenTheRegionChanges)
{
    SkinKit::SkinCursors cursors;
    // TITLEBAR is the second candidate of the close button and of the bare title bar.
    cursors.byName["TITLEBAR"] = cursorTestCursor(1, {{0, 0}});
    cursors.byName["NORMAL"] = cursorTestCursor(2, {{1, 0}});
    controller.apply(cursors, mainNormal, 1);

    controller.pointerMoved({100, 5});
    controller.pointerMoved({120, 6});
    EXPECT_EQ(levels(), QList<int>{10});
    // The close button's first candidate is CLOSE: another region, the same skin cursor.
    controller.pointerMoved({268, 7});
    EXPECT_EQ(levels(), (QList<int>{10, 10}));
    controller.pointerMoved({100, 60});
    EXPECT_EQ(levels(), (QList<int>{10, 10, 20}));
    // Outside the window: no candidates, the arrow.
    controller.pointerMoved({400, 60});
    EXPECT_EQ(levels(), (QList<int>{10, 10, 20, -1}));
    EXPECT_EQ(shown.last().shape(), Qt::ArrowCursor);
}

TEST_F(SkinCursorControllerTest, ASkinChangeUnderARestingPointerShowsAtOnce)
{
    controller.apply({}, mainNormal, 1);
    controller.pointerMoved({268, 7});
    EXPECT_EQ(levels(), QList<int>{-1});

    SkinKit::SkinCursors cursors;
    cursors.byName["CLOSE"] = cursorTestCursor(3, {{2, 0}});
    controller.apply(cursors, mainNormal, 1);
    EXPECT_EQ(levels(), (QList<int>{-1, 30}));
}

TEST_F(SkinCursorControllerTest, BadCursorsFallBack)
{
    SkinKit::SkinCursors cursors;
    cursors.byName["CLOSE"] = cursorTestCursor(0, {{0, 0}});
    // A step past the last frame shows the last frame.
    cursors.byName["NORMAL"] = cursorTestCursor(2, {{7, 0}});
    controller.apply(cursors, mainNormal, 1);
    controller.pointerMoved({268, 7});
    controller.pointerMoved({100, 60});
    EXPECT_EQ(levels(), (QList<int>{-1, 20}));

    for (const double scale : {0.0, -3.0, std::nan("")}) {
        controller.apply(cursors, mainNormal, scale);
        EXPECT_EQ(controller.scale(), SkinCursorController::minimumScale);
    }
}

TEST_F(SkinCursorControllerTest, ZeroStepsAdvanceEverySixtiethAndWrap)
{
    SkinKit::SkinCursors cursors;
    cursors.byName["NORMAL"] = cursorTestCursor(3, {{0, 0}, {1, 0}, {2, 0}});
    controller.apply(cursors, mainNormal, 1);
    controller.pointerMoved({100, 60});
    EXPECT_EQ(levels(), QList<int>{10});

    const auto sixtieth = std::chrono::nanoseconds(16'666'667);
    clock.advance(sixtieth - 1000ns);
    EXPECT_EQ(levels(), QList<int>{10});
    clock.advance(1000ns);
    EXPECT_EQ(levels(), (QList<int>{10, 20}));
    clock.advance(sixtieth);
    clock.advance(sixtieth);
    EXPECT_EQ(levels(), (QList<int>{10, 20, 30, 10}));

    // Moving inside the same region leaves the animation alone.
    controller.pointerMoved({101, 61});
    EXPECT_EQ(levels(), (QList<int>{10, 20, 30, 10}));
    EXPECT_EQ(clock.pendingSleepCount(), 1);
}

TEST_F(SkinCursorControllerTest, MinimizingStopsTheAnimationAndForgetsThePointer)
{
    SkinKit::SkinCursors cursors;
    cursors.byName["NORMAL"] = cursorTestCursor(2, {{0, 0.1}, {1, 0.1}});
    controller.apply(cursors, mainNormal, 1);
    controller.pointerMoved({100, 60});
    ASSERT_TRUE(controller.isAnimating());

    host.showMinimized();
    clock.advance(100ms);
    EXPECT_FALSE(controller.isAnimating());
    EXPECT_EQ(clock.pendingSleepCount(), 0);
    EXPECT_EQ(levels(), QList<int>{10});

    // The pointer was forgotten: a refresh does nothing, the next move starts afresh.
    host.showNormal();
    controller.refreshCursor();
    EXPECT_EQ(levels(), QList<int>{10});
    controller.pointerMoved({100, 60});
    EXPECT_EQ(levels(), (QList<int>{10, 10}));
}

} // namespace
