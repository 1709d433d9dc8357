// The library window's display texts and the icon-name mapping.
#include "LibraryBrowser/LibraryFormat.h"
#include "LibraryBrowser/MDIIcon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace LibraryBrowser;

namespace {

// Each case pairs a gtest name with an optional seconds value and the exact text expected; an
// empty optional stands for a duration that is not known.
struct LibraryDurationCase {
    const char* id;
    std::optional<double> seconds;
    const char* expected;
};

// Parameterised fixture: each LibraryDurationCase listed in the instantiation below runs as its
// own named test.
class LibraryDurationTest : public testing::TestWithParam<LibraryDurationCase> {};

} // namespace

TEST_P(LibraryDurationTest, FormatsMinutesOrHours)
{
    // The expected texts are UTF-8 literals, so they are converted with QString::fromUtf8 to
    // compare correctly with the placeholder's non-ASCII characters.
    EXPECT_EQ(LibraryFormat::duration(GetParam().seconds), QString::fromUtf8(GetParam().expected));
}

// Absent, infinite and NaN inputs all give the same placeholder, while negatives clamp to 0:00.
// Fractions are truncated, not rounded: 59.9 gives 0:59, and 3599.999 gives 59:59 rather than
// 1:00:00. From 3600 on an hours field appears: 3725 = 1·3600 + 2·60 + 5 gives 1:02:05. Hours
// never roll over into days, so 86400 gives 24:00:00. The lambda names each instance after its id.
INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryDurationTest,
    testing::Values(LibraryDurationCase{"absent", std::nullopt, "\u2013:\u2013\u2013"},
                    LibraryDurationCase{"infinite", std::numeric_limits<double>::infinity(), "\u2013:\u2013\u2013"},
                    LibraryDurationCase{"minusInfinite", -std::numeric_limits<double>::infinity(),
                                        "\u2013:\u2013\u2013"},
                    LibraryDurationCase{"nan", std::nan(""), "\u2013:\u2013\u2013"},
                    LibraryDurationCase{"negative", -5.0, "0:00"},
                    LibraryDurationCase{"zero", 0.0, "0:00"},
                    LibraryDurationCase{"fraction", 59.9, "0:59"},
                    LibraryDurationCase{"minutes", 187.0, "3:07"},
                    LibraryDurationCase{"justBelowAnHour", 3599.999, "59:59"},
                    LibraryDurationCase{"anHour", 3600.0, "1:00:00"},
                    LibraryDurationCase{"hours", 3725.0, "1:02:05"},
                    LibraryDurationCase{"aDay", 86400.0, "24:00:00"}),
    [](const testing::TestParamInfo<LibraryDurationCase>& info) { return info.param.id; });

// Values far beyond any integer range must still produce some text. For 1e10 seconds the hours
// grow without limit: 2777777 h is 9999997200 s, and the remaining 2800 s is 46 min 40 s.
TEST(LibraryFormatTest, HugeDurationsStillGiveAText)
{
    EXPECT_FALSE(LibraryFormat::duration(1e300).isEmpty());
    EXPECT_FALSE(LibraryFormat::duration(std::numeric_limits<double>::max()).isEmpty());
    EXPECT_EQ(LibraryFormat::duration(1e10), QStringLiteral("2777777:46:40"));
}

// The helper builds a track with only its two numbers set. A disc prefix appears only from disc 2
// up; disc 1, 0, a negative disc or no disc all show the bare track. With no track number the text
// is empty even when the disc is known, yet track 0 still shows "0".
TEST(LibraryFormatTest, TrackNumbersShowTheDiscFromTwoOn)
{
    const auto number = [](std::optional<qint64> track, std::optional<qint64> disc) {
        MusicBackendKit::LibraryTrack t;
        t.trackNumber = track;
        t.discNumber = disc;
        return LibraryFormat::trackNumber(t);
    };
    EXPECT_EQ(number(3, 1), QStringLiteral("3"));
    EXPECT_EQ(number(3, 0), QStringLiteral("3"));
    EXPECT_EQ(number(3, -2), QStringLiteral("3"));
    EXPECT_EQ(number(3, std::nullopt), QStringLiteral("3"));
    EXPECT_EQ(number(7, 2), QStringLiteral("2-7"));
    EXPECT_EQ(number(3, 12), QStringLiteral("12-3"));
    EXPECT_EQ(number(std::nullopt, 2), QString());
    EXPECT_EQ(number(0, std::nullopt), QStringLiteral("0"));
}

