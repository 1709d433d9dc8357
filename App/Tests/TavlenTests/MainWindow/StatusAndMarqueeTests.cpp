// The status layer (its pictures against the renderer's, the minus sign's place, the time's hit
// area, the paused blink) and the scrolling title (stepping, scrubbing, resuming, drawing only the
// visible cells).
#include "MainWindowRig.h"

#include "MainWindow/MainWindowStatusLayer.h"
#include "MainWindow/MarqueeView.h"

#include "SkinKit/Layout/MainWindowLayout.h"
#include "SkinKit/Text/MarqueeLayout.h"

#include <QTest>
#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;
using namespace MainWindowTesting;
using SkinKit::MainWindowStatus;
using SkinKit::TimeMode;
using SkinKit::Transport;
using Layout = SkinKit::MainWindowLayout;

namespace {

// Bitrate 128 and sample rate 44100 are fixed here, so rows differ only in transport, time mode,
// elapsed, duration and channel count; channels defaults to 2 and may be passed as nullopt.
MainWindowStatus statusLayerStatus(Transport transport, TimeMode mode, double elapsed,
                                   double duration, std::optional<qint64> channels = 2)
{
    return MainWindowStatus(transport, mode, elapsed, duration, 128, 44100, channels);
}

// A marquee alone in a window of the main window's size.
struct MarqueeHost {
    // The marquee is built on this clock, so tests move time with advance instead of waiting, and
    // stepping and the resume delay follow only those calls.
    Support::ManualClock clock;
    FactorySkin skin;
    QWidget window;
    Tavlen::MarqueeView* marquee;

    explicit MarqueeHost(const QString& text, int scale = 1, SkinFactory factory = colouredFactory())
        : skin(std::move(factory))
    {
        // The window matches the main window's 275 by 116 skin pixels at the given scale.
        window.resize(275 * scale, 116 * scale);
        // The window parents the marquee, so the raw pointer stays valid for as long as the host
        // lives.
        marquee = new Tavlen::MarqueeView(skin.skin, text, clock, scale, &window);
        window.show();
    }

    // Coordinates are skin pixels, multiplied by scale and truncated by int() into window pixels
    // on row 30 * scale; for example, 157.5 at scale 2 becomes 315. Each drag is one press, one
    // move and one release.
    void drag(double fromX, double toX, int scale)
    {
        const int y = 30 * scale;
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(int(fromX * scale), y));
        QTest::mouseMove(window.windowHandle(), QPoint(int(toX * scale), y));
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, QPoint(int(toX * scale), y));
    }
};

// Repeats the lowercase alphabet, so the character count equals length and titles of different
// lengths share the same opening letters.
QString marqueeTitle(int length)
{
    QString title;
    for (int i = 0; i < length; ++i)
        title.append(QChar(u'a' + i % 26));
    return title;
}

} // namespace

// For every row at scales 1 and 2, the live view is drawn over the rendered base and compared with
// the renderer's image of the same state at zero tolerance, so a single differing pixel fails the
// row.
TEST(MainWindowStatusLayer, drawsEveryStatusAsTheRendererDoes)
{
    const struct {
        const char* id;
        MainWindowStatus status;
    } rows[] = {
        {"stopped", stoppedStatus()},
        {"loading", statusLayerStatus(Transport::loading, TimeMode::elapsed, 3, 200)},
        {"remaining 10.5 of 200", statusLayerStatus(Transport::playing, TimeMode::remaining, 10.5, 200)},
        {"beyond the duration", statusLayerStatus(Transport::playing, TimeMode::remaining, 300, 200)},
        {"elapsed 6000", statusLayerStatus(Transport::playing, TimeMode::elapsed, 6000, 7000)},
        {"not finite", statusLayerStatus(Transport::playing, TimeMode::remaining, qQNaN(), qInf())},
        {"six channels", statusLayerStatus(Transport::playing, TimeMode::elapsed, 1, 2, 6)},
        {"mono", statusLayerStatus(Transport::playing, TimeMode::elapsed, 1, 2, 1)},
        {"huge bitrate", MainWindowStatus(Transport::playing, TimeMode::elapsed, 1, 2,
                                          std::numeric_limits<qint64>::max(), 1e12, 2)},
    };
    for (const int scale : {1, 2}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << row.id << " at scale " << scale);
            MainWindowRig rig(scale);
            rig.useRenderedBase();
            // Volume is zeroed here and in the reference state, and the reference marquee text is
            // empty, so the comparison turns on the status layer.
            rig.view->setVolume(0);
            rig.view->setStatus(row.status);
            activate(*rig.view);
            SkinKit::MainWindowState state(row.status);
            state.volume = 0;
            state.marqueeText = QString();
            // Position comes from the view's own positionFraction with no override, so both images
            // place the seek bar from the same status.
            state.position = Tavlen::MainWindowView::positionFraction(row.status, std::nullopt);
            const SkinKit::ImageDiff::Result diff = SkinKit::ImageDiff::compare(
                renderedWidget(*rig.view), renderedReference(rig.skin.skin, state, scale), 0, {});
            EXPECT_EQ(diff.differingOutsideIgnored, 0);
        }
    }
}

