// The window preferences: what the model reads at construction, and what its toggles and setters
// write and signal; this computer's volume and balance, stored and handed to the next launch.
#include "TavlenTestSupport/PlayerModelFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

using Tavlen::PlayerModel;
using TavlenTestSupport::PlayerModelFixture;

namespace {

// One row of the read table: the map the fixture's store starts with, then the window state and
// time mode the model must report after construction from it.
struct PlayerModelPreferencesReadCase {
    const char* id;
    QVariantMap stored;
    // Expected scale; the table only has 2 where doubleSize is stored as true, and 1 in every
    // other row.
    double scale;
    bool alwaysOnTop;
    bool doubleSize;
    bool mainShade;
    bool eqShade;
    bool playlistShade;
    bool eqOpen;
    bool playlistOpen;
    // Only the exact lowercase string "remaining" reads as remaining; "Remaining" and the number 7
    // both fall back to elapsed.
    SkinKit::TimeMode timeMode;
};

class PlayerModelPreferencesReadTest : public testing::TestWithParam<PlayerModelPreferencesReadCase> {};

} // namespace

// Each row builds a fresh fixture from its map and reads back every preference, so one row's
// result cannot leak into the next.
TEST_P(PlayerModelPreferencesReadTest, ReadsTheStoredPreferencesWithTheirFallbacks)
{
    const PlayerModelPreferencesReadCase& c = GetParam();
    PlayerModelFixture f(c.stored);
    const PlayerModel& m = *f.model;

    EXPECT_EQ(m.windowState().scale(), c.scale);
    EXPECT_EQ(m.windowState().isAlwaysOnTop(), c.alwaysOnTop);
    EXPECT_EQ(m.windowState().isDoubleSize(), c.doubleSize);
    EXPECT_EQ(m.windowState().isShaded(WindowDocking::WindowKind::main), c.mainShade);
    EXPECT_EQ(m.windowState().isShaded(WindowDocking::WindowKind::equalizer), c.eqShade);
    EXPECT_EQ(m.windowState().isShaded(WindowDocking::WindowKind::playlist), c.playlistShade);
    EXPECT_EQ(m.windowState().isEQWindowOpen(), c.eqOpen);
    EXPECT_EQ(m.windowState().isPlaylistWindowOpen(), c.playlistOpen);
    EXPECT_EQ(m.timeMode(), c.timeMode);
    // No row stores volume or balance, so every row expects the fallbacks 1 and 0.
    EXPECT_EQ(m.volume(), 1.0f);
    EXPECT_EQ(m.balance(), 0.0f);
    // Nothing is written back at launch.
    EXPECT_EQ(f.defaults.value(QStringLiteral("alwaysOnTop")), c.stored.value(QStringLiteral("alwaysOnTop")));
    EXPECT_EQ(f.defaults.value(QStringLiteral("timeMode")), c.stored.value(QStringLiteral("timeMode")));
}

// The rows cover an empty store, every flag set, a non-bool value ("yes" and the integer 1 are not
// taken as true), a time mode differing only in case, and a time mode of the wrong type.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerModelPreferencesReadTest,
    testing::Values(
        PlayerModelPreferencesReadCase{"empty", {}, 1, false, false, false, false, false, false, false,
                            SkinKit::TimeMode::elapsed},
        PlayerModelPreferencesReadCase{"allTrue",
                            {{"alwaysOnTop", true},
                             {"doubleSize", true},
                             {"mainWindowShade", true},
                             {"equalizerWindowShade", true},
                             {"playlistWindowShade", true},
                             {"eqWindowOpen", true},
                             {"playlistWindowOpen", true},
                             {"timeMode", "remaining"}},
                            2, true, true, true, true, true, true, true, SkinKit::TimeMode::remaining},
        PlayerModelPreferencesReadCase{"stringForBool", {{"alwaysOnTop", "yes"}, {"doubleSize", 1}}, 1, false, false, false,
                            false, false, false, false, SkinKit::TimeMode::elapsed},
        PlayerModelPreferencesReadCase{"timeModeCaseDiffers", {{"timeMode", "Remaining"}}, 1, false, false, false, false,
                            false, false, false, SkinKit::TimeMode::elapsed},
        PlayerModelPreferencesReadCase{"timeModeNumber", {{"timeMode", 7}}, 1, false, false, false, false, false, false,
                            false, SkinKit::TimeMode::elapsed}),
    [](const testing::TestParamInfo<PlayerModelPreferencesReadCase>& info) { return std::string(info.param.id); });

