// The equalizer sliders, the equalizer window's own changes, the stored state and preset files.
#include "Controllers/EqualizerController.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include "AudioCore/EQ/EQFFile.h"
#include "AudioCore/EQ/EQPreset.h"
#include "AudioCore/EQ/EQState.h"
#include "AudioCore/Player/Player.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <sys/stat.h>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using AudioCore::EQPreset;
using AudioCore::EQState;
using Tavlen::PlayerModel;
using TavlenTestSupport::PlayerModelFixture;

namespace {

// Reads the "equalizer" data value the model wrote to the fixture's defaults and decodes it. A
// missing key falls back to an empty byte array. Comparing the result with the player's state
// checks that what was applied is also what was stored.
EQState storedEqualizerState(const PlayerModelFixture& f)
{
    const QByteArray data = f.defaults.dataValue(QStringLiteral("equalizer")).valueOr(QByteArray());
    return EQState::fromJson(QJsonDocument::fromJson(data).object());
}

// One slider move through the equalizer controller, with the gain, marquee text and focus that
// should follow from it.
struct PlayerModelEqualizerSliderCase {
    const char* id;
    std::optional<int> band;  // none: the preamp
    // Slider position. The cases show gain = value / 100 * 24 - 12, clamped to -12..+12 dB, with a
    // dead zone around the middle that snaps to 0.
    double value;
    // Expected dB in the player, compared exactly. Each non-round case is built with the same
    // float expression as the mapping, so the values match bit for bit.
    float gain;
    // Expected marquee override: band frequency or "Preamp", a "+" sign only above zero, and one
    // decimal only when the gain is not whole.
    const char* text;
};

class PlayerModelEqualizerSliderTest : public testing::TestWithParam<PlayerModelEqualizerSliderCase> {};

} // namespace

// Each case moves one slider, then checks four things. The player holds the mapped gain, the
// stored state equals the player's state, the marquee shows the gain, and slider focus names that
// band or the preamp.
TEST_P(PlayerModelEqualizerSliderTest, SetsStoresAndShowsTheGain)
{
    const PlayerModelEqualizerSliderCase& c = GetParam();
    PlayerModelFixture f;

    // A case without a band moves the preamp slider.
    if (c.band)
        f.model->equalizer().setBand(*c.band, c.value);
    else
        f.model->equalizer().setPreamp(c.value);

    const EQState eq = f.player->eq();
    // The gain is read from the same band or preamp that was set.
    EXPECT_EQ(c.band ? eq.band(*c.band) : eq.preamp(), c.gain);
    EXPECT_EQ(storedEqualizerState(f), eq);
    EXPECT_EQ(f.model->marqueeOverride(), QString::fromUtf8(c.text));
    // Focus is built from the same optional band, so the preamp case expects the equalizer focus
    // with no band.
    EXPECT_EQ(f.model->sliderFocus(), PlayerModel::SliderFocus::equalizer(c.band));
}

// Worked cases. For band 8 at 10: 10/100*24-12 = -9.6. Band 2 at 46 maps to -0.96 and at 54 to
// +0.96; both are inside the dead zone and become 0. At 45 the map gives -1.2, which is outside
// the zero zone. Preamp 52 maps to +0.48 and becomes 0. A position of -5 clamps to -12, and 130
// clamps to +12.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerModelEqualizerSliderTest,
    testing::Values(PlayerModelEqualizerSliderCase{"band0At75", 0, 75, 6.0f, "EQ: 60HZ +6 DB"},
                    PlayerModelEqualizerSliderCase{"band4At100", 4, 100, 12.0f, "EQ: 1KHZ +12 DB"},
                    PlayerModelEqualizerSliderCase{"band8At10", 8, 10, float(10.0 / 100 * 24 - 12), "EQ: 14KHZ -9.6 DB"},
                    PlayerModelEqualizerSliderCase{"preampAt52", std::nullopt, 52, 0.0f, "EQ: Preamp 0 DB"},
                    PlayerModelEqualizerSliderCase{"band2At46", 2, 46, 0.0f, "EQ: 310HZ 0 DB"},
                    PlayerModelEqualizerSliderCase{"band2At54", 2, 54, 0.0f, "EQ: 310HZ 0 DB"},
                    PlayerModelEqualizerSliderCase{"band2At45", 2, 45, float(45.0 / 100 * 24 - 12), "EQ: 310HZ -1.2 DB"},
                    PlayerModelEqualizerSliderCase{"band9Below", 9, -5, -12.0f, "EQ: 16KHZ -12 DB"},
                    PlayerModelEqualizerSliderCase{"preampAbove", std::nullopt, 130, 12.0f, "EQ: Preamp +12 DB"}),
    [](const testing::TestParamInfo<PlayerModelEqualizerSliderCase>& info) { return std::string(info.param.id); });