// With the NUMS_EX sheet the minus sign is expected at (38, 26), and without it at (38, 32). In
// both cases a click at x 38 does nothing, while x 40 records one timeMode call, so the toggling
// area starts to the right of the minus sign.
TEST(MainWindowStatusLayer, minusSignSitsByTheDigitSheetAndOnlyTheTimeAreaToggles)
{
    for (const bool numsEx : {true, false}) {
        SkinFactory factory = colouredFactory();
        if (!numsEx)
            factory.sheet("NUMS_EX", SkinFactory::Format::absent);
        MainWindowRig rig(1, std::nullopt, factory);
        rig.view->setStatus(statusLayerStatus(Transport::playing, TimeMode::remaining, 10, 200));
        activate(*rig.view);
        const QPoint minus = numsEx ? QPoint(38, 26) : QPoint(38, 32);
        EXPECT_EQ(renderedWidget(*rig.view).pixel(minus), rig.skin.sprite("MINUS_SIGN")) << numsEx;

        // x 38 lies on the minus sign but outside the hit area, so rig.calls must stay empty.
        QTest::mouseClick(rig.window(), Qt::LeftButton, {}, QPoint(38, 30));
        EXPECT_TRUE(rig.calls.isEmpty());
        QTest::mouseClick(rig.window(), Qt::LeftButton, {}, QPoint(40, 30));
        EXPECT_EQ(rig.calls, QStringList{"timeMode"});
    }
}

// While paused, the digit is shown for the first 999 ms and hidden at 1000 ms, then alternates
// every whole second. Going back to playing shows it and stops the blink, and a fresh pause
// restarts the phase from shown.
TEST(MainWindowStatusLayer, pausedTimeBlinksEverySecondAndEachPauseStartsShown)
{
    MainWindowRig rig(1);
    const MainWindowStatus paused = statusLayerStatus(Transport::paused, TimeMode::elapsed, 65, 200);
    rig.view->setStatus(paused);
    activate(*rig.view);
    // 65 seconds of elapsed time reads 01:05, so the second digit slot holds a 1.
    const QPoint digit(Layout::digitXs[1], Layout::digitY); // minutes ones: 1
    const QRgb shown = rig.skin.sprite(SkinKit::Skin::digitSpriteName(1));
    // A hidden digit leaves the background pixel at that point.
    const QRgb hidden = rig.skin.sprite("MAIN_WINDOW_BACKGROUND", digit);
    const QRgb pausedLamp = rig.skin.sprite("MAIN_PAUSED_INDICATOR");
    const auto pixel = [&](QPoint at) { return renderedWidget(*rig.view).pixel(at); };

    rig.clock.advance(999ms);
    EXPECT_EQ(pixel(digit), shown);
    rig.clock.advance(1ms);
    EXPECT_EQ(pixel(digit), hidden);
    // The paused lamp stays lit while the digit is blinked off.
    EXPECT_EQ(pixel(QPoint(26, 28)), pausedLamp);
    rig.clock.advance(1s);
    EXPECT_EQ(pixel(digit), shown);
    rig.clock.advance(1s);
    EXPECT_EQ(pixel(digit), hidden);

    rig.view->setStatus(statusLayerStatus(Transport::playing, TimeMode::elapsed, 65, 200));
    EXPECT_EQ(pixel(digit), shown);
    rig.clock.advance(1s);
    EXPECT_EQ(pixel(digit), shown) << "playing time does not blink";

    rig.view->setStatus(paused);
    // The phase counts from this setStatus call, so the digit is shown now and hidden one second
    // later.
    EXPECT_EQ(pixel(digit), shown) << "a new pause starts shown";
    rig.clock.advance(1s);
    EXPECT_EQ(pixel(digit), hidden);
}