// Starting double-sized, the launch layout uses scale 2 and pushDown 0; one toggle must, in the
// same call, drop the scale to 1, store false and lay the visualizer out again, which turns
// pushDown into 2.
TEST(PlayerModelPreferencesTest, DoubleSizeSetsTheScaleAndTellsTheVisualizerEachTime)
{
    PlayerModelFixture f({{"doubleSize", true}});
    // The stored scale, then the launch lays the visualizer out with the shade and the scale: at
    // double size the bars are not pushed down.
    EXPECT_EQ(f.visualizer->layout(), SkinKit::VisLayout::main());
    EXPECT_EQ(f.visualizer->bars().pushDown, 0);

    f.model->windowState().toggleDoubleSize();

    EXPECT_FALSE(f.model->windowState().isDoubleSize());
    EXPECT_EQ(f.model->windowState().scale(), 1.0);
    EXPECT_EQ(f.defaults.value(QStringLiteral("doubleSize")), QVariant(false));
    // pushDown follows the scale: 0 at scale 2 and 2 at scale 1, so this value shows the layout
    // ran after the toggle.
    EXPECT_EQ(f.visualizer->bars().pushDown, 2) << "laid out again at scale 1";
}

// The store is empty, so the scale is already 1; setting 1 again must emit no scaleChanged, yet it
// still lays the visualizer out.
TEST(PlayerModelPreferencesTest, SettingAnUnchangedScaleStillLaysTheVisualizerOut)
{
    PlayerModelFixture f;
    QSignalSpy changes(&f.model->windowState(), &Tavlen::WindowState::scaleChanged);
    // The shade flag set here only shows once a layout runs; the shade(1) layout and smallVis bars
    // afterwards prove setScale(1) ran one.
    f.visualizer->setShaded(true); // waits for the next layout

    f.model->windowState().setScale(1);

    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(f.visualizer->layout(), SkinKit::VisLayout::shade(1)) << "laid out again";
    EXPECT_TRUE(f.visualizer->bars().smallVis);
}

// Double size gives the model scale 2; shading the main window must store the shade, lay the
// visualizer out shaded and hand it the model's scale 2.
TEST(PlayerModelPreferencesTest, MainWindowShadeTellsTheVisualizerShadeAndScale)
{
    PlayerModelFixture f({{"doubleSize", true}});
    // Setting scale 1 first means pointScale 2 can only come from the model.
    f.visualizer->setScale(1); // replaced by the model's scale before the layout

    f.model->windowState().toggleShade(WindowDocking::WindowKind::main);

    EXPECT_TRUE(f.model->windowState().isShaded(WindowDocking::WindowKind::main));
    EXPECT_EQ(f.defaults.value(QStringLiteral("mainWindowShade")), QVariant(true));
    EXPECT_EQ(f.visualizer->layout(), SkinKit::VisLayout::shade(2));
    EXPECT_TRUE(f.visualizer->bars().smallVis);
    EXPECT_EQ(f.visualizer->pointScale(), 2);
}

// Each toggle must write its key before it returns; the second alwaysOnTop toggle stores false
// rather than removing the key.
TEST(PlayerModelPreferencesTest, TogglesWriteInTheSameCall)
{
    PlayerModelFixture f;
    f.model->windowState().toggleAlwaysOnTop();
    EXPECT_EQ(f.defaults.value(QStringLiteral("alwaysOnTop")), QVariant(true));
    f.model->windowState().toggleShade(WindowDocking::WindowKind::equalizer);
    EXPECT_EQ(f.defaults.value(QStringLiteral("equalizerWindowShade")), QVariant(true));
    f.model->windowState().toggleShade(WindowDocking::WindowKind::playlist);
    EXPECT_EQ(f.defaults.value(QStringLiteral("playlistWindowShade")), QVariant(true));
    f.model->windowState().toggleAlwaysOnTop();
    EXPECT_EQ(f.defaults.value(QStringLiteral("alwaysOnTop")), QVariant(false));
}

// The equalizer window already reads as open, so opening it again emits neither the model's change
// signal nor a store change; the playlist window starts closed, so opening it does write.
TEST(PlayerModelPreferencesTest, OpeningAnOpenWindowSignalsAndWritesNothing)
{
    PlayerModelFixture f({{"eqWindowOpen", true}});
    QSignalSpy modelChanges(&f.model->windowState(), &Tavlen::WindowState::isEQWindowOpenChanged);
    QSignalSpy storeChanges(&f.defaults, &Support::Defaults::changed);

    f.model->windowState().setEQWindowOpen(true);

    EXPECT_EQ(modelChanges.count(), 0);
    EXPECT_EQ(storeChanges.count(), 0);

    f.model->windowState().setPlaylistWindowOpen(true);
    EXPECT_EQ(f.defaults.value(QStringLiteral("playlistWindowOpen")), QVariant(true));
}

