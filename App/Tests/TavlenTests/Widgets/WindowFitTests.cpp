// The size an ordinary window first opens at, and its place, on screens from 800 × 480 points to
// 1920 × 1080 pixels at 200 %, at whole and fractional scales, bare or under window managers with
// frames smaller and larger than the one assumed before a window maps. The check is made where
// users see it: in native pixels, rounded as Qt rounds a window's position and size, with the
// real frame around the window.
#include "Shell/WindowPlacement.h"
#include "Widgets/WindowFit.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>

namespace {

using Tavlen::WindowFit;
using Tavlen::WindowPlacement;

struct WindowFitScreen {
    const char* id;
    QSize native;
    qreal scale;
};

void PrintTo(const WindowFitScreen& screen, std::ostream* out)
{
    *out << screen.id;
}

struct WindowFitFrame {
    const char* id;
    QMargins native;
};

struct WindowFitWindow {
    const char* id;
    QSize wanted;
};

const WindowFitFrame windowFitFrames[] = {
    {"bare display", {}},
    {"openbox", {1, 20, 1, 5}},
    {"a frame larger than the one assumed", {12, 61, 12, 13}},
};

const WindowFitWindow windowFitWindows[] = {
    {"library", {960, 600}}, {"skins", {920, 640}},    {"welcome", {520, 560}},
    {"settings", {502, 497}}, {"file info", {320, 260}}, {"about", {420, 180}},
};

// Qt's rounding: a logical length times the scale, to the nearest native pixel.
int windowFitNative(int logical, qreal scale)
{
    return int(std::lround(logical * scale));
}

// A frame as Qt reports it in logical pixels.
QMargins windowFitLogical(const QMargins& native, qreal scale)
{
    const auto logical = [scale](int pixels) { return int(std::lround(pixels / scale)); };
    return {logical(native.left()), logical(native.top()), logical(native.right()), logical(native.bottom())};
}

class WindowFitTest : public ::testing::TestWithParam<WindowFitScreen> {};

TEST_P(WindowFitTest, EveryWindowOpensInsideItsScreenFrameIncludedAndKeepsItsSizeWhereItFits)
{
    const WindowFitScreen& screen = GetParam();
    // The screen's available area in points, as Qt divides and rounds it.
    const QRect available(0, 0, int(std::lround(screen.native.width() / screen.scale)),
                          int(std::lround(screen.native.height() / screen.scale)));
    const QRect area = WindowFit::area(available, screen.scale);
    const QMargins assumed = windowFitLogical(WindowFit::assumedNativeFrame, screen.scale);
    QRect main(QPoint(0, 0), QSize(275, 116));
    main.moveCenter(available.center());
    for (const WindowFitFrame& frame : windowFitFrames) {
        for (const WindowFitWindow& window : windowFitWindows) {
            SCOPED_TRACE(std::string(frame.id) + ", " + window.id);
            // Placed before it maps, with the assumed frame; fitted again and kept on the area
            // once it has its real frame.
            const QSize first = WindowFit::size(window.wanted, assumed, area);
            const QPoint placed = WindowPlacement::topLeft(first, area, {main});
            const QMargins real = windowFitLogical(frame.native, screen.scale);
            const QSize size = WindowFit::size(window.wanted, real, area);
            const QPoint at = WindowFit::inside(QRect(placed, size.grownBy(real)), area);

            const QRect onScreen(windowFitNative(at.x(), screen.scale), windowFitNative(at.y(), screen.scale),
                                 windowFitNative(size.width(), screen.scale) + frame.native.left()
                                     + frame.native.right(),
                                 windowFitNative(size.height(), screen.scale) + frame.native.top()
                                     + frame.native.bottom());
            EXPECT_TRUE(QRect(QPoint(0, 0), screen.native).contains(onScreen))
                << "the window stands at " << onScreen.x() << ", " << onScreen.y() << " and ends at "
                << onScreen.right() << ", " << onScreen.bottom();
            if (available.contains(QRect(QPoint(0, 0), window.wanted.grownBy(real)).translated(2, 2))) {
                EXPECT_EQ(size, window.wanted) << "the default size fits but was cut";
            }
            EXPECT_GE(size.height(), std::min(window.wanted.height(), area.height() - real.top() - real.bottom()));
            EXPECT_GE(size.width(), std::min(window.wanted.width(), area.width() - real.left() - real.right()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, WindowFitTest,
    ::testing::Values(WindowFitScreen{"1920x1080 at 100%", {1920, 1080}, 1.0},
                      WindowFitScreen{"1920x1080 at 200%", {1920, 1080}, 2.0},
                      WindowFitScreen{"1920x1080 at 150%", {1920, 1080}, 1.5},
                      WindowFitScreen{"1920x1080 at 175%", {1920, 1080}, 1.75},
                      WindowFitScreen{"1366x768 at 125%", {1366, 768}, 1.25},
                      WindowFitScreen{"1366x768 at 100%", {1366, 768}, 1.0},
                      WindowFitScreen{"1280x800 at 150%", {1280, 800}, 1.5},
                      WindowFitScreen{"1024x768 at 100%", {1024, 768}, 1.0},
                      WindowFitScreen{"800x480 points at 100%", {800, 480}, 1.0},
                      WindowFitScreen{"800x480 points at 200%", {1600, 960}, 2.0},
                      WindowFitScreen{"800x480 points at 125%", {1000, 600}, 1.25}),
    [](const ::testing::TestParamInfo<WindowFitScreen>& info) {
        std::string name = info.param.id;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// A window that grows on screen (Settings, as a server or an error line is added) moves up as far
// as it must to end on the area, and no further than the area's top.
TEST(WindowFitInside, AFrameEndingPastTheAreaMovesUpAndLeftOntoIt)
{
    const QRect area(0, 29, 1366, 739);
    const struct {
        const char* id;
        QRect frame;
        QPoint expected;
    } cases[] = {
        {"inside stays", {100, 300, 500, 400}, {100, 300}},
        {"past the bottom moves up", {100, 300, 500, 600}, {100, 168}},
        {"past the right moves left", {1000, 40, 500, 300}, {866, 40}},
        {"taller than the area keeps the top", {100, 300, 500, 900}, {100, 29}},
        {"above the area comes down", {100, 0, 500, 300}, {100, 29}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowFit::inside(c.frame, area), c.expected) << c.id;
    }
}

} // namespace