// A title of 30 cells fits and stays at offset 0; longer titles gain 5 pixels per step. At 31
// characters, 39 steps give 195, reported as 5, so that loop is 190 wide. At 40 characters, 47
// steps give 235, reported as 0. The combining accent makes 31 characters fill only 30 cells.
TEST(MarqueeView, stepsFiveCellsEveryIntervalOnlyForTitlesThatDoNotFit)
{
    const struct {
        const char* id;
        QString title;
        int steps;
        qint64 offset;
    } rows[] = {
        {"30 characters", marqueeTitle(30), 5, 0},
        {"30 cells with a combining accent", marqueeTitle(29) + "e\u0301", 5, 0},
        {"31 characters, step 5", marqueeTitle(31), 5, 25},
        {"31 characters, step 38 wraps", marqueeTitle(31), 39, 5},
        {"40 characters, step 47", marqueeTitle(40), 47, 0},
        {"a million characters", marqueeTitle(1'000'000), 3, 15},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        MarqueeHost host(row.title);
        host.clock.advance(SkinKit::MarqueeLayout::stepInterval * row.steps);
        EXPECT_EQ(host.marquee->step(), row.steps);
        EXPECT_EQ(host.marquee->offset(), row.offset);
        EXPECT_EQ(host.marquee->offset(),
                  SkinKit::MarqueeLayout::stepOffset(row.title, row.steps, 0));
        // The million-character row checks that drawing still completes at this length.
        renderedWidget(host.window); // draws without making the whole loop image
    }
}

TEST(MarqueeView, aDragScrubsInSkinPixelsAndSteppingResumesOneSecondAfterTheLastRelease)
{
    {
        MarqueeHost host(marqueeTitle(31), 2);
        host.clock.advance(SkinKit::MarqueeLayout::stepInterval * 3);
        // At scale 2, a 24-pixel window drag is 12 skin pixels, which adds to the 15 pixels of
        // three steps to make 27.
        host.drag(200, 188, 2); // 24 window pixels left: 12 skin pixels
        EXPECT_EQ(host.marquee->dragPixels(), 12);
        EXPECT_EQ(host.marquee->offset(), 27);
    }
    {
        MarqueeHost host(marqueeTitle(31), 2);
        // A 7.5-pixel drag to the right gives dragPixels of -8, and the offset wraps to 190 - 8 =
        // 182 on this 190-pixel loop.
        host.drag(150, 157.5, 2); // 7.5 skin pixels right
        EXPECT_EQ(host.marquee->dragPixels(), -8);
        EXPECT_EQ(host.marquee->offset(), 182);
    }
    MarqueeHost host(marqueeTitle(31));
    host.drag(150, 140, 1);
    host.clock.advance(600ms);
    host.drag(150, 145, 1); // a second drag within the second
    // The resume delay counts from the second release, not the first: 999 ms later stepping is
    // still off, and at 1000 ms it is back on.
    host.clock.advance(999ms);
    EXPECT_EQ(host.marquee->step(), 0);
    EXPECT_FALSE(host.marquee->isStepping());
    host.clock.advance(1ms);
    EXPECT_TRUE(host.marquee->isStepping());
    host.clock.advance(SkinKit::MarqueeLayout::stepInterval);
    EXPECT_EQ(host.marquee->step(), 1);
    // The offset is one step of 5 plus the 5 pixels of the second drag.
    EXPECT_EQ(host.marquee->offset(), 5 + 5);

    // A new text keeps the step.
    host.marquee->setText(marqueeTitle(40));
    EXPECT_EQ(host.marquee->step(), 1);
    // The third argument of stepOffset is the drag, so the new title keeps both the step count and
    // the dragged pixels.
    EXPECT_EQ(host.marquee->offset(), SkinKit::MarqueeLayout::stepOffset(marqueeTitle(40), 1, 5));
}

