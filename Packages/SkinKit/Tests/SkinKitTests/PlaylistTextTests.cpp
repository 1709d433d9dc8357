/*
 * Checks the pure text and arithmetic helpers behind the mini time display, the playlist rows and
 * the playlist scroll bar. Each helper is a static function given plain numbers or strings, and
 * its result is compared with a literal. Most cases probe edge inputs such as NaN, infinity,
 * negative values, −0.0 and the qint64 limit. QtPrinting.h comes first so that a failed QString
 * comparison prints the text itself.
 */
#include "QtPrinting.h"

#include "SkinKit/Display/MainWindowStatus.h"
#include "SkinKit/Display/MiniTime.h"
#include "SkinKit/Display/PlaylistScroll.h"
#include "SkinKit/Display/PlaylistText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace SkinKit;

namespace {
// NaN, infinity and the largest qint64 drive the edge cases below; nbsp is the no-break space that
// rowNumber pads with.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
const QString nbsp = QStringLiteral("\u00A0");
} // namespace

TEST(MiniTime, Characters)
{
    // A stopped transport shows blanks whatever the time mode or the times.
    for (TimeMode mode : {TimeMode::elapsed, TimeMode::remaining})
        EXPECT_EQ(MiniTime::characters({Transport::stopped, mode, 30, 95, {}, {}, {}}),
                  MiniTime::blank());
    // One single space per character cell, five cells in all.
    EXPECT_EQ(MiniTime::blank(), QStringList(5, " "));
    // Remaining mode with 30 of 95 seconds shows 95 − 30 = 65 s, that is a minus sign, then "01"
    // and "05".
    EXPECT_EQ(MiniTime::characters({Transport::paused, TimeMode::remaining, 30, 95, {}, {}, {}}),
              (QStringList{"-", "0", "1", "0", "5"}));
    // Elapsed 754 s is 12 min 34 s, shown after a blank sign cell; while loading, the time shows
    // even with a zero duration.
    EXPECT_EQ(MiniTime::characters({Transport::loading, TimeMode::elapsed, 754, 0, {}, {}, {}}),
              (QStringList{" ", "1", "2", "3", "4"}));
}

TEST(PlaylistText, Time)
{
    struct Case {
        std::optional<double> seconds;
        const char* text;
    };
    // Seconds are truncated, not rounded: 59.9 gives 0:59 and 185.7 gives 185 s = 3:05. Minutes
    // never roll into hours, so 3600 gives 60:00. Missing, negative, infinite and NaN input gives
    // empty text, and −0.0 counts as zero.
    const Case cases[] = {
        {0, "0:00"},    {59.9, "0:59"}, {185.7, "3:05"},     {3600, "60:00"}, {std::nullopt, ""},
        {-1, ""},       {inf, ""}, {notANumber, ""},           {-0.0, "0:00"},
        {1e300, "153722867280912930:07"},   // clamped to the 64-bit limit
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaylistText::time(c.seconds), c.text) << c.text;
    // runningTime pads to 18 characters: "0:00/3:05" is 9 plus 9 spaces. A NaN elapsed time leaves
    // its half empty: 1e7 s is 166666:40, and "/166666:40" is 10 plus 8 spaces.
    EXPECT_EQ(PlaylistText::runningTime(0, 185), "0:00/3:05" + QString(9, ' '));
    EXPECT_EQ(PlaylistText::runningTime(notANumber, 1e7), "/166666:40" + QString(8, ' '));
    EXPECT_EQ(PlaylistText::runningTime(1e9, 1e9).size(), 23);   // longer texts are not cut
}

TEST(PlaylistText, RowNumbersAndNames)
{
    // Shows index + 1, left-padded with no-break spaces to the digit count of the total: a total
    // of 10 pads "1" once, and a total of 120 pads "5" twice. At the qint64 limit the number shown
    // stays at the maximum.
    EXPECT_EQ(PlaylistText::rowNumber(0, 0), "1. ");
    EXPECT_EQ(PlaylistText::rowNumber(9, 10), "10. ");
    EXPECT_EQ(PlaylistText::rowNumber(0, 10), nbsp + "1. ");
    EXPECT_EQ(PlaylistText::rowNumber(4, 120), nbsp + nbsp + "5. ");
    EXPECT_EQ(PlaylistText::rowNumber(int64Max, int64Max), "9223372036854775807. ");

    // An artist with a title gives "A - T", a title alone gives the title, and anything without a
    // title falls back to the file name.
    EXPECT_EQ(PlaylistText::displayName("A", "", "x.mp3"), "x.mp3");
    EXPECT_EQ(PlaylistText::displayName("", "T", "x.mp3"), "T");
    EXPECT_EQ(PlaylistText::displayName("A", "T", "x.mp3"), "A - T");
    EXPECT_EQ(PlaylistText::displayName("", "", "x.mp3"), "x.mp3");
}

