// The composition root of the app shell: builds the player model (from an injected factory:
// PlayerModel::makeStandard in production, a fixture's model in tests), the window registry, the
// menus, the quit controller, and on launch the three skinned windows with their controllers and
// the docking coordinator. It opens files handed to the application, answers a reopen (also the
// desktop media controls' Raise), and quits in two phases through the QuitController. It owns
// everything it builds until it goes.
//
// Launch, in order:
//   1. (the update actions are handed to the model when the updater exists)
//   2. read the first-run facts and decide at once, before anything changes
//   3. apply the default skins folder
//   4. build and register the controllers: main, equalizer, playlist
//   5. restore or build the layout        6. show main
//   7. follow the equalizer and playlist open flags   8. keep the windows on screen
//   9. one queued call: close the "library…" and "skins…" windows (not the skinned ones, not
//      Settings, not "welcome"), then act on the decision: nothing, store first-run version 1,
//      or show the welcome window.
//
// The open flags are followed by queued re-evaluations after each change signal, never inside
// the setter: open shows the window (the playlist below the equalizer when that is visible, else
// below main); closed hides a visible window.
//
// Main thread.
#pragma once

#include "LibraryBrowser/FirstRunPolicy.h"
// Welcome window
#include "Shell/Welcome/WelcomeModels.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace Tavlen {

class AppMenus;
class MusicAssistantSelectionState;
class UpdateCommands;
class Updater;
class PlayerModel;
class QtDockingDesktop;
class QuitController;
class SkinWindowController;
class WelcomeWindowController;
class WindowDockingCoordinator;
class WindowRegistry;

class AppDelegate final : public QObject {
    Q_OBJECT

public:
    using ModelFactory = std::function<std::unique_ptr<PlayerModel>()>;

    // `terminate` ends the event loop (QCoreApplication::quit when empty); tests record it.
    // `welcomeModels`, when given, replaces WelcomeModels::of: the models the welcome window and
    // the launch's default skins folder use (tests hand real models beside a model of fakes).
    explicit AppDelegate(ModelFactory makeModel, std::function<void()> terminate = {},
                         std::function<WelcomeModels(PlayerModel&)> welcomeModels = {},
                         QObject* parent = nullptr);
    ~AppDelegate() override;

    PlayerModel& model() const { return *model_; }
    WindowRegistry& registry() const { return *registry_; }
    AppMenus& menus() const { return *menus_; }
    QuitController& quitController() const { return *quit_; }

    void launch();
    // Files handed to the application: open(urls, replace false), then main comes forward.
    void open(const QStringList& paths);
    // Main, then the equalizer and the playlist as their flags say.
    void reopen();

    // The first-run decision of the last launch.
    LibraryBrowser::FirstRunDecision firstRunDecision() const { return decision_; }

    // Built on first use.
    WelcomeWindowController& welcome();
    WindowDockingCoordinator& docking();
    SkinWindowController& player();
    SkinWindowController& equalizer();
    SkinWindowController& playlist();

Q_SIGNALS:
    // The deferred launch step has run.
    void launchFinished();

private:
    void observeEQWindow();
    void observePlaylistWindow();
    void followEQWindow();
    void followPlaylistWindow();
    void showPlaylist();
    void finishLaunch();
    void willTerminate();
    MusicAssistantSelectionState* selectionState(QWidget* window) const;
    // Settings window: the library window's discovery banner
    std::function<QWidget*(QWidget*)> discoveryBannerFactory();
    void prepare(SkinWindowController& controller);

    std::unique_ptr<PlayerModel> model_;
    std::unique_ptr<Updater> updater_;
    std::unique_ptr<UpdateCommands> updateCommands_;
    // Welcome window
    WelcomeModels welcomeModels_;
    std::unique_ptr<QtDockingDesktop> desktop_;
    std::unique_ptr<WindowRegistry> registry_;
    std::unique_ptr<AppMenus> menus_;
    std::unique_ptr<QuitController> quit_;
    std::unique_ptr<WelcomeWindowController> welcome_;
    std::unique_ptr<WindowDockingCoordinator> docking_;
    std::unique_ptr<SkinWindowController> player_;
    std::unique_ptr<SkinWindowController> equalizer_;
    std::unique_ptr<SkinWindowController> playlist_;
    LibraryBrowser::FirstRunDecision decision_ = LibraryBrowser::FirstRunDecision::skip;
    bool eqFollowPending_ = false;
    bool playlistFollowPending_ = false;
};

} // namespace Tavlen