// count puts the noun in the plural by adding an s, unless an explicit plural is given. Only
// exactly 1 is singular, so 0 and -1 take the plural. trackSummary joins that count to a duration
// of the seconds: 2710 = 45·60 + 10 gives 45:10. countLabel gives "shown of total" and returns
// nullopt when the total is unknown.
TEST(LibraryFormatTest, CountsSummariesAndCountLabels)
{
    EXPECT_EQ(LibraryFormat::count(1, "album"), QStringLiteral("1 album"));
    EXPECT_EQ(LibraryFormat::count(0, "album"), QStringLiteral("0 albums"));
    EXPECT_EQ(LibraryFormat::count(-1, "album"), QStringLiteral("-1 albums"));
    EXPECT_EQ(LibraryFormat::count(2, "child", QStringLiteral("children")), QStringLiteral("2 children"));
    EXPECT_EQ(LibraryFormat::count(1, "child", QStringLiteral("children")), QStringLiteral("1 child"));

    EXPECT_EQ(LibraryFormat::trackSummary(1, 187), QStringLiteral("1 track, 3:07"));
    EXPECT_EQ(LibraryFormat::trackSummary(12, 2710), QStringLiteral("12 tracks, 45:10"));
    EXPECT_EQ(LibraryFormat::trackSummary(0, 0), QStringLiteral("0 tracks, 0:00"));
    EXPECT_EQ(LibraryFormat::trackSummary(-1, 0), QStringLiteral("-1 tracks, 0:00"));

    EXPECT_EQ(LibraryFormat::countLabel(200, 1234), QStringLiteral("200 of 1234"));
    EXPECT_EQ(LibraryFormat::countLabel(0, 0), QStringLiteral("0 of 0"));
    EXPECT_EQ(LibraryFormat::countLabel(5, std::nullopt), std::nullopt);
}

namespace {

// Each case has an optional raw icon name and the symbol expected; an empty optional means the
// item has no icon name at all.
struct MDIIconCase {
    const char* id;
    std::optional<QString> name;
    const char* expected;
};

class MDIIconTest : public testing::TestWithParam<MDIIconCase> {};

} // namespace

TEST_P(MDIIconTest, MapsIconNamesToSymbolsOrTheFallback)
{
    EXPECT_EQ(MDIIcon::symbol(GetParam().name), QString::fromUtf8(GetParam().expected));
}

// Leading and trailing spaces and tabs are trimmed, letter case is ignored, and the "mdi-" prefix
// is optional. A trailing line break, however, leaves the name unmatched. A bare prefix, blank
// text, a null QString and unknown names all give the fallback.
INSTANTIATE_TEST_SUITE_P(
    Cases, MDIIconTest,
    testing::Values(MDIIconCase{"absent", std::nullopt, "sparkles"},
                    MDIIconCase{"padded", QStringLiteral(" Heart "), "heart"},
                    MDIIconCase{"tabs", QStringLiteral("\tmdi-album\t"), "square.stack"},
                    MDIIconCase{"upperCase", QStringLiteral("MDI-RADIO"), "antenna.radiowaves.left.and.right"},
                    MDIIconCase{"mixedCase", QStringLiteral("mdi-Heart"), "heart"},
                    MDIIconCase{"withoutPrefix", QStringLiteral("shuffle-variant"), "shuffle"},
                    MDIIconCase{"motionPlay", QStringLiteral("mdi-motion-play"), "play.circle"},
                    MDIIconCase{"prefixOnly", QStringLiteral("mdi-"), "sparkles"},
                    MDIIconCase{"blanks", QStringLiteral("  \t "), "sparkles"},
                    MDIIconCase{"empty", QString(), "sparkles"},
                    MDIIconCase{"unknown", QStringLiteral("mdi-rocket"), "sparkles"},
                    MDIIconCase{"lineBreak", QStringLiteral("mdi-heart\n"), "sparkles"}),
    [](const testing::TestParamInfo<MDIIconCase>& info) { return info.param.id; });

// Checks each known name against its symbol. Several symbols are shared: both play names, both
// shuffle names, and the podcast and radio names map to the same symbol. The streamed name makes a
// failure show which row broke.
TEST(MDIIconTableTest, EveryRowOfTheTableMaps)
{
    const std::pair<const char*, const char*> rows[] = {
        {"mdi-motion-play", "play.circle"}, {"mdi-play-circle", "play.circle"},
        {"mdi-album", "square.stack"}, {"mdi-music-note-plus", "plus.square"},
        {"mdi-timer-sand", "hourglass"}, {"mdi-trophy", "trophy"},
        {"mdi-sleep", "moon.zzz"}, {"mdi-podcast", "antenna.radiowaves.left.and.right"},
        {"mdi-radio", "antenna.radiowaves.left.and.right"}, {"mdi-history", "clock.arrow.circlepath"},
        {"mdi-heart", "heart"}, {"mdi-shuffle", "shuffle"},
        {"mdi-shuffle-variant", "shuffle"}, {"mdi-account-music", "music.mic"},
        {"mdi-playlist-music", "music.note.list"}, {"mdi-music-note", "music.note"},
    };
    for (const auto& [name, symbol] : rows)
        EXPECT_EQ(MDIIcon::symbol(QString::fromUtf8(name)), QString::fromUtf8(symbol)) << name;
    // The fallback is the same text that the unmatched cases above expect.
    EXPECT_EQ(MDIIcon::fallback(), QStringLiteral("sparkles"));
}