TEST(PlaylistScroll, OffsetsAndRanges)
{
    // overflow is the first argument's excess over the second, floored at zero. offset maps a
    // 0–100 position onto that overflow: 50 % of 10 is 5, and 45 % gives 4.5, which rounds up to
    // 5. Positions outside the range clamp to 0..10, and NaN gives 0.
    EXPECT_EQ(PlaylistScroll::overflow(20, 10), 10);
    EXPECT_EQ(PlaylistScroll::overflow(8, 10), 0);
    EXPECT_EQ(PlaylistScroll::offset(50, 20, 10), 5);
    EXPECT_EQ(PlaylistScroll::offset(45, 20, 10), 5);    // 4.5 rounds up
    EXPECT_EQ(PlaylistScroll::offset(150, 20, 10), 10);
    EXPECT_EQ(PlaylistScroll::offset(-5, 20, 10), 0);
    EXPECT_EQ(PlaylistScroll::offset(notANumber, 20, 10), 0);
    EXPECT_EQ(PlaylistScroll::offset(inf, 20, 10), 10);
    for (double position : {0.0, 50.0, 100.0})
        EXPECT_EQ(PlaylistScroll::offset(position, 8, 10), 0);

    // With 25 rows and 10 visible, a start of 100 clamps to 25 − 10 = 15, so the range is [15,
    // 25). Fewer rows than fit give [0, rows).
    EXPECT_EQ(PlaylistScroll::visibleRange(100, 25, 10), std::make_pair(qint64(15), qint64(25)));
    EXPECT_EQ(PlaylistScroll::visibleRange(0, 5, 10), std::make_pair(qint64(0), qint64(5)));
    EXPECT_EQ(PlaylistScroll::visibleRange(0, 0, 10), std::make_pair(qint64(0), qint64(0)));
}

TEST(PlaylistScroll, HandleAndScrolling)
{
    // 37 % of an overflow of 10 is 3.7 rows, which rounds to 4 and gives 4 / 10 = 0.4. Zero
    // overflow gives 0, and positions past 100 are not clamped here.
    EXPECT_DOUBLE_EQ(PlaylistScroll::handleValue(37, 20, 10), 0.4);
    EXPECT_EQ(PlaylistScroll::handleValue(37, 10, 10), 0);
    EXPECT_DOUBLE_EQ(PlaylistScroll::handleValue(130, 20, 10), 1.3);   // not limited

    // Each row is 100 / overflow percent, so 3 rows from 0 with an overflow of 10 reach 30.
    // Results clamp to 0..100, and with no overflow the result is 0.
    EXPECT_DOUBLE_EQ(PlaylistScroll::positionScrollingBy(3, 0, 20, 10), 30);
    EXPECT_EQ(PlaylistScroll::positionScrollingBy(-5, 20, 20, 10), 0);
    EXPECT_EQ(PlaylistScroll::positionScrollingBy(50, 20, 20, 10), 100);
    EXPECT_EQ(PlaylistScroll::positionScrollingBy(3, 0, 5, 10), 0);
    EXPECT_EQ(PlaylistScroll::positionScrollingBy(int64Max, 100, 20, 10), 100);

    // A delta of 13 from 0 lands at 10 when the last argument is 10, and at 0 when it is 0. Large
    // deltas clamp to 0 and 100, and NaN gives 0.
    EXPECT_DOUBLE_EQ(PlaylistScroll::positionForWheelDelta(13, 0, 10), 10);
    EXPECT_EQ(PlaylistScroll::positionForWheelDelta(13, 0, 0), 0);
    EXPECT_EQ(PlaylistScroll::positionForWheelDelta(-1000, 50, 10), 0);
    EXPECT_EQ(PlaylistScroll::positionForWheelDelta(1000, 50, 10), 100);
    EXPECT_EQ(PlaylistScroll::positionForWheelDelta(notANumber, 50, 10), 0);
}
