// The windows' state: its own notices; the player model's, which starts from the stored
// preferences, mirrors the skin and the playlist steps and passes the windows' requests on; and
// every setter and toggle with its whole effect on the scale, the visualizer and the store.
#include "PlayerModel/WindowState.h"

#include "PlayerModel/PlaylistModel.h"
#include "Support/InMemoryDefaults.h"
#include "TavlenTestSupport/PlayerModelFixture.h"
#include "Visualizer/VisualizerModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using TavlenTestSupport::PlayerModelFixture;
using WindowDocking::WindowKind;

TEST(WindowState, NotifiesOnlyRealChangesAndWhatALayoutDependsOn)
{
    // The state starts from an empty in-memory store, so every flag begins at its default.
    Support::InMemoryDefaults defaults;
    Tavlen::WindowState state(defaults);
    QSignalSpy changes(&state, &Tavlen::WindowState::changed);
    QSignalSpy shades(&state, &Tavlen::WindowState::shadeChanged);
    QSignalSpy scales(&state, &Tavlen::WindowState::scaleChanged);
    EXPECT_EQ(state.mainMenuState(), SkinKit::MainMenuState{});

    // Each of these sets the value the state already has, so none of them notifies.
    state.setScale(1);
    state.setDoubleSize(false);
    state.setShaded(WindowKind::main, false);
    state.setPlaylistSteps(SkinKit::PlaylistLayout::Steps::zero());
    EXPECT_EQ(changes.count(), 0);

    state.setDoubleSize(true);
    state.setShaded(WindowKind::equalizer, true);
    state.setAlwaysOnTop(true);
    state.setPlaylistSteps({1, 2});
    // Four setters each made a real change. Only double size changes the scale, to 2.0, and only
    // the equalizer shade emits shadeChanged, carrying its window kind.
    EXPECT_EQ(changes.count(), 4);
    EXPECT_EQ(scales.count(), 1);
    EXPECT_EQ(state.scale(), 2.0);
    ASSERT_EQ(shades.count(), 1);
    EXPECT_EQ(shades.first().first().value<WindowKind>(), WindowKind::equalizer);
    EXPECT_TRUE(state.isShaded(WindowKind::equalizer));
    EXPECT_FALSE(state.isShaded(WindowKind::playlist));

    // The open flags notify on their own; a window's layout does not follow them.
    QSignalSpy eqOpen(&state, &Tavlen::WindowState::isEQWindowOpenChanged);
    // Opening the equalizer emits its own open signal once. Neither open flag emits changed.
    state.setEQWindowOpen(true);
    state.setPlaylistWindowOpen(true);
    EXPECT_EQ(eqOpen.count(), 1);
    EXPECT_EQ(changes.count(), 4);

    // A new skin may sit where the old one did: setting it always notifies.
    const SkinKit::Skin skin({}, {}, {}, {}, {}, {}, {}, {});
    state.setSkin(&skin);
    state.setSkin(&skin);
    // Each setSkin call notifies even with the same pointer, so the two calls bring changes from 4
    // to 6.
    EXPECT_EQ(changes.count(), 6);
}

TEST(WindowState, TheModelsStateStartsFromThePreferences)
{
    // Preferences given to the fixture seed its store: doubleSize gives scale 2.0, and
    // playlistWindowOpen, absent here, stays false.
    PlayerModelFixture f({{"doubleSize", true},
                          {"playlistWindowShade", true},
                          {"alwaysOnTop", true},
                          {"eqWindowOpen", true}});
    const Tavlen::WindowState& state = f.model->windowState();
    EXPECT_EQ(state.scale(), 2.0);
    EXPECT_TRUE(state.isDoubleSize());
    EXPECT_FALSE(state.isShaded(WindowKind::main));
    EXPECT_TRUE(state.isShaded(WindowKind::playlist));
    EXPECT_TRUE(state.isAlwaysOnTop());
    EXPECT_TRUE(state.isEQWindowOpen());
    EXPECT_FALSE(state.isPlaylistWindowOpen());
    // The playlist steps are read from the playlist model, not from the store.
    EXPECT_EQ(state.playlistSteps(), f.model->playlist().steps());
}