// The model starts in elapsed, so setting elapsed writes nothing; toggles write on every call,
// while the setter writes only when the mode really changes.
TEST(PlayerModelPreferencesTest, TimeModeTogglesWriteEveryTimeAndSettersOnlyOnChange)
{
    PlayerModelFixture f;
    QSignalSpy storeChanges(&f.defaults, &Support::Defaults::changed);

    f.model->setTimeMode(SkinKit::TimeMode::elapsed);
    EXPECT_EQ(storeChanges.count(), 0);

    f.model->toggleTimeMode();
    EXPECT_EQ(f.model->timeMode(), SkinKit::TimeMode::remaining);
    EXPECT_EQ(f.defaults.value(QStringLiteral("timeMode")), QVariant(QStringLiteral("remaining")));

    // The store already holds "elapsed" after a remove-and-set round; toggling writes each time.
    f.defaults.remove(QStringLiteral("timeMode"));
    f.model->toggleTimeMode();
    EXPECT_EQ(f.defaults.value(QStringLiteral("timeMode")), QVariant(QStringLiteral("elapsed")));
    f.defaults.remove(QStringLiteral("timeMode"));
    // The model is already elapsed, so this call must leave the removed key absent.
    f.model->setTimeMode(SkinKit::TimeMode::elapsed);
    EXPECT_FALSE(f.defaults.contains(QStringLiteral("timeMode")));
}

// Levels set while this computer is selected are stored; levels set after selecting another output
// are not, so the next model starts from this computer's last values.
TEST(PlayerModelPreferencesTest, ThisComputersVolumeAndBalanceSurviveANewModel)
{
    QVariantMap stored;
    {
        PlayerModelFixture f;
        f.model->setVolume(0.71f);
        f.model->setBalance(-1.0f);
        // The hotkey takes 0.71 to 0.70, and that lowered value is what the next launch reads.
        f.model->perform(SkinKit::WinampHotkey::volumeDown);
        // A speaker elsewhere keeps its own levels: nothing of them is stored here.
        f.select(QStringLiteral("kitchen"));
        f.model->setVolume(0.2f);
        f.model->setBalance(0.5f);
        // Only the two level keys are carried over, so the second fixture starts from them alone.
        for (const char* key : {"volume", "balance"})
            stored.insert(QString::fromLatin1(key), f.defaults.value(QString::fromLatin1(key)));
    }
    PlayerModelFixture next(stored);

    // Both the model and the player must start at the stored levels.
    EXPECT_EQ(next.model->volume(), 0.70f);
    EXPECT_EQ(next.player->volume(), 0.70f);
    EXPECT_EQ(next.model->balance(), -1.0f);
    EXPECT_EQ(next.player->balance(), -1.0f);
}

namespace {

// One row of the stored-levels table: the stored map and the volume and balance both the model and
// the player must report.
struct PlayerModelStoredLevelsCase {
    const char* id;
    QVariantMap stored;
    float volume;
    float balance;
};

class PlayerModelStoredLevelsTest : public testing::TestWithParam<PlayerModelStoredLevelsCase> {};

// Held as a double so the stored QVariant carries a NaN of the same type a real stored level has.
const double storedNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// A rejected value falls back to volume 1 and balance 0, and the player must receive the same
// value the model shows.
TEST_P(PlayerModelStoredLevelsTest, OnlyNumbersInRangeReachThePlayer)
{
    const PlayerModelStoredLevelsCase& c = GetParam();
    PlayerModelFixture f(c.stored);

    EXPECT_EQ(f.model->volume(), c.volume);
    EXPECT_EQ(f.player->volume(), c.volume);
    EXPECT_EQ(f.model->balance(), c.balance);
    EXPECT_EQ(f.player->balance(), c.balance);
}

// The bounds 0 and 1 are accepted and so are qint64 integers; NaN, values past either bound,
// infinities, a numeric string and a bool all fall back.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerModelStoredLevelsTest,
    testing::Values(PlayerModelStoredLevelsCase{"edges", {{"volume", 0.0}, {"balance", 1.0}}, 0.0f, 1.0f},
                    PlayerModelStoredLevelsCase{"integers", {{"volume", qint64(0)}, {"balance", qint64(-1)}}, 0.0f, -1.0f},
                    PlayerModelStoredLevelsCase{"notANumber", {{"volume", storedNaN}, {"balance", storedNaN}}, 1.0f, 0.0f},
                    PlayerModelStoredLevelsCase{"aboveRange", {{"volume", 1.5}, {"balance", 1.01}}, 1.0f, 0.0f},
                    PlayerModelStoredLevelsCase{"belowRange", {{"volume", -0.1}, {"balance", -1.5}}, 1.0f, 0.0f},
                    PlayerModelStoredLevelsCase{"infinite",
                                                {{"volume", std::numeric_limits<double>::infinity()},
                                                 {"balance", -std::numeric_limits<double>::infinity()}},
                                                1.0f, 0.0f},
                    PlayerModelStoredLevelsCase{"wrongTypes", {{"volume", "0.5"}, {"balance", true}}, 1.0f, 0.0f}),
    [](const testing::TestParamInfo<PlayerModelStoredLevelsCase>& info) { return std::string(info.param.id); });
