#include "WindowState.h"

#include <utility>

namespace Tavlen {

WindowState::WindowState(MainMenuStateQuery mainMenuState, QObject* parent)
    : QObject(parent), mainMenuState_(std::move(mainMenuState))
{
}

bool WindowState::isShaded(WindowDocking::WindowKind kind) const
{
    switch (kind) {
    case WindowDocking::WindowKind::main:
        return isMainWindowShaded_;
    case WindowDocking::WindowKind::equalizer:
        return isEQWindowShaded_;
    case WindowDocking::WindowKind::playlist:
        return isPlaylistWindowShaded_;
    }
    return false;
}

SkinKit::MainMenuState WindowState::mainMenuState() const
{
    return mainMenuState_ ? mainMenuState_() : SkinKit::MainMenuState{};
}

void WindowState::setSkin(const SkinKit::Skin* skin)
{
    skin_ = skin;
    Q_EMIT skinChanged();
    Q_EMIT changed();
}

void WindowState::setScale(double scale)
{
    if (scale_ == scale)
        return;
    scale_ = scale;
    Q_EMIT scaleChanged();
    Q_EMIT changed();
}

void WindowState::setShaded(WindowDocking::WindowKind kind, bool shaded)
{
    bool* flag = nullptr;
    switch (kind) {
    case WindowDocking::WindowKind::main:
        flag = &isMainWindowShaded_;
        break;
    case WindowDocking::WindowKind::equalizer:
        flag = &isEQWindowShaded_;
        break;
    case WindowDocking::WindowKind::playlist:
        flag = &isPlaylistWindowShaded_;
        break;
    }
    if (!flag || *flag == shaded)
        return;
    *flag = shaded;
    Q_EMIT shadeChanged(kind);
    Q_EMIT changed();
}

void WindowState::setAlwaysOnTop(bool on)
{
    if (isAlwaysOnTop_ == on)
        return;
    isAlwaysOnTop_ = on;
    Q_EMIT isAlwaysOnTopChanged();
    Q_EMIT changed();
}

void WindowState::setEQWindowOpen(bool open)
{
    if (isEQWindowOpen_ == open)
        return;
    isEQWindowOpen_ = open;
    Q_EMIT isEQWindowOpenChanged();
}

void WindowState::setPlaylistWindowOpen(bool open)
{
    if (isPlaylistWindowOpen_ == open)
        return;
    isPlaylistWindowOpen_ = open;
    Q_EMIT isPlaylistWindowOpenChanged();
}

void WindowState::setPlaylistSteps(SkinKit::PlaylistLayout::Steps steps)
{
    if (playlistSteps_ == steps)
        return;
    playlistSteps_ = steps;
    Q_EMIT playlistStepsChanged();
    Q_EMIT changed();
}

} // namespace Tavlen
