// The skinned windows' share of the player model. State: the loaded skin, the scale, the three
// shade flags, always on top, the two window-open flags and the playlist window's size in steps,
// each with its change signal; `changed()` follows a change of the skin, the scale, a shade flag,
// always on top or the steps (what a window's layout and level depend on). Requests: toggling a
// shade, a main-menu command, a hotkey, dismissing the playlist bottom-bar menu and new playlist
// steps, as signals the owner follows. The main menu's state is a query, read when the menu opens.
//
// The player model owns one and keeps it in step with its own state; the skinned window
// controllers and the docking coordinator read it and make their requests through it.
//
// Main thread only.
#pragma once

#include "SkinKit/Layout/PlaylistLayout.h"
#include "SkinKit/Menus/MainMenuCommand.h"
#include "SkinKit/Menus/MainMenuState.h"
#include "SkinKit/Menus/WinampHotkey.h"

#include "WindowDocking/WindowKind.h"

#include <QObject>

#include <functional>

namespace SkinKit {
class Skin;
}

namespace Tavlen {

class WindowState final : public QObject {
    Q_OBJECT
    Q_PROPERTY(double scale READ scale NOTIFY scaleChanged)
    Q_PROPERTY(bool isAlwaysOnTop READ isAlwaysOnTop NOTIFY isAlwaysOnTopChanged)
    Q_PROPERTY(bool isEQWindowOpen READ isEQWindowOpen NOTIFY isEQWindowOpenChanged)
    Q_PROPERTY(bool isPlaylistWindowOpen READ isPlaylistWindowOpen NOTIFY isPlaylistWindowOpenChanged)

public:
    using MainMenuStateQuery = std::function<SkinKit::MainMenuState()>;

    // Without a query the main menu reads as the default state.
    explicit WindowState(MainMenuStateQuery mainMenuState = {}, QObject* parent = nullptr);

    // The loaded skin, or nullptr; valid until the next skinChanged.
    const SkinKit::Skin* skin() const { return skin_; }
    // 1 or 2 (double size).
    double scale() const { return scale_; }
    bool isShaded(WindowDocking::WindowKind kind) const;
    bool isAlwaysOnTop() const { return isAlwaysOnTop_; }
    bool isEQWindowOpen() const { return isEQWindowOpen_; }
    bool isPlaylistWindowOpen() const { return isPlaylistWindowOpen_; }
    SkinKit::PlaylistLayout::Steps playlistSteps() const { return playlistSteps_; }
    SkinKit::MainMenuState mainMenuState() const;

    // The owner's side. Each setter notifies only on a change, except setSkin, which always does:
    // a new skin may be stored where the old one was.
    void setSkin(const SkinKit::Skin* skin);
    void setScale(double scale);
    void setShaded(WindowDocking::WindowKind kind, bool shaded);
    void setAlwaysOnTop(bool on);
    void setEQWindowOpen(bool open);
    void setPlaylistWindowOpen(bool open);
    void setPlaylistSteps(SkinKit::PlaylistLayout::Steps steps);

    // The windows' side: each emits its request signal.
    void toggleShade(WindowDocking::WindowKind kind) { Q_EMIT shadeToggleRequested(kind); }
    void perform(SkinKit::MainMenuCommand command) { Q_EMIT menuCommandChosen(command); }
    void perform(SkinKit::WinampHotkey hotkey) { Q_EMIT hotkeyPressed(hotkey); }
    void dismissPlaylistMenu() { Q_EMIT playlistMenuDismissed(); }
    // The playlist window's size in steps, stored by the playlist model under "playlistWindowSize".
    void choosePlaylistSteps(SkinKit::PlaylistLayout::Steps steps) { Q_EMIT playlistStepsChosen(steps); }

Q_SIGNALS:
    void skinChanged();
    void scaleChanged();
    void shadeChanged(WindowDocking::WindowKind kind);
    void isAlwaysOnTopChanged();
    void isEQWindowOpenChanged();
    void isPlaylistWindowOpenChanged();
    void playlistStepsChanged();
    // After any change a window's layout or level depends on.
    void changed();

    void shadeToggleRequested(WindowDocking::WindowKind kind);
    void menuCommandChosen(SkinKit::MainMenuCommand command);
    void hotkeyPressed(SkinKit::WinampHotkey hotkey);
    void playlistMenuDismissed();
    void playlistStepsChosen(SkinKit::PlaylistLayout::Steps steps);

private:
    MainMenuStateQuery mainMenuState_;
    const SkinKit::Skin* skin_ = nullptr;
    double scale_ = 1;
    bool isMainWindowShaded_ = false;
    bool isEQWindowShaded_ = false;
    bool isPlaylistWindowShaded_ = false;
    bool isAlwaysOnTop_ = false;
    bool isEQWindowOpen_ = false;
    bool isPlaylistWindowOpen_ = false;
    SkinKit::PlaylistLayout::Steps playlistSteps_ = SkinKit::PlaylistLayout::Steps::zero();
};

} // namespace Tavlen
