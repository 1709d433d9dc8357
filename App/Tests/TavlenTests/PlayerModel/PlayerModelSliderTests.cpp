// Volume, balance, shuffle, repeat and seeking: the state they set and the commands they send.
#include "Controllers/OutputsController.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include "AudioCore/Player/Player.h"

#include <QSignalSpy>

#include <limits>

#include <gtest/gtest.h>

using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputDevice;
using Tavlen::PlayerModel;
using TavlenTestSupport::PlayerModelFixture;

namespace {

// One slider row: balance picks setBalance over setVolume; then the input, the clamped value the
// model must show, the marquee text and the single command sent to the folder backend.
struct PlayerModelVolumeBalanceCase {
    const char* id;
    bool balance;
    float input;
    float value;
    const char* text;
    const char* sent;
};

class PlayerModelVolumeBalanceTest : public testing::TestWithParam<PlayerModelVolumeBalanceCase> {};

// Starts from an idle state for the output at the given time, then sets the state, a title, the
// duration and the elapsed time used for the position bar.
NowPlaying sliderNowPlaying(const QString& output, NowPlaying::State state, double duration, double elapsed,
                            NowPlaying::Date at)
{
    NowPlaying value = NowPlaying::idle(OutputDevice::ID(output), at);
    value.state = state;
    value.title = QStringLiteral("Song");
    value.duration = duration;
    value.elapsed = elapsed;
    return value;
}

} // namespace

// One setter call must clamp the value, show it in the marquee, focus the matching slider and send
// exactly one command for this computer.
TEST_P(PlayerModelVolumeBalanceTest, ClampsShowsAndSends)
{
    const PlayerModelVolumeBalanceCase& c = GetParam();
    PlayerModelFixture f;

    if (c.balance)
        f.model->setBalance(c.input);
    else
        f.model->setVolume(c.input);
    // Commands go out only once pending work runs, so the backend's transports are read after
    // this.
    TestSupport::runPending();

    EXPECT_EQ(c.balance ? f.model->balance() : f.model->volume(), c.value);
    EXPECT_EQ(f.model->marqueeOverride(), QString::fromUtf8(c.text));
    EXPECT_EQ(f.model->sliderFocus(),
              c.balance ? PlayerModel::SliderFocus::balance() : PlayerModel::SliderFocus::volume());
    EXPECT_EQ(PlayerModelFixture::transports(*f.folder), QStringList{QString::fromUtf8(c.sent)});
}

// Volume is clamped to 0–1; balance is clamped to −1–1 and values nearer zero than 0.25 snap to
// center (0.2 and −0.24 become 0, while 0.25 is kept).
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerModelVolumeBalanceTest,
    testing::Values(
        PlayerModelVolumeBalanceCase{"volumeAbove", false, 1.7f, 1.0f, "Volume: 100%", "this-mac setVolume 1"},
        PlayerModelVolumeBalanceCase{"volumeBelow", false, -0.1f, 0.0f, "Volume: 0%", "this-mac setVolume 0"},
        PlayerModelVolumeBalanceCase{"balanceSmallRight", true, 0.2f, 0.0f, "Balance: Center",
                                     "this-mac setBalance 0"},
        PlayerModelVolumeBalanceCase{"balanceSmallLeft", true, -0.24f, 0.0f, "Balance: Center",
                                     "this-mac setBalance 0"},
        PlayerModelVolumeBalanceCase{"balanceQuarter", true, 0.25f, 0.25f, "Balance: 25% Right",
                                     "this-mac setBalance 0.25"},
        PlayerModelVolumeBalanceCase{"balanceBeyondLeft", true, -3.0f, -1.0f, "Balance: 100% Left",
                                     "this-mac setBalance -1"}),
    [](const testing::TestParamInfo<PlayerModelVolumeBalanceCase>& info) { return std::string(info.param.id); });

// With a remote output selected, the clamped volume (1.7 becomes 1) goes to the Music Assistant
// backend under that output's ID.
TEST(PlayerModelSliderTest, TheVolumeGoesToTheSelectedOutput)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    f.model->setVolume(1.7f);
    TestSupport::runPending();
    EXPECT_EQ(PlayerModelFixture::transports(*f.musicAssistant), QStringList{"kitchen setVolume 1"});
}

// NaN and both infinities, given to volume, balance and seek, must emit no signal and send
// nothing; the drag override and focus set beforehand are also left untouched.
TEST(PlayerModelSliderTest, NonFiniteValuesChangeNothingAtAll)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    f.model->outputs().setNowPlaying(sliderNowPlaying("kitchen", NowPlaying::State::playing, 200, 10, f.wallNow()));
    f.model->setMarqueeOverride(QStringLiteral("dragging"));
    f.model->setSliderFocus(PlayerModel::SliderFocus::position(0.5));
    QSignalSpy volumeChanges(f.model.get(), &PlayerModel::volumeChanged);
    QSignalSpy balanceChanges(f.model.get(), &PlayerModel::balanceChanged);
    QSignalSpy overrideChanges(f.model.get(), &PlayerModel::marqueeOverrideChanged);
    QSignalSpy focusChanges(f.model.get(), &PlayerModel::sliderFocusChanged);

    for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()}) {
        f.model->setVolume(bad);
        f.model->setBalance(bad);
        f.model->seek(bad);
    }
    TestSupport::runPending();

    EXPECT_EQ(volumeChanges.count(), 0);
    EXPECT_EQ(balanceChanges.count(), 0);
    EXPECT_EQ(overrideChanges.count(), 0);
    EXPECT_EQ(focusChanges.count(), 0);
    EXPECT_TRUE(PlayerModelFixture::transports(*f.musicAssistant).isEmpty());
    EXPECT_TRUE(PlayerModelFixture::transports(*f.folder).isEmpty());
}

