// The skinned windows' state and its one owner: the scale (1, or 2 at double size), the three
// shade flags, always on top and the two window-open flags, read from the preferences at
// construction; and the windows' mirror of the loaded skin and the playlist window's size in steps,
// which the player model and the playlist model own and keep current here. Each value has its
// change signal; `changed()` follows a change of the skin, the scale, a shade flag, always on top
// or the steps (what a window's layout and level depend on). Requests: a main-menu command, a
// hotkey, dismissing the playlist bottom-bar menu and new playlist steps, as signals the owner
// follows. The main menu's state is a query, read when the menu opens.
//
// Every setter applies the flag's whole effect, whoever calls it: the scale and double size are one
// value; the visualizer is told the scale and the main window's shade and laid out again; the open
// flags are stored on a change; the toggles store the flag they flip.
//
// Preferences (booleans; an absent key or a value of another type reads as false):
//   "doubleSize", "alwaysOnTop", "mainWindowShade", "equalizerWindowShade",
//   "playlistWindowShade", "eqWindowOpen", "playlistWindowOpen".
//
// The player model owns one; the skinned window controllers, the docking coordinator, the views,
// the menus and the shell read it and change the flags through it.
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
namespace Support {
class Defaults;
}

namespace Tavlen {

class VisualizerModel;

class WindowState final : public QObject {
    Q_OBJECT
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY scaleChanged)
    Q_PROPERTY(bool isDoubleSize READ isDoubleSize WRITE setDoubleSize NOTIFY scaleChanged)
    Q_PROPERTY(bool isAlwaysOnTop READ isAlwaysOnTop WRITE setAlwaysOnTop NOTIFY isAlwaysOnTopChanged)
    Q_PROPERTY(bool isEQWindowOpen READ isEQWindowOpen WRITE setEQWindowOpen NOTIFY isEQWindowOpenChanged)
    Q_PROPERTY(bool isPlaylistWindowOpen READ isPlaylistWindowOpen WRITE setPlaylistWindowOpen NOTIFY
                   isPlaylistWindowOpenChanged)

public:
    using MainMenuStateQuery = std::function<SkinKit::MainMenuState()>;

    // Reads the flags from `defaults`, which must outlive the state, and hands the scale to the
    // visualizer and lays it out. The visualizer, when there is one, must outlive the state; the
    // skinned windows' tests run without one. Without a query the main menu reads as the default
    // state.
    explicit WindowState(Support::Defaults& defaults, VisualizerModel* visualizer = nullptr,
                         MainMenuStateQuery mainMenuState = {}, QObject* parent = nullptr);

    // The loaded skin, or nullptr; valid until the next skinChanged.
    const SkinKit::Skin* skin() const { return skin_; }
    // 1 or 2 (double size).
    double scale() const { return scale_; }
    bool isDoubleSize() const { return scale_ == 2; }
    bool isShaded(WindowDocking::WindowKind kind) const;
    bool isAlwaysOnTop() const { return isAlwaysOnTop_; }
    bool isEQWindowOpen() const { return isEQWindowOpen_; }
    bool isPlaylistWindowOpen() const { return isPlaylistWindowOpen_; }
    SkinKit::PlaylistLayout::Steps playlistSteps() const { return playlistSteps_; }
    SkinKit::MainMenuState mainMenuState() const;

    // The flags. Each setter notifies only on a change. setScale always hands the scale to the
    // visualizer and lays it out, also when unchanged; a change of the main window's shade does
    // the same with the shade. The open setters store the flag on a change; the toggles store the
    // flag they flip, also when the store already holds it.
    void setScale(double scale);
    void setDoubleSize(bool on) { setScale(on ? 2.0 : 1.0); }
    void toggleDoubleSize();
    void setShaded(WindowDocking::WindowKind kind, bool shaded);
    void toggleShade(WindowDocking::WindowKind kind);
    void setAlwaysOnTop(bool on);
    void toggleAlwaysOnTop();
    void setEQWindowOpen(bool open);
    void setPlaylistWindowOpen(bool open);

    // The mirrored values, set by their owners. setSkin always notifies: a new skin may be stored
    // where the old one was.
    void setSkin(const SkinKit::Skin* skin);
    void setPlaylistSteps(SkinKit::PlaylistLayout::Steps steps);

    // The windows' requests: each emits its signal.
    void perform(SkinKit::MainMenuCommand command) { Q_EMIT menuCommandChosen(command); }
    void perform(SkinKit::WinampHotkey hotkey) { Q_EMIT hotkeyPressed(hotkey); }
    void dismissPlaylistMenu() { Q_EMIT playlistMenuDismissed(); }
    // The playlist window's size in steps, stored by the playlist model under "playlistWindowSize".
    void choosePlaylistSteps(SkinKit::PlaylistLayout::Steps steps) { Q_EMIT playlistStepsChosen(steps); }

Q_SIGNALS:
    void skinChanged();
    // Also a change of double size.
    void scaleChanged();
    void shadeChanged(WindowDocking::WindowKind kind);
    void isAlwaysOnTopChanged();
    void isEQWindowOpenChanged();
    void isPlaylistWindowOpenChanged();
    void playlistStepsChanged();
    // After any change a window's layout or level depends on.
    void changed();

    void menuCommandChosen(SkinKit::MainMenuCommand command);
    void hotkeyPressed(SkinKit::WinampHotkey hotkey);
    void playlistMenuDismissed();
    void playlistStepsChosen(SkinKit::PlaylistLayout::Steps steps);

private:
    bool& shadeFlag(WindowDocking::WindowKind kind);

    Support::Defaults& defaults_;
    VisualizerModel* visualizer_;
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