TEST(WindowState, MirrorsTheModelAndPassesTheRequestsOn)
{
    PlayerModelFixture f;
    Tavlen::PlayerModel& model = *f.model;
    Tavlen::WindowState& state = model.windowState();
    QSignalSpy notices(&state, &Tavlen::WindowState::changed);

    // Menu commands that flip a window flag reach the state through the model.
    const struct {
        SkinKit::MainMenuCommand command;
        // Reads the window flag that the command should turn on.
        std::function<bool()> flag;
    } commands[] = {
        {SkinKit::MainMenuCommand::toggleMainShade, [&] { return state.isShaded(WindowKind::main); }},
        {SkinKit::MainMenuCommand::toggleEQShade, [&] { return state.isShaded(WindowKind::equalizer); }},
        {SkinKit::MainMenuCommand::togglePlaylistShade, [&] { return state.isShaded(WindowKind::playlist); }},
        {SkinKit::MainMenuCommand::toggleAlwaysOnTop, [&] { return state.isAlwaysOnTop(); }},
        {SkinKit::MainMenuCommand::toggleDoubleSize, [&] { return state.isDoubleSize(); }},
        {SkinKit::MainMenuCommand::toggleEQWindow, [&] { return state.isEQWindowOpen(); }},
        {SkinKit::MainMenuCommand::togglePlaylistWindow, [&] { return state.isPlaylistWindowOpen(); }},
    };
    // Every flag starts off and performing its command turns it on once.
    for (const auto& c : commands) {
        EXPECT_FALSE(c.flag()) << int(c.command);
        state.perform(c.command);
        EXPECT_TRUE(c.flag()) << int(c.command);
    }
    // The menu state the window state reports must match the model's after all the toggles.
    EXPECT_EQ(state.mainMenuState(), model.mainMenuState());

    EXPECT_EQ(state.skin(), nullptr);
    const qsizetype beforeSkin = notices.count();
    model.setSkin(SkinKit::Skin({}, {}, {}, {}, {}, {}, {}, {}));
    // The window state points at the model's own skin object. Setting no skin clears the pointer.
    EXPECT_EQ(state.skin(), &*model.skin());
    EXPECT_EQ(notices.count(), beforeSkin + 1);
    model.setSkin(std::nullopt);
    EXPECT_EQ(state.skin(), nullptr);

    // The playlist window's size and its bottom-bar menu are the playlist model's.
    Tavlen::PlaylistModel& playlist = model.playlist();
    // Choosing steps writes them to the playlist model, which the state then reads back.
    // Dismissing closes whatever bottom-bar menu the playlist model has open.
    state.choosePlaylistSteps({2, 3});
    EXPECT_EQ(playlist.steps(), SkinKit::PlaylistLayout::Steps(2, 3));
    EXPECT_EQ(state.playlistSteps(), SkinKit::PlaylistLayout::Steps(2, 3));
    playlist.setOpenMenu(SkinKit::PlaylistLayout::Menu::add);
    state.dismissPlaylistMenu();
    EXPECT_EQ(playlist.openMenu(), std::nullopt);
}

namespace {

// One setter or toggle from a stored start: the scale it leaves, how the visualizer is laid out
// after it, and the window preferences stored after it (the start plus what it writes).
struct WindowStateEffectCase {
    // Names the generated test case.
    const char* id;
    // Preferences stored before the fixture is built.
    QVariantMap stored;
    // The setter or toggle under test.
    std::function<void(Tavlen::WindowState&)> action;
    // Expected scale afterwards; double size is expected exactly when it is 2.
    double scale;
    SkinKit::VisLayout layout;
    int pointScale;
    // Expected window preferences in the store. Keys absent here must be absent from the store
    // too.
    QVariantMap storedAfter;
};

class WindowStateEffectTest : public testing::TestWithParam<WindowStateEffectCase> {};

// Every window preference the effect cases check in the store.
const QStringList windowPreferenceKeys = {"doubleSize",          "alwaysOnTop",  "mainWindowShade",
                                          "equalizerWindowShade", "playlistWindowShade", "eqWindowOpen",
                                          "playlistWindowOpen"};

} // namespace

