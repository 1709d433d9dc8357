/*
 * Checks the display values MainWindowStatus derives from transport, time mode, times, bitrate,
 * sample rate and channels. These include which lamps show, the time digits with their minus and
 * blink flags, the kbps and kHz text, and the channel lamps. The tests also cover how TimeDigits
 * clamps seconds to what four digits can show, how MediaInfoText fits numbers into three or two
 * characters, and how TimeMode converts to and from its raw string and JSON.
 */
#include "QtPrinting.h"

#include "SkinKit/Display/MainWindowStatus.h"
#include "SkinKit/Display/MediaInfoText.h"
#include "SkinKit/Sprites/SkinSprites.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

using namespace SkinKit;
using Support::fromRawValue;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

MainWindowStatus status(Transport transport, TimeMode mode = TimeMode::elapsed,
                        double elapsed = 12, double duration = 200)
{
    // 12 s elapsed of 200 by default, 320 kbps, 44100 Hz, two channels.
    return {transport, mode, elapsed, duration, 320, 44100, 2};
}

TimeDigits digits(int a, int b, int c, int d)
{
    return {a, b, c, d};
}

} // namespace

namespace SkinKit {
// Defined in SkinKit so gtest finds it through argument-dependent lookup; each blank digit prints
// as "_".
void PrintTo(const TimeDigits& t, std::ostream* out)
{
    for (const auto& digit : {t.minutesTens, t.minutesOnes, t.secondsTens, t.secondsOnes})
        *out << (digit ? char('0' + *digit) : '_');
}
} // namespace SkinKit

TEST(MainWindowStatus, StoppedShowsNothingButTheStoppedLamp)
{
    for (TimeMode mode : {TimeMode::elapsed, TimeMode::remaining}) {
        const MainWindowStatus stopped = status(Transport::stopped, mode);
        EXPECT_FALSE(stopped.showsTime());
        EXPECT_FALSE(stopped.showsMinus());
        EXPECT_FALSE(stopped.blinksTime());
        // Stopped gives blank digits, with no digit at all, in both time modes.
        EXPECT_EQ(stopped.digits(), TimeDigits::blank());
        EXPECT_FALSE(stopped.kbps());
        EXPECT_FALSE(stopped.khz());
        EXPECT_FALSE(stopped.stereoSelected());
        EXPECT_FALSE(stopped.monoSelected());
        EXPECT_EQ(stopped.indicator(), "MAIN_STOPPED_INDICATOR");
        EXPECT_FALSE(stopped.workIndicator());
    }
}

TEST(MainWindowStatus, LampsAndFlagsByTransport)
{
    struct Case {
        Transport transport;
        std::optional<QString> indicator;
        std::optional<QString> workIndicator;
        bool blinks;
    };
    // Loading has no main lamp, paused has no work lamp, and only paused blinks the time.
    const Case cases[] = {
        {Transport::loading, std::nullopt, "MAIN_WORKING_INDICATOR", false},
        {Transport::playing, "MAIN_PLAYING_INDICATOR", "MAIN_NOT_WORKING_INDICATOR", false},
        {Transport::paused, "MAIN_PAUSED_INDICATOR", std::nullopt, true},
    };
    for (const Case& c : cases) {
        const MainWindowStatus s = status(c.transport, TimeMode::remaining);
        EXPECT_EQ(s.indicator(), c.indicator) << int(c.transport);
        EXPECT_EQ(s.workIndicator(), c.workIndicator) << int(c.transport);
        EXPECT_EQ(s.blinksTime(), c.blinks) << int(c.transport);
        EXPECT_TRUE(s.showsTime());
        EXPECT_TRUE(s.showsMinus());
        EXPECT_EQ(s.kbps(), "320");
        EXPECT_EQ(s.khz(), "44");
        EXPECT_TRUE(s.stereoSelected());
        EXPECT_FALSE(s.monoSelected());
        for (const auto& lamp : {s.indicator(), s.workIndicator()}) {
            if (lamp) {
                // Every lamp name returned must exist in the sprite table, or the renderer could
                // not draw it.
                EXPECT_TRUE(SkinSprites::byName().contains(*lamp));
            }
        }
    }
    // Elapsed mode never shows a minus while playing.
    EXPECT_FALSE(status(Transport::playing).showsMinus());

    MainWindowStatus mono = status(Transport::playing);
    mono.channels = 1;
    EXPECT_TRUE(mono.monoSelected());
    EXPECT_FALSE(mono.stereoSelected());
    // An unknown channel count selects neither lamp.
    mono.channels = std::nullopt;
    EXPECT_FALSE(mono.monoSelected());
    EXPECT_FALSE(mono.stereoSelected());
    // Channels take part in equality.
    EXPECT_NE(mono, status(Transport::playing));
}

