/*
 * Checks MarqueeText's one-line status texts for time, track, volume, balance, seek and equalizer,
 * and which of them display picks for a NowPlaying state. Each table pairs an already computed
 * text with the one it must equal. A separate test pins that infinite and NaN inputs still yield
 * finite, clamped texts.
 */
#include "MusicBackendKit/MarqueeText.h"
#include "MusicBackendKit/NowPlaying.h"

#include <gtest/gtest.h>

#include <limits>

using namespace MusicBackendKit;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr float finf = std::numeric_limits<float>::infinity();
constexpr float fnan = std::numeric_limits<float>::quiet_NaN();

struct Case {
    QString actual;
    QString expected;
};

// EXPECT_EQ does not stop on a mismatch, so every wrong row in a table is reported, not only the
// first.
void check(std::initializer_list<Case> cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

// A NowPlaying on output "p" with a duration of 185.7 seconds, shown as 3:05; only state, item,
// title and artist vary.
NowPlaying playing(NowPlaying::State state, std::optional<MediaID> item,
                   std::optional<QString> title, std::optional<QString> artist)
{
    return NowPlaying(OutputDevice::ID("p"), state, std::move(item), std::move(title),
                      std::move(artist), std::nullopt, 185.7, 0, {}, std::nullopt, std::nullopt);
}

} // namespace

// A track line prints the track number whenever one is given, even 0. It drops a duration of 0 or
// less, and drops an empty or absent artist together with its dash.
TEST(MarqueeTextTest, ExampleTable)
{
    using namespace MarqueeText;
    // Times truncate to whole seconds (59.99 is 0:59), have no hour field (6000 is 100:00) and
    // clamp negatives to 0:00. Volume rounds to the nearest percent and clamps to 0–100, so 0.006
    // is 1%; balance 0.004 rounds to 0% and reads Center. Seek shows fraction × duration: 0.5 of
    // 200 is 100 s, or 1:40, and 0.999 gives 199.8 s, shown as 3:19 and 99%. Equalizer gain rounds
    // to one decimal, and bands of 1000 and up are shown in KHZ.
    check({
        {time(185.7), "3:05"},
        {time(-5), "0:00"},
        {time(59.99), "0:59"},
        {time(3600), "60:00"},
        {time(6000), "100:00"},
        {track("A", "B", 185.7, 3), "3. A - B (3:05)"},
        {track("", "B", std::nullopt, 0), "0. B"},
        {track(std::nullopt, "B", 0, std::nullopt), "B"},
        {track("A", "B", -1, std::nullopt), "A - B"},
        {volume(0.5f), "Volume: 50%"},
        {volume(1.7f), "Volume: 100%"},
        {volume(0.004f), "Volume: 0%"},
        {volume(0.006f), "Volume: 1%"},
        {volume(-0.2f), "Volume: 0%"},
        {balance(-0.25f), "Balance: 25% Left"},
        {balance(0.25f), "Balance: 25% Right"},
        {balance(0.004f), "Balance: Center"},
        {balance(-1.5f), "Balance: 100% Left"},
        {seek(0.5, 200), "Seek to: 1:40/3:20 (50%)"},
        {seek(0.999, 200), "Seek to: 3:19/3:20 (99%)"},
        {seek(-1, 200), "Seek to: 0:00/3:20 (0%)"},
        {equalizer(1000, 3), "EQ: 1KHZ +3 DB"},
        {equalizer(std::nullopt, -1.55f), "EQ: Preamp -1.5 DB"},
        {equalizer(60, 0.04f), "EQ: 60HZ 0 DB"},
        {equalizer(60, 0.05f), "EQ: 60HZ +0.1 DB"},
        {equalizer(600, -12), "EQ: 600HZ -12 DB"},
        {equalizer(16000, 12), "EQ: 16KHZ +12 DB"},
        {equalizer(999, 0), "EQ: 999HZ 0 DB"},
    });
    QStringList labels;
    // section(' ', 1, 1) takes the second space-separated word, the band label, e.g. "60HZ" from
    // "EQ: 60HZ 0 DB"; 999 stays in HZ while 1000 becomes 1KHZ.
    for (qint64 band : {60, 170, 310, 600, 1000, 3000, 6000, 12000, 14000, 16000})
        labels << equalizer(band, 0).section(' ', 1, 1);
    EXPECT_EQ(labels, QStringList({"60HZ", "170HZ", "310HZ", "600HZ", "1KHZ", "3KHZ", "6KHZ",
                                   "12KHZ", "14KHZ", "16KHZ"}));
}

TEST(MarqueeTextTest, DisplayChoosesIdleBufferingOrTheTrackLine)
{
    using S = NowPlaying::State;
    const MediaID item(MediaKind::track, "t");
    // While loading with an item but no title, display shows the idle text; with a title it shows
    // the buffering text; with no item it falls back to the track line. An empty artist drops the
    // dash, and an empty title leaves the leading space.
    check({
        {MarqueeText::display(playing(S::loading, item, std::nullopt, "A"), 2), "Tavlen"},
        {MarqueeText::display(playing(S::loading, item, "B", "A"), 2), "Buffering\u2026"},
        {MarqueeText::display(playing(S::loading, std::nullopt, "B", "A"), 2), "2. A - B (3:05)"},
        {MarqueeText::display(playing(S::playing, item, "B", ""), std::nullopt), "B (3:05)"},
        {MarqueeText::display(playing(S::playing, item, "", std::nullopt), std::nullopt),
         " (3:05)"},
    });
    // The ellipsis is the single character U+2026, three bytes in UTF-8, so "Buffering" plus the
    // ellipsis is 9 + 3 = 12 bytes.
    EXPECT_EQ(MarqueeText::buffering().toUtf8().size(), 12);
    EXPECT_EQ(MarqueeText::idle(), "Tavlen");
}

TEST(MarqueeTextTest, NonFiniteInputsGiveFiniteTexts)
{
    using namespace MarqueeText;
    // NaN reads as zero, or as Center for balance, and seek(0.5, NaN) keeps its 50% while both
    // times show 0:00. Infinities and 1e300 clamp: volume and balance to their limits, seconds and
    // equalizer gain to the qint64 range. So 9223372036854775807 seconds is 153722867280912930
    // minutes and 7 seconds.
    check({
        {volume(fnan), "Volume: 0%"},
        {volume(finf), "Volume: 100%"},
        {volume(-finf), "Volume: 0%"},
        {balance(fnan), "Balance: Center"},
        {balance(-finf), "Balance: 100% Left"},
        {balance(finf), "Balance: 100% Right"},
        {time(notANumber), "0:00"},
        {time(inf), "153722867280912930:07"},
        {time(1e300), "153722867280912930:07"},
        {seek(notANumber, 200), "Seek to: 0:00/3:20 (0%)"},
        {seek(inf, 200), "Seek to: 3:20/3:20 (100%)"},
        {seek(0.5, notANumber), "Seek to: 0:00/0:00 (50%)"},
        {seek(0.5, inf), "Seek to: 153722867280912930:07/153722867280912930:07 (50%)"},
        {seek(0, inf), "Seek to: 0:00/153722867280912930:07 (0%)"},
        {track("A", "B", notANumber, std::nullopt), "A - B"},
        {equalizer(60, fnan), "EQ: 60HZ 0 DB"},
        {equalizer(60, finf), "EQ: 60HZ +9223372036854775807 DB"},
        {equalizer(60, -finf), "EQ: 60HZ -9223372036854775808 DB"},
        {equalizer(60, 3e38f), "EQ: 60HZ +9223372036854775807 DB"},
    });
}
