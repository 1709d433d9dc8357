// The application's menus, one set of QActions shared by every window: each action carries an
// application-wide shortcut and is added to every top-level window (skinned windows, library,
// skins, Settings, welcome, file info), so its shortcut works from each. The menus stand in a
// QMenuBar on the library and skins windows and after the skin's entries in the skinned
// windows' main menu.
//
//   Tavlen   About Tavlen | Check for Updates… | Settings… Ctrl+, | Quit Tavlen Ctrl+Q
//   File     Open… Ctrl+O | Add to Playlist… Ctrl+Alt+O | Open Skin… Ctrl+Shift+O | — |
//            Load Playlist… | Save Playlist… Ctrl+S
//   Playback (PlaybackCommands; its Library item opens the library window)
//   Window   Library | — | Player Ctrl+1 | Windowshade Meta+Ctrl+W | Equalizer Ctrl+2 |
//            EQ Windowshade Meta+Ctrl+E | Playlist Windowshade Meta+Ctrl+P | Playlist Editor Ctrl+3 |
//            Always on Top (checkable) | Double Size Ctrl+D (checkable)
//   Help     Welcome to Tavlen…
//
// Every title and item has a mnemonic unique within its menu (Alt plus the letter opens a menu
// of a menu bar); F10 opens a menu bar's first menu. Every action reads the model when it runs. The two check marks follow the model's change
// signals; a trigger calls the toggle and ignores the value Qt hands it. No item of File or
// Window is ever disabled. The Skins menu (SkinsCommands) stands after Playback.
//
// Main thread.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace Tavlen {

class PlaybackCommands;
class SkinsCommands;
class PlayerModel;

class AppMenus final : public QObject {
    Q_OBJECT

public:
    // What the menus reach beyond the player model.
    struct Actions {
        std::function<void()> openSettings;
        std::function<void()> quit;
        std::function<void()> openLibrary;
        // Shows the main window (below nothing).
        std::function<void()> showPlayer;
        // The welcome window, with openMuseum false.
        std::function<void()> showWelcome;
        // The software-update wrapper's command; none leaves a disabled item.
        QAction* checkForUpdates = nullptr;
        // Skins menu: opens a window of the shell by identifier ("skins").
        std::function<void(const QString&)> openWindow;
    };

    // The model must outlive the menus.
    AppMenus(PlayerModel& model, Actions actions, QObject* parent = nullptr);
    ~AppMenus() override;

    // Tavlen, File, Playback, Skins, Window, Help; owned here.
    QList<QMenu*> menus() const;
    // A new menu bar holding the menus, for a window's QMainWindow; F10 in `parent`'s window
    // opens its first menu.
    QMenuBar* makeMenuBar(QWidget* parent) const;
    // Adds every action to `window`, so the shortcuts work while it is active.
    void addActionsTo(QWidget& window) const;
    // Every action of the menus, separators left out.
    QList<QAction*> actions() const;
    // The first action titled `title` (as shown, without its mnemonic marker); null when there
    // is none.
    QAction* action(const QString& title) const;
    PlaybackCommands& playbackCommands() const { return *playback_; }
    // The commands behind the Skins menu.
    SkinsCommands& skinsCommands() const { return *skins_; }

private:
    QAction* add(QMenu& menu, const QString& title, const QKeySequence& shortcut, std::function<void()> run);
    void followChecks();

    PlayerModel& model_;
    Actions actions_;
    PlaybackCommands* playback_ = nullptr;
    std::unique_ptr<QMenu> tavlen_;
    std::unique_ptr<QMenu> file_;
    std::unique_ptr<QMenu> playbackMenu_;
    std::unique_ptr<QMenu> window_;
    std::unique_ptr<QMenu> help_;
    // The Skins menu and its commands (a child of the menus).
    SkinsCommands* skins_ = nullptr;
    std::unique_ptr<QMenu> skinsMenu_;
    QAction* alwaysOnTop_ = nullptr;
    QAction* doubleSize_ = nullptr;
};

} // namespace Tavlen
