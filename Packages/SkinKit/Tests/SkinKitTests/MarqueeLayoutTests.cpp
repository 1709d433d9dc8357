/*
 * Checks the marquee rules. Titles of up to 30 characters, counted in composed form, are padded to
 * 31 characters and never scroll. Longer titles repeat around a seven-character separator and
 * scroll by a wrapped pixel offset in [0, L), where L is five pixels per character of title plus
 * separator.
 */
#include "QtPrinting.h"

#include "SkinKit/Text/MarqueeLayout.h"

#include <gtest/gtest.h>

#include <limits>

using namespace SkinKit;

namespace {
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();
} // namespace

TEST(MarqueeLayout, ShortTitlesArePaddedAndNeverMove)
{
    const QString thirty(30, 'x');
    EXPECT_FALSE(MarqueeLayout::isLong(thirty));
    // An empty title also pads to 31 characters, all spaces.
    EXPECT_EQ(MarqueeLayout::loopText(thirty), thirty + " ");
    for (qint64 step : {qint64(0), qint64(7), qint64(-3), int64Max})
        EXPECT_EQ(MarqueeLayout::stepOffset(thirty, step, 11), 0);

    EXPECT_EQ(MarqueeLayout::loopText(QString()), QString(31, ' '));
    EXPECT_EQ(MarqueeLayout::stepOffset(QString(), 5, 5), 0);

    // Measured by the composed form, padded on the caller's string.
    const QString decomposed = QString(29, 'x') + QStringLiteral("e\u0301");
    // The decomposed string is 31 UTF-16 units but 30 composed characters, so it stays short, and
    // only one space is added.
    EXPECT_FALSE(MarqueeLayout::isLong(decomposed));
    EXPECT_EQ(MarqueeLayout::loopText(decomposed), decomposed + " ");
}

TEST(MarqueeLayout, LongTitlesLoopWithTheSeparator)
{
    const QString title(31, 'y');
    EXPECT_TRUE(MarqueeLayout::isLong(title));
    EXPECT_EQ(MarqueeLayout::loopText(title), title + "  ***  " + title);
    // For 31 characters L = (31 + 7) * 5 = 190, so step 38 wraps to 0.
    EXPECT_EQ(MarqueeLayout::stepOffset(title, 38, 0), 0);   // L = 190
    EXPECT_EQ(MarqueeLayout::stepOffset(title, 37, 0), 185);

    const QString forty(40, 'z');   // L = 235
    struct Case {
        qint64 step;
        qint64 pixels;
        qint64 offset;
    };
    // For 40 characters L = (40 + 7) * 5 = 235, and the offset is (step * 5 + pixels) mod 235,
    // made non-negative: step -1 gives -5, which wraps to 230. The extreme rows reduce each term
    // first so that the expectation itself cannot overflow.
    const Case cases[] = {
        {47, 0, 0},     {46, 0, 230},   {-1, 0, 230},  {0, -3, 232},  {0, 235, 0},
        {1, 2, 7},      {-47, -235, 0}, {int64Max, 0, (int64Max % 235) * 5 % 235},
        {int64Max, int64Max, ((int64Max % 235) * 5 + int64Max % 235) % 235},
        {int64Min, int64Min, (((int64Min % 235) * 5 + int64Min % 235) % 235 + 235) % 235},
    };
    for (const Case& c : cases) {
        const qint64 offset = MarqueeLayout::stepOffset(forty, c.step, c.pixels);
        EXPECT_EQ(offset, c.offset) << c.step << " " << c.pixels;
        EXPECT_GE(offset, 0);
        EXPECT_LT(offset, 235);
    }
}

TEST(MarqueeLayout, Constants)
{
    EXPECT_EQ(MarqueeLayout::separator.size(), 7);
    EXPECT_EQ(MarqueeLayout::stepInterval, std::chrono::milliseconds(220));
    EXPECT_EQ(MarqueeLayout::resumeDelay, std::chrono::seconds(1));
    // A title of maxLength characters is wider than the display.
    EXPECT_GT(MarqueeLayout::maxLength * MarqueeLayout::charWidth, MarqueeLayout::width);
}