// Each case starts from a player already shuffled and repeating one, so the local queue always
// asks for false; on other sources the reported state decides, and no report counts as off.
TEST(PlayerModelSliderTest, ShuffleAndRepeatAskTheOutputForTheOppositeOfItsState)
{
    // The local player shuffles and repeats one item throughout: only This Mac's own queue reads it.
    const struct {
        const char* id;
        QString output;
        bool stream;                  // This Mac plays a Music Assistant stream
        std::optional<bool> reported; // shuffle and repeat as the output's source reports them
        QStringList remote;           // sent to the Music Assistant backend
        QStringList local;            // sent to the folder backend
    } cases[] = {
        {"remote, nothing reported", "kitchen", false, std::nullopt,
         {"kitchen setShuffle true", "kitchen setRepeat true"}, {}},
        {"remote, both off", "kitchen", false, false, {"kitchen setShuffle true", "kitchen setRepeat true"}, {}},
        {"remote, both on", "kitchen", false, true, {"kitchen setShuffle false", "kitchen setRepeat false"}, {}},
        {"stream, both on", "this-mac", true, true, {"this-mac setShuffle false", "this-mac setRepeat false"}, {}},
        {"stream, both off", "this-mac", true, false, {"this-mac setShuffle true", "this-mac setRepeat true"}, {}},
        {"own queue, reports aside", "this-mac", false, false, {},
         {"this-mac setShuffle false", "this-mac setRepeat false"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        PlayerModelFixture f;
        // Both local switches are on, so this computer's own queue asks for false even though the
        // report below says off.
        f.player->setShuffled(true);
        f.player->setRepeatMode(AudioCore::RepeatMode::one);
        f.select(c.output);
        if (c.stream)
            f.feedState->setFeed(LibraryBrowser::ThisMacFeed::musicAssistant);
        TestSupport::runPending();
        NowPlaying reported = sliderNowPlaying(c.output, NowPlaying::State::playing, 200, 10, f.wallNow());
        reported.isShuffled = c.reported;
        reported.repeats = c.reported;
        f.model->outputs().setNowPlaying(reported);

        f.model->toggleShuffle();
        f.model->toggleRepeat();
        TestSupport::runPending(); // the router reads the feed when the command is carried out

        EXPECT_EQ(PlayerModelFixture::transports(*f.musicAssistant), c.remote);
        EXPECT_EQ(PlayerModelFixture::transports(*f.folder), c.local);
    }
}

// A stopped output or a zero duration gives no position fraction, so seeking sends nothing but
// must still end the drag by clearing the focus and the marquee override.
TEST(PlayerModelSliderTest, SeekWithoutAnActiveBarSendsNothingButClearsTheDrag)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    for (const NowPlaying& state :
         {sliderNowPlaying("kitchen", NowPlaying::State::stopped, 200, 0, f.wallNow()),
          sliderNowPlaying("kitchen", NowPlaying::State::playing, 0, 10, f.wallNow())}) {
        f.model->outputs().setNowPlaying(state);
        f.model->setSliderFocus(PlayerModel::SliderFocus::position(0.5));
        f.model->setMarqueeOverride(QStringLiteral("Seek to"));

        EXPECT_EQ(f.model->positionFraction(), std::nullopt);
        f.model->seek(0.5);

        EXPECT_EQ(f.model->sliderFocus(), std::nullopt);
        EXPECT_EQ(f.model->marqueeOverride(), std::nullopt);
    }
    TestSupport::runPending();
    EXPECT_TRUE(PlayerModelFixture::transports(*f.musicAssistant).isEmpty());
}

// 50 of 200 seconds gives 0.25; seeking to 1.4 clamps to the track end at 200 s, and 0.5 seeks to
// 100 s.
TEST(PlayerModelSliderTest, SeekClampsTheFractionToTheTrack)
{
    PlayerModelFixture f;
    f.select(QStringLiteral("kitchen"));
    f.model->outputs().setNowPlaying(sliderNowPlaying("kitchen", NowPlaying::State::playing, 200, 50, f.wallNow()));
    EXPECT_EQ(f.model->positionFraction(), 0.25);

    f.model->seek(1.4);
    f.model->seek(0.5);
    TestSupport::runPending();

    EXPECT_EQ(PlayerModelFixture::transports(*f.musicAssistant),
              (QStringList{"kitchen seek 200", "kitchen seek 100"}));
}
