// The window preferences: what the model reads at construction, and what its toggles and setters
// write and signal.
#include "TavlenTestSupport/PlayerModelFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using Tavlen::PlayerModel;
using TavlenTestSupport::PlayerModelFixture;

namespace {

struct PlayerModelPreferencesReadCase {
    const char* id;
    QVariantMap stored;
    double scale;
    bool alwaysOnTop;
    bool doubleSize;
    bool mainShade;
    bool eqShade;
    bool playlistShade;
    bool eqOpen;
    bool playlistOpen;
    SkinKit::TimeMode timeMode;
};

class PlayerModelPreferencesReadTest : public testing::TestWithParam<PlayerModelPreferencesReadCase> {};

} // namespace

TEST_P(PlayerModelPreferencesReadTest, ReadsTheStoredPreferencesWithTheirFallbacks)
{
    const PlayerModelPreferencesReadCase& c = GetParam();
    PlayerModelFixture f(c.stored);
    const PlayerModel& m = *f.model;

    EXPECT_EQ(m.scale(), c.scale);
    EXPECT_EQ(m.isAlwaysOnTop(), c.alwaysOnTop);
    EXPECT_EQ(m.isDoubleSize(), c.doubleSize);
    EXPECT_EQ(m.isMainWindowShaded(), c.mainShade);
    EXPECT_EQ(m.isEQWindowShaded(), c.eqShade);
    EXPECT_EQ(m.isPlaylistWindowShaded(), c.playlistShade);
    EXPECT_EQ(m.isEQWindowOpen(), c.eqOpen);
    EXPECT_EQ(m.isPlaylistWindowOpen(), c.playlistOpen);
    EXPECT_EQ(m.timeMode(), c.timeMode);
    EXPECT_EQ(m.volume(), 1.0f);
    EXPECT_EQ(m.balance(), 0.0f);
    // Nothing is written back at launch.
    EXPECT_EQ(f.defaults.value(QStringLiteral("alwaysOnTop")), c.stored.value(QStringLiteral("alwaysOnTop")));
    EXPECT_EQ(f.defaults.value(QStringLiteral("timeMode")), c.stored.value(QStringLiteral("timeMode")));
}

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

TEST(PlayerModelPreferencesTest, DoubleSizeSetsTheScaleAndTellsTheVisualizerEachTime)
{
    PlayerModelFixture f({{"doubleSize", true}});
    // The stored scale, then the launch lays the visualizer out with the shade and the scale: at
    // double size the bars are not pushed down.
    EXPECT_EQ(f.visualizer->layout(), SkinKit::VisLayout::main());
    EXPECT_EQ(f.visualizer->bars().pushDown, 0);

    f.model->toggleDoubleSize();

    EXPECT_FALSE(f.model->isDoubleSize());
    EXPECT_EQ(f.model->scale(), 1.0);
    EXPECT_EQ(f.defaults.value(QStringLiteral("doubleSize")), QVariant(false));
    EXPECT_EQ(f.visualizer->bars().pushDown, 2) << "laid out again at scale 1";
}

TEST(PlayerModelPreferencesTest, SettingAnUnchangedScaleStillLaysTheVisualizerOut)
{
    PlayerModelFixture f;
    QSignalSpy changes(f.model.get(), &PlayerModel::scaleChanged);
    f.visualizer->setShaded(true); // waits for the next layout

    f.model->setScale(1);

    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(f.visualizer->layout(), SkinKit::VisLayout::shade(1)) << "laid out again";
    EXPECT_TRUE(f.visualizer->bars().smallVis);
}

TEST(PlayerModelPreferencesTest, MainWindowShadeTellsTheVisualizerShadeAndScale)
{
    PlayerModelFixture f({{"doubleSize", true}});
    f.visualizer->setScale(1); // replaced by the model's scale before the layout

    f.model->toggleMainWindowShade();

    EXPECT_TRUE(f.model->isMainWindowShaded());
    EXPECT_EQ(f.defaults.value(QStringLiteral("mainWindowShade")), QVariant(true));
    EXPECT_EQ(f.visualizer->layout(), SkinKit::VisLayout::shade(2));
    EXPECT_TRUE(f.visualizer->bars().smallVis);
    EXPECT_EQ(f.visualizer->pointScale(), 2);
}

TEST(PlayerModelPreferencesTest, TogglesWriteInTheSameCall)
{
    PlayerModelFixture f;
    f.model->toggleAlwaysOnTop();
    EXPECT_EQ(f.defaults.value(QStringLiteral("alwaysOnTop")), QVariant(true));
    f.model->toggleEQWindowShade();
    EXPECT_EQ(f.defaults.value(QStringLiteral("equalizerWindowShade")), QVariant(true));
    f.model->togglePlaylistWindowShade();
    EXPECT_EQ(f.defaults.value(QStringLiteral("playlistWindowShade")), QVariant(true));
    f.model->toggleAlwaysOnTop();
    EXPECT_EQ(f.defaults.value(QStringLiteral("alwaysOnTop")), QVariant(false));
}

TEST(PlayerModelPreferencesTest, OpeningAnOpenWindowSignalsAndWritesNothing)
{
    PlayerModelFixture f({{"eqWindowOpen", true}});
    QSignalSpy modelChanges(f.model.get(), &PlayerModel::isEQWindowOpenChanged);
    QSignalSpy storeChanges(&f.defaults, &Support::Defaults::changed);

    f.model->setEQWindowOpen(true);

    EXPECT_EQ(modelChanges.count(), 0);
    EXPECT_EQ(storeChanges.count(), 0);

    f.model->setPlaylistWindowOpen(true);
    EXPECT_EQ(f.defaults.value(QStringLiteral("playlistWindowOpen")), QVariant(true));
    // Direct assignment changes the window without storing the choice.
    f.model->assignPlaylistWindowOpen(false);
    EXPECT_FALSE(f.model->isPlaylistWindowOpen());
    EXPECT_EQ(f.defaults.value(QStringLiteral("playlistWindowOpen")), QVariant(true));
}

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
    f.model->setTimeMode(SkinKit::TimeMode::elapsed);
    EXPECT_FALSE(f.defaults.contains(QStringLiteral("timeMode")));
}