// Band indices other than 0..9, NaN and infinity are all rejected before anything happens. No
// eqChanged, no stored key, no marquee and no slider focus.
TEST(PlayerModelEqualizerTest, BandsOutsideTheTenAndNonFiniteValuesChangeNothing)
{
    PlayerModelFixture f;
    // Counts every eqChanged the player emits during the bad calls. Zero means the player was
    // never asked to change.
    QSignalSpy eqChanges(f.player, &AudioCore::Player::eqChanged);

    f.model->equalizer().setBand(10, 75);
    f.model->equalizer().setBand(-1, 75);
    f.model->equalizer().setBand(3, std::numeric_limits<double>::quiet_NaN());
    f.model->equalizer().setPreamp(std::numeric_limits<double>::infinity());
    // setAllBands checks its value too; a NaN for all ten bands is refused like a single one.
    f.model->equalizer().setAllBands(std::numeric_limits<double>::quiet_NaN());

    EXPECT_EQ(eqChanges.count(), 0);
    EXPECT_FALSE(f.defaults.contains(QStringLiteral("equalizer")));
    EXPECT_EQ(f.model->marqueeOverride(), std::nullopt);
    EXPECT_EQ(f.model->sliderFocus(), std::nullopt);
}

// Toggling, moving the preamp, setting all bands and applying a preset each reach the player and
// the stored state.
TEST(PlayerModelEqualizerTest, TheWindowsOwnChangesAreStored)
{
    PlayerModelFixture f;
    // The toggle is checked against the starting flag, so the test holds whatever the default
    // enabled state is.
    const bool wasEnabled = f.player->eq().isEnabled();

    f.model->equalizer().toggleEnabled();
    EXPECT_EQ(f.player->eq().isEnabled(), !wasEnabled);
    EXPECT_EQ(storedEqualizerState(f), f.player->eq());

    f.model->equalizer().setPreamp(75);
    // Clears the marquee that setPreamp left, so the check at the end shows setAllBands sets none
    // of its own.
    f.model->setMarqueeOverride(std::nullopt);
    // Same mapping as the single sliders. Setting 100 gives +12 on all ten bands, 0 gives -12 and
    // 50 gives 0. Preamp 75 gives +6.
    f.model->equalizer().setAllBands(100);
    EXPECT_EQ(f.player->eq().gains(), QList<float>(10, 12.0f));
    EXPECT_EQ(f.player->eq().preamp(), 6.0f);
    f.model->equalizer().setAllBands(0);
    EXPECT_EQ(f.player->eq().gains(), QList<float>(10, -12.0f));
    f.model->equalizer().setAllBands(50);
    EXPECT_EQ(f.player->eq().gains(), QList<float>(10, 0.0f));
    EXPECT_EQ(storedEqualizerState(f), f.player->eq());
    EXPECT_EQ(f.model->marqueeOverride(), std::nullopt);

    // Applying a preset replaces the preamp and gains but keeps the enabled flag the toggle set.
    const EQPreset preset = EQPreset::builtIn().at(1);
    f.model->equalizer().applyPreset(preset);
    EXPECT_EQ(f.player->eq(), EQState(!wasEnabled, preset.preamp, preset.gains));
    EXPECT_EQ(storedEqualizerState(f), f.player->eq());
}