TEST_P(WindowStateEffectTest, EverySetterKeepsItsEffects)
{
    const WindowStateEffectCase& c = GetParam();
    PlayerModelFixture f(c.stored);
    Tavlen::WindowState& state = f.model->windowState();

    c.action(state);

    EXPECT_EQ(state.scale(), c.scale);
    EXPECT_EQ(state.isDoubleSize(), c.scale == 2);
    EXPECT_EQ(f.visualizer->layout(), c.layout);
    EXPECT_EQ(f.visualizer->pointScale(), c.pointScale);
    // The bars are pushed down one pixel row per skin pixel only in the main layout at scale 1.
    EXPECT_EQ(f.visualizer->bars().pushDown, c.layout == SkinKit::VisLayout::main() && c.scale == 1 ? 2 : 0);
    // A key missing from both maps compares as two invalid QVariants, so an absent key must stay
    // absent.
    for (const QString& key : windowPreferenceKeys)
        EXPECT_EQ(f.defaults.value(key), c.storedAfter.value(key)) << key.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowStateEffectTest,
    testing::Values(
        WindowStateEffectCase{"setDoubleSizeOn", {}, [](Tavlen::WindowState& s) { s.setDoubleSize(true); }, 2,
                              SkinKit::VisLayout::main(), 1, {}},
        WindowStateEffectCase{"setDoubleSizeOff", {{"doubleSize", true}},
                              [](Tavlen::WindowState& s) { s.setDoubleSize(false); }, 1, SkinKit::VisLayout::main(),
                              1, {{"doubleSize", true}}},
        WindowStateEffectCase{"setScaleTwo", {}, [](Tavlen::WindowState& s) { s.setScale(2); }, 2,
                              SkinKit::VisLayout::main(), 1, {}},
        WindowStateEffectCase{"toggleDoubleSize", {}, [](Tavlen::WindowState& s) { s.toggleDoubleSize(); }, 2,
                              SkinKit::VisLayout::main(), 1, {{"doubleSize", true}}},
        WindowStateEffectCase{"setMainShadedAtDoubleSize", {{"doubleSize", true}},
                              [](Tavlen::WindowState& s) { s.setShaded(WindowKind::main, true); }, 2,
                              SkinKit::VisLayout::shade(2), 2, {{"doubleSize", true}}},
        WindowStateEffectCase{"setMainUnshaded", {{"mainWindowShade", true}},
                              [](Tavlen::WindowState& s) { s.setShaded(WindowKind::main, false); }, 1,
                              SkinKit::VisLayout::main(), 1, {{"mainWindowShade", true}}},
        WindowStateEffectCase{"setScaleWhileShaded", {{"mainWindowShade", true}},
                              [](Tavlen::WindowState& s) { s.setDoubleSize(true); }, 2, SkinKit::VisLayout::shade(2),
                              2, {{"mainWindowShade", true}}},
        WindowStateEffectCase{"toggleMainShade", {}, [](Tavlen::WindowState& s) { s.toggleShade(WindowKind::main); },
                              1, SkinKit::VisLayout::shade(1), 1, {{"mainWindowShade", true}}},
        WindowStateEffectCase{"setEQShaded", {}, [](Tavlen::WindowState& s) { s.setShaded(WindowKind::equalizer, true); },
                              1, SkinKit::VisLayout::main(), 1, {}},
        WindowStateEffectCase{"toggleEQShade", {},
                              [](Tavlen::WindowState& s) { s.toggleShade(WindowKind::equalizer); }, 1,
                              SkinKit::VisLayout::main(), 1, {{"equalizerWindowShade", true}}},
        WindowStateEffectCase{"togglePlaylistShade", {{"playlistWindowShade", true}},
                              [](Tavlen::WindowState& s) { s.toggleShade(WindowKind::playlist); }, 1,
                              SkinKit::VisLayout::main(), 1, {{"playlistWindowShade", false}}},
        WindowStateEffectCase{"setAlwaysOnTop", {}, [](Tavlen::WindowState& s) { s.setAlwaysOnTop(true); }, 1,
                              SkinKit::VisLayout::main(), 1, {}},
        WindowStateEffectCase{"toggleAlwaysOnTop", {}, [](Tavlen::WindowState& s) { s.toggleAlwaysOnTop(); }, 1,
                              SkinKit::VisLayout::main(), 1, {{"alwaysOnTop", true}}},
        WindowStateEffectCase{"setEQWindowOpen", {}, [](Tavlen::WindowState& s) { s.setEQWindowOpen(true); }, 1,
                              SkinKit::VisLayout::main(), 1, {{"eqWindowOpen", true}}},
        WindowStateEffectCase{"setPlaylistWindowClosed", {{"playlistWindowOpen", true}},
                              [](Tavlen::WindowState& s) { s.setPlaylistWindowOpen(false); }, 1,
                              SkinKit::VisLayout::main(), 1, {{"playlistWindowOpen", false}}}),
    [](const testing::TestParamInfo<WindowStateEffectCase>& info) { return std::string(info.param.id); });
