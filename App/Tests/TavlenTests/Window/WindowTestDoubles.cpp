#include "WindowTestDoubles.h"

namespace TavlenTests {

FakeDockingDesktop::FakeDockingDesktop()
{
    setScreens({QRect(0, 25, 1440, 875)}, QRect(0, 0, 1440, 900));
}

void FakeDockingDesktop::setScreens(QList<QRect> available, std::optional<QRect> primaryFull)
{
    screens_ = std::move(available);
    primary_ = primaryFull;
}

void FakeWindowModel::toggleShade(WindowDocking::WindowKind kind)
{
    shadeToggles.append(kind);
    switch (kind) {
    case WindowDocking::WindowKind::main:
        mainShaded = !mainShaded;
        break;
    case WindowDocking::WindowKind::equalizer:
        eqShaded = !eqShaded;
        break;
    case WindowDocking::WindowKind::playlist:
        playlistShaded = !playlistShaded;
        break;
    }
    changed();
}

void FakeWindowModel::changed()
{
    const auto observers = observers_;
    for (const auto& [context, notify] : observers) {
        if (context)
            notify();
    }
}

Tavlen::WindowModelPort FakeWindowModel::port()
{
    Tavlen::WindowModelPort port;
    port.skin = [this]() -> const SkinKit::Skin* { return skin ? &*skin : nullptr; };
    port.scale = [this] { return scale; };
    port.isShaded = [this](WindowDocking::WindowKind kind) {
        switch (kind) {
        case WindowDocking::WindowKind::main:
            return mainShaded;
        case WindowDocking::WindowKind::equalizer:
            return eqShaded;
        case WindowDocking::WindowKind::playlist:
            return playlistShaded;
        }
        return false;
    };
    port.toggleShade = [this](WindowDocking::WindowKind kind) { toggleShade(kind); };
    port.isAlwaysOnTop = [this] { return alwaysOnTop; };
    port.isEQWindowOpen = [this] { return eqOpen; };
    port.isPlaylistWindowOpen = [this] { return playlistOpen; };
    port.mainMenuState = [] { return SkinKit::MainMenuState{}; };
    port.performCommand = [this](SkinKit::MainMenuCommand command) { commands.append(command); };
    port.performHotkey = [this](SkinKit::WinampHotkey hotkey) { hotkeys.append(hotkey); };
    port.playlistSteps = [this] { return steps; };
    port.setPlaylistSteps = [this](SkinKit::PlaylistLayout::Steps newSteps) {
        storedSteps.append(newSteps);
        if (newSteps == steps)
            return;
        steps = newSteps;
        changed();
    };
    port.closePlaylistMenu = [this] { ++closedPlaylistMenus; };
    port.observe = [this](QObject* context, std::function<void()> notify) {
        observers_.emplace_back(context, std::move(notify));
    };
    return port;
}

SkinKit::Skin windowTestSkin(SkinKit::SkinRegion region, SkinKit::SkinCursors cursors)
{
    return SkinKit::Skin({}, {}, std::move(region), {}, {}, {}, std::move(cursors), {});
}

} // namespace TavlenTests