// A preset file holding three presets loads only the first. Loading does not switch the equalizer
// on.
TEST(PlayerModelEqualizerTest, LoadingAppliesTheFirstPresetOnly)
{
    PlayerModelFixture f;
    // The equalizer is turned off first so the test can show that loading leaves the flag alone.
    // It also gives waitUntil a state to see change.
    EQState off = f.player->eq();
    off.setEnabled(false);
    f.player->setEq(off);
    const QList<EQPreset> presets{EQPreset("One", 3, QList<float>(10, 4)), EQPreset("Two", -3, QList<float>(10, -4)),
                                  EQPreset("Three", 0, QList<float>(10, 1))};
    QFile file(QDir(f.temporaryFolder.path()).filePath("x.eqf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(AudioCore::EQFFile::serialize(presets));
    file.close();

    // loadEQF only asks the panels fake for an open panel. The load runs after the answer, and
    // asynchronously, so the test waits for the player to change.
    f.model->equalizer().loadEQF();
    ASSERT_EQ(f.panels->openRequests.size(), 1);
    EXPECT_EQ(f.panels->openRequests[0].message, QStringLiteral("Choose an equalizer preset file"));
    EXPECT_EQ(f.panels->openRequests[0].prompt, QStringLiteral("Load"));
    ASSERT_EQ(f.panels->openRequests[0].nameFilters.size(), 1);
    // Both the .eqf and .q1 patterns sit in one name filter.
    EXPECT_EQ(f.panels->openRequests[0].nameFilters[0].globPatterns, (QStringList{"*.eqf", "*.q1"}));
    f.panels->answer(QStringList{file.fileName()});

    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return f.player->eq() != off; }));
    // The file keeps slider steps, so the preset is compared as the file gives it back.
    EXPECT_EQ(f.player->eq(), off.applying(AudioCore::EQFFile::parse(AudioCore::EQFFile::serialize(presets)).first()));
    // Off before loading, still off after.
    EXPECT_FALSE(f.player->eq().isEnabled());
    EXPECT_EQ(storedEqualizerState(f), f.player->eq());
    // A good load shows no notice.
    EXPECT_EQ(f.model->notice(), std::nullopt);
}

namespace {

// Bytes written as x.eqf, and the notice text and detail a failed load should show.
struct PlayerModelPresetFileCase {
    const char* id;
    QByteArray bytes;
    const char* text;
    std::optional<QString> detail;
};

class PlayerModelPresetFileTest : public testing::TestWithParam<PlayerModelPresetFileCase> {};

} // namespace

// Every bad file ends in a notice and leaves the player's state and the stored defaults untouched.
TEST_P(PlayerModelPresetFileTest, ReportsAndLeavesTheEqualizer)
{
    const PlayerModelPresetFileCase& c = GetParam();
    PlayerModelFixture f;
    const EQState before = f.player->eq();
    QFile file(QDir(f.temporaryFolder.path()).filePath("x.eqf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.bytes);
    file.close();

    f.model->equalizer().loadEQF();
    f.panels->answer(QStringList{file.fileName()});

    // Loading is asynchronous; the notice marks the end of the attempt.
    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return f.model->notice().has_value(); }));
    EXPECT_EQ(f.model->notice()->text, QString::fromUtf8(c.text));
    EXPECT_EQ(f.model->notice()->detail, c.detail);
    EXPECT_EQ(f.player->eq(), before);
    // A failed load never writes the equalizer key.
    EXPECT_FALSE(f.defaults.contains(QStringLiteral("equalizer")));
}

// A valid header with no record gives "No preset" and no detail. Nine bytes are too short for a
// header. A wrong header padded to a full header's length is refused on content, not size. A valid
// header followed by 100 bytes is a cut-off record and reports "truncated".
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerModelPresetFileTest,
    testing::Values(
        PlayerModelPresetFileCase{"headerOnly", AudioCore::EQFFile::serialize({}), "No preset in x.eqf", std::nullopt},
        PlayerModelPresetFileCase{"tooShort", QByteArray("Winamp EQ"), "Could not read x.eqf",
                              QStringLiteral("invalidHeader")},
        PlayerModelPresetFileCase{"otherHeader", QByteArray("Some other library file v9.9\x1a!--").append(268, 'a'),
                              "Could not read x.eqf", QStringLiteral("invalidHeader")},
        PlayerModelPresetFileCase{"truncatedRecord", AudioCore::EQFFile::serialize({}).append(100, 'a'),
                              "Could not read x.eqf", QStringLiteral("truncated")}),
    [](const testing::TestParamInfo<PlayerModelPresetFileCase>& info) { return std::string(info.param.id); });

