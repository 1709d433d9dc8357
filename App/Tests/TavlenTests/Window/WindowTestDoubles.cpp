/*
 * Sets up the two window test doubles. The fake desktop starts with one screen and keeps whatever
 * screens a test sets. The fake model connects to each request signal of its real window state and
 * adds every emission to a list that the test can inspect.
 */
#include "WindowTestDoubles.h"

namespace TavlenTests {

FakeDockingDesktop::FakeDockingDesktop()
{
    // The available geometry starts 25 px below the top of the full geometry, so tests see a top
    // panel unless they call setScreens.
    setScreens({QRect(0, 25, 1440, 875)}, QRect(0, 0, 1440, 900));
}

void FakeDockingDesktop::setScreens(QList<QRect> available, std::optional<QRect> primaryFull)
{
    screens_ = std::move(available);
    primary_ = primaryFull;
}

FakeWindowModel::FakeWindowModel()
{
    QObject::connect(&state, &Tavlen::WindowState::shadeChanged,
                     [this](WindowDocking::WindowKind kind) { shadeChanges.append(kind); });
    QObject::connect(&state, &Tavlen::WindowState::playlistStepsChosen,
                     [this](SkinKit::PlaylistLayout::Steps steps) {
                         storedSteps.append(steps);
                         // Feeding the chosen steps back into the state stands in for the playlist
                         // model, so the layout follows the choice just as it would in the app.
                         state.setPlaylistSteps(steps);
                     });
    QObject::connect(&state, &Tavlen::WindowState::playlistMenuDismissed, [this] { ++closedPlaylistMenus; });
    QObject::connect(&state, &Tavlen::WindowState::menuCommandChosen,
                     [this](SkinKit::MainMenuCommand command) { commands.append(command); });
    QObject::connect(&state, &Tavlen::WindowState::hotkeyPressed,
                     [this](SkinKit::WinampHotkey hotkey) { hotkeys.append(hotkey); });
}

void FakeWindowModel::setSkin(std::optional<SkinKit::Skin> skin)
{
    skin_ = std::move(skin);
    // The state gets a pointer into skin_, which stays valid only until the next setSkin replaces
    // or clears it.
    state.setSkin(skin_ ? &*skin_ : nullptr);
}

SkinKit::Skin windowTestSkin(SkinKit::SkinRegion region, SkinKit::SkinCursors cursors)
{
    return SkinKit::Skin({}, {}, std::move(region), {}, {}, {}, std::move(cursors), {});
}

} // namespace TavlenTests