TEST(TimeDigits, FromSecondsAndModes)
{
    struct Case {
        const char* label;
        TimeMode mode;
        double elapsed;
        double duration;
        TimeDigits expected;
    };
    const Case cases[] = {
        {"remaining past the end", TimeMode::remaining, 70, 60, digits(0, 0, 0, 0)},
        {"remaining of inf", TimeMode::remaining, 10, inf, digits(0, 0, 0, 0)},
        {"remaining of NaN", TimeMode::remaining, 10, notANumber, digits(0, 0, 0, 0)},
        {"remaining 65", TimeMode::remaining, 35, 100, digits(0, 1, 0, 5)},
        {"elapsed past the cap", TimeMode::elapsed, 6000, 0, digits(9, 9, 5, 9)},
        {"elapsed 1e300", TimeMode::elapsed, 1e300, 0, digits(9, 9, 5, 9)},
        {"negative", TimeMode::elapsed, -4, 0, digits(0, 0, 0, 0)},
        {"ten minutes", TimeMode::elapsed, 600, 0, digits(1, 0, 0, 0)},
        {"almost a minute", TimeMode::elapsed, 59.999, 0, digits(0, 0, 5, 9)},
        {"NaN elapsed", TimeMode::elapsed, notANumber, 0, digits(0, 0, 0, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeDigits::shown(c.mode, c.elapsed, c.duration), c.expected) << c.label;
    EXPECT_EQ(TimeDigits(5999), digits(9, 9, 5, 9));
    // Blank means no digits at all, which is distinct from showing 00:00.
    EXPECT_NE(TimeDigits::blank(), digits(0, 0, 0, 0));
}

TEST(MediaInfoText, Bitrate)
{
    struct Case {
        std::optional<qint64> kbps;
        const char* text;
    };
    // Up to 999 the bitrate is right-aligned in three characters. From 1000 it shows hundreds plus
    // "H" (1411 → 14H). From 10000 it shows the ten-thousands digit plus "C", capped at 9. Missing
    // and negative values show 0.
    const Case cases[] = {
        {std::nullopt, "  0"}, {0, "  0"},     {-3, "  0"},     {7, "  7"},
        {128, "128"},          {999, "999"},   {1000, "10H"},   {1411, "14H"},
        {9999, "99H"},         {10000, " 1C"}, {19999, " 1C"},  {99999, " 9C"},
        {std::numeric_limits<qint64>::max(), " 9C"}, {std::numeric_limits<qint64>::min(), "  0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaInfoText::kbps(c.kbps), c.text) << c.text;
}

TEST(MediaInfoText, SampleRate)
{
    struct Case {
        std::optional<double> hz;
        const char* text;
    };
    // Hertz rounds to the nearest kHz: 499 → 0, 500 → 1, 9499 → 9, 9500 → 10. Only the last two
    // digits are kept, so 176400 gives 176 and shows "76", and 1e6 shows "00". Non-finite,
    // negative and missing values show 0.
    const Case cases[] = {
        {std::nullopt, " 0"}, {notANumber, " 0"},    {inf, " 0"}, {-inf, " 0"}, {-1, " 0"},
        {-50000, " 0"},       {499, " 0"},    {500, " 1"},      {8000, " 8"},      {9499, " 9"},
        {9500, "10"},         {10000, "10"},  {11025, "11"},    {22050, "22"},     {44100, "44"},
        {48000, "48"},        {96000, "96"},  {176400, "76"},   {192000, "92"},    {1e6, "00"},
        {1e30, "22"},         // clamped to the 64-bit limit 9223372036854775807
    };
    for (const Case& c : cases)
        EXPECT_EQ(MediaInfoText::khz(c.hz), c.text) << (c.hz ? *c.hz : -0.5);
}

TEST(TimeMode, RawValuesAndJson)
{
    EXPECT_EQ(rawValue(TimeMode::elapsed), "elapsed");
    EXPECT_EQ(rawValue(TimeMode::remaining), "remaining");
    EXPECT_EQ(fromRawValue<TimeMode>(u"remaining"), TimeMode::remaining);
    EXPECT_EQ(fromRawValue<TimeMode>(u"elapsed"), TimeMode::elapsed);
    // Raw values match case-sensitively, and an empty string maps to nothing.
    EXPECT_EQ(fromRawValue<TimeMode>(u"Remaining"), std::nullopt);
    EXPECT_EQ(fromRawValue<TimeMode>(u""), std::nullopt);

    const QJsonArray array{toJson(TimeMode::remaining)};
    // toJson encodes the mode as its raw string.
    EXPECT_EQ(QJsonDocument(array).toJson(QJsonDocument::Compact), "[\"remaining\"]");
    EXPECT_EQ(timeModeFromJson(QJsonValue("elapsed")), TimeMode::elapsed);
    EXPECT_EQ(timeModeFromJson(QJsonValue("ELAPSED")), std::nullopt);
    // Non-string JSON values, including an undefined or null one, map to nothing.
    EXPECT_EQ(timeModeFromJson(QJsonValue(1)), std::nullopt);
    EXPECT_EQ(timeModeFromJson(QJsonValue()), std::nullopt);
}
