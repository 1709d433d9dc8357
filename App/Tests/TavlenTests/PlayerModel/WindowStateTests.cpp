// The windows' state: its own notices, and the player model's copy of it, which starts from the
// stored preferences, follows the model and the playlist model, and passes the windows' requests
// on to them.
#include "PlayerModel/WindowState.h"

#include "PlayerModel/PlaylistModel.h"
#include "TavlenTestSupport/PlayerModelFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using TavlenTestSupport::PlayerModelFixture;
using WindowDocking::WindowKind;

TEST(WindowState, NotifiesOnlyRealChangesAndWhatALayoutDependsOn)
{
    Tavlen::WindowState state;
    QSignalSpy changes(&state, &Tavlen::WindowState::changed);
    QSignalSpy shades(&state, &Tavlen::WindowState::shadeChanged);
    EXPECT_EQ(state.mainMenuState(), SkinKit::MainMenuState{});

    state.setScale(1);
    state.setShaded(WindowKind::main, false);
    state.setPlaylistSteps(SkinKit::PlaylistLayout::Steps::zero());
    EXPECT_EQ(changes.count(), 0);

    state.setScale(2);
    state.setShaded(WindowKind::equalizer, true);
    state.setAlwaysOnTop(true);
    state.setPlaylistSteps({1, 2});
    EXPECT_EQ(changes.count(), 4);
    ASSERT_EQ(shades.count(), 1);
    EXPECT_EQ(shades.first().first().value<WindowKind>(), WindowKind::equalizer);
    EXPECT_TRUE(state.isShaded(WindowKind::equalizer));
    EXPECT_FALSE(state.isShaded(WindowKind::playlist));

    // The open flags notify on their own; a window's layout does not follow them.
    QSignalSpy eqOpen(&state, &Tavlen::WindowState::isEQWindowOpenChanged);
    state.setEQWindowOpen(true);
    state.setPlaylistWindowOpen(true);
    EXPECT_EQ(eqOpen.count(), 1);
    EXPECT_EQ(changes.count(), 4);

    // A new skin may sit where the old one did: setting it always notifies.
    const SkinKit::Skin skin({}, {}, {}, {}, {}, {}, {}, {});
    state.setSkin(&skin);
    state.setSkin(&skin);
    EXPECT_EQ(changes.count(), 6);
}

TEST(WindowState, TheModelsStateStartsFromThePreferences)
{
    PlayerModelFixture f({{"doubleSize", true},
                          {"playlistWindowShade", true},
                          {"alwaysOnTop", true},
                          {"eqWindowOpen", true}});
    const Tavlen::WindowState& state = f.model->windowState();
    EXPECT_EQ(state.scale(), 2.0);
    EXPECT_FALSE(state.isShaded(WindowKind::main));
    EXPECT_TRUE(state.isShaded(WindowKind::playlist));
    EXPECT_TRUE(state.isAlwaysOnTop());
    EXPECT_TRUE(state.isEQWindowOpen());
    EXPECT_FALSE(state.isPlaylistWindowOpen());
    EXPECT_EQ(state.playlistSteps(), f.model->playlist().steps());
}

TEST(WindowState, FollowsAndDrivesTheModel)
{
    PlayerModelFixture f;
    Tavlen::PlayerModel& model = *f.model;
    Tavlen::WindowState& state = model.windowState();
    QSignalSpy notices(&state, &Tavlen::WindowState::changed);

    EXPECT_EQ(state.skin(), nullptr);
    EXPECT_EQ(state.scale(), 1.0);
    model.setDoubleSize(true);
    EXPECT_EQ(state.scale(), model.scale());

    struct WindowStateShadeCase {
        WindowKind kind;
        bool (Tavlen::PlayerModel::*flag)() const;
    };
    const WindowStateShadeCase shades[] = {
        {WindowKind::main, &Tavlen::PlayerModel::isMainWindowShaded},
        {WindowKind::equalizer, &Tavlen::PlayerModel::isEQWindowShaded},
        {WindowKind::playlist, &Tavlen::PlayerModel::isPlaylistWindowShaded},
    };
    for (const WindowStateShadeCase& c : shades) {
        const qsizetype before = notices.count();
        EXPECT_FALSE(state.isShaded(c.kind));
        state.toggleShade(c.kind);
        EXPECT_TRUE((model.*c.flag)());
        EXPECT_TRUE(state.isShaded(c.kind));
        EXPECT_EQ(notices.count(), before + 1);
    }

    state.perform(SkinKit::MainMenuCommand::toggleAlwaysOnTop);
    EXPECT_TRUE(model.isAlwaysOnTop());
    EXPECT_TRUE(state.isAlwaysOnTop());
    model.setEQWindowOpen(true);
    EXPECT_TRUE(state.isEQWindowOpen());
    EXPECT_FALSE(state.isPlaylistWindowOpen());
    model.setPlaylistWindowOpen(true);
    EXPECT_TRUE(state.isPlaylistWindowOpen());
    EXPECT_EQ(state.mainMenuState(), model.mainMenuState());

    const qsizetype beforeSkin = notices.count();
    model.setSkin(SkinKit::Skin({}, {}, {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(state.skin(), &*model.skin());
    EXPECT_EQ(notices.count(), beforeSkin + 1);
    model.setSkin(std::nullopt);
    EXPECT_EQ(state.skin(), nullptr);

    // The playlist window's size and its bottom-bar menu are the playlist model's.
    Tavlen::PlaylistModel& playlist = model.playlist();
    state.choosePlaylistSteps({2, 3});
    EXPECT_EQ(playlist.steps(), SkinKit::PlaylistLayout::Steps(2, 3));
    EXPECT_EQ(state.playlistSteps(), SkinKit::PlaylistLayout::Steps(2, 3));
    playlist.setOpenMenu(SkinKit::PlaylistLayout::Menu::add);
    state.dismissPlaylistMenu();
    EXPECT_EQ(playlist.openMenu(), std::nullopt);
}