// A notice takes the strip from its first character, however far the title had scrolled; so does
// a notice that replaces another. The title's step goes on underneath, and the title comes back
// where that step puts it.
TEST(MarqueeView, aNoticeIsShownFromItsFirstCharacterAndTheTitleKeepsItsStep)
{
    const QString title = marqueeTitle(40);
    const QString notice = QStringLiteral("Music Assistant token not saved - ") + marqueeTitle(60);
    const QString second = QStringLiteral("Could not load skin - ") + marqueeTitle(50);
    MarqueeHost host(title);
    const auto step = [&](int steps) { host.clock.advance(SkinKit::MarqueeLayout::stepInterval * steps); };
    const auto stripShowsFromItsStart = [&](const QString& text) {
        // The strip is the 154 by 6 area at (111, 27) in window pixels at scale 1. The reference
        // draws the loop image unshifted onto the backdrop colour.
        const QImage ours = renderedWidget(host.window).copy(QRect(111, 27, 154, 6));
        QImage reference(154, 6, QImage::Format_ARGB32_Premultiplied);
        reference.fill(backdropColour);
        QPainter painter(&reference);
        painter.drawImage(0, 0, host.skin.skin.textImage(SkinKit::MarqueeLayout::loopText(text)));
        painter.end();
        return SkinKit::ImageDiff::compare(ours, reference, 0, {}).differing == 0;
    };

    step(17);
    host.drag(200, 190, 1);
    step(5); // the resume wait, then a step
    const qint64 titleStep = host.marquee->step();
    ASSERT_NE(host.marquee->offset(), 0);

    // Passing true marks the text as a notice, which starts at offset 0 whatever the title's
    // offset was.
    host.marquee->setText(notice, true);
    EXPECT_EQ(host.marquee->offset(), 0);
    EXPECT_TRUE(stripShowsFromItsStart(notice)) << "the notice does not start at its first character";
    step(3);
    // Three steps move the notice 15 pixels from its own start.
    EXPECT_EQ(host.marquee->offset(), 15);
    // Setting the same notice again leaves its offset alone; only a different notice restarts it.
    host.marquee->setText(notice, true); // the same notice again, as the model refreshes the strip
    EXPECT_EQ(host.marquee->offset(), 15);

    host.marquee->setText(second, true);
    EXPECT_EQ(host.marquee->offset(), 0);
    EXPECT_TRUE(stripShowsFromItsStart(second)) << "the second notice does not start at its first character";

    step(2);
    host.marquee->setText(title, false);
    // The title's step kept counting under both notices (3 + 2 = 5 more steps), and its 10-pixel
    // drag is still applied.
    EXPECT_EQ(host.marquee->step(), titleStep + 5);
    EXPECT_EQ(host.marquee->offset(), SkinKit::MarqueeLayout::stepOffset(title, titleStep + 5, 10));
}

TEST(MarqueeView, withoutATextSheetTheStripIsEmptyButStillPauses)
{
    MarqueeHost host(marqueeTitle(40));
    // Without the TEXT sheet, nothing is drawn on row 30 across the strip, yet a press still stops
    // stepping, and stepping resumes one second after the release.
    host.marquee->setSkin(withoutSheet(host.skin.skin, "TEXT"));
    const QImage image = renderedWidget(host.window);
    for (int x = 111; x < 265; ++x)
        ASSERT_EQ(image.pixel(x, 30), backdropColour) << x;
    QTest::mousePress(host.window.windowHandle(), Qt::LeftButton, {}, QPoint(150, 30));
    EXPECT_FALSE(host.marquee->isStepping());
    QTest::mouseRelease(host.window.windowHandle(), Qt::LeftButton, {}, QPoint(150, 30));
    host.clock.advance(1s);
    EXPECT_TRUE(host.marquee->isStepping());
}

TEST(MarqueeView, visibleCellsDrawTheShiftedLoopImage)
{
    const QString title = marqueeTitle(40);
    // Each offset comes from a single left drag at scale 1 with no steps; 234 is one pixel short
    // of this 40-character loop's 235.
    for (const int wanted : {0, 3, 117, 234}) {
        SCOPED_TRACE(wanted);
        MarqueeHost host(title);
        if (wanted != 0)
            host.drag(200, 200 - wanted, 1);
        ASSERT_EQ(host.marquee->offset(), wanted);
        const QImage ours = renderedWidget(host.window).copy(QRect(111, 27, 154, 6));

        QImage reference(154, 6, QImage::Format_ARGB32_Premultiplied);
        reference.fill(backdropColour);
        QPainter painter(&reference);
        // The reference draws the loop image shifted left by the offset, and the live strip must
        // match it pixel for pixel.
        painter.drawImage(-wanted, 0, host.skin.skin.textImage(SkinKit::MarqueeLayout::loopText(title)));
        painter.end();
        EXPECT_EQ(SkinKit::ImageDiff::compare(ours, reference, 0, {}).differing, 0);
    }
}