// Opening a FIFO for reading waits for a writer, so loading one must be refused rather than
// opened. If the load blocked, waitUntil would time out with no notice.
TEST(PlayerModelEqualizerTest, AFifoIsRefusedAtOnce)
{
    PlayerModelFixture f;
    const QString path = QDir(f.temporaryFolder.path()).filePath("pipe.eqf");
    // The 0600 mode lets only the test's user use the pipe; mkfifo returns 0 on success.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    f.model->equalizer().loadEQF();
    f.panels->answer(QStringList{path});

    ASSERT_TRUE(PlayerModelFixture::waitUntil([&] { return f.model->notice().has_value(); }));
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Could not read pipe.eqf"));
    EXPECT_TRUE(f.model->notice()->detail && !f.model->notice()->detail->isEmpty());
}

// Both panels are opened, then both answered with a cancel. Nothing stays pending, no notice
// shows, the equalizer is unchanged and no file is written.
TEST(PlayerModelEqualizerTest, CancelledPanelsDoNothing)
{
    PlayerModelFixture f;
    const EQState before = f.player->eq();

    f.model->equalizer().loadEQF();
    f.model->equalizer().saveEQF();
    f.panels->answer(std::nullopt);
    f.panels->answer(std::nullopt);
    // Runs whatever the answers queued, so a late write or notice would show up before the checks.
    TestSupport::runPending();

    EXPECT_EQ(f.panels->pending(), 0);
    EXPECT_EQ(f.model->notice(), std::nullopt);
    EXPECT_EQ(f.player->eq(), before);
    EXPECT_TRUE(QDir(f.temporaryFolder.path()).isEmpty());
}

// Saving writes the state taken when saveEQF was called, not the state when the panel is answered.
TEST(PlayerModelEqualizerTest, SavingWritesTheStateTakenBeforeThePanel)
{
    PlayerModelFixture f;
    // Preamp 75 is +6 dB and band 2 at 100 is +12 dB, so the saved preset differs from the
    // default.
    f.model->equalizer().setPreamp(75);
    f.model->equalizer().setBand(2, 100);
    f.model->equalizer().toggleEnabled();  // off: still saved
    const EQState taken = f.player->eq();
    const QString path = QDir(f.temporaryFolder.path()).filePath("mine.eqf");

    f.model->equalizer().saveEQF();
    ASSERT_EQ(f.panels->saveRequests.size(), 1);
    EXPECT_EQ(f.panels->saveRequests[0].message, QStringLiteral("Save"));  // the dialog's title
    EXPECT_EQ(f.panels->saveRequests[0].suggestedName, QStringLiteral("entry.eqf"));
    EXPECT_EQ(f.panels->saveRequests[0].prompt, QStringLiteral("Save"));
    EXPECT_EQ(f.panels->saveRequests[0].defaultSuffix, QStringLiteral("eqf"));
    f.model->equalizer().setBand(2, 0);  // while the panel is up
    // runPending lets the write finish before the file is read back.
    f.panels->answer(QStringList{path});
    TestSupport::runPending();

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds one preset named "Entry1" with the taken preamp and gains. Band 2's later
    // change to -12 is absent, and the enabled flag is not part of a preset.
    EXPECT_EQ(file.readAll(),
              AudioCore::EQFFile::serialize({EQPreset(QStringLiteral("Entry1"), taken.preamp(), taken.gains())}));
    EXPECT_EQ(f.model->notice(), std::nullopt);
}

TEST(PlayerModelEqualizerTest, AFailedSaveIsReportedAndLeavesWhatIsThere)
{
    PlayerModelFixture f;
    // A folder in the way of the file: the rename fails whoever runs the test.
    const QDir folder(f.temporaryFolder.path());
    ASSERT_TRUE(folder.mkpath(QStringLiteral("x.eqf")));
    // A file inside the blocking folder shows the failed save left the folder's contents
    // untouched.
    QFile inside(folder.filePath("x.eqf/keep"));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.write("kept");
    inside.close();

    f.model->equalizer().saveEQF();
    // Saving onto the folder's path fails. The model must report it and not remove what is there.
    f.panels->answer(QStringList{folder.filePath("x.eqf")});
    TestSupport::runPending();

    ASSERT_TRUE(f.model->notice());
    // The notice names the file by its base name; the detail carries the error text.
    EXPECT_EQ(f.model->notice()->text, QStringLiteral("Could not save x.eqf"));
    EXPECT_TRUE(f.model->notice()->detail && !f.model->notice()->detail->isEmpty());
    ASSERT_TRUE(inside.open(QIODevice::ReadOnly));
    EXPECT_EQ(inside.readAll(), QByteArray("kept"));
}
