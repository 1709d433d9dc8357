// The app shell over the player model and the objects AppServices built (in tests, a fixture's
// model with the real objects the test needs): the window registry, the menus, the updater's menu
// item, the quit controller, the placer of the ordinary windows (clear of the skinned ones as each
// first shows), and on launch the three skinned windows with their controllers and the docking
// coordinator. It opens files handed to the application, answers a reopen (also the
// desktop media controls' Raise), and quits in two phases through the QuitController, which
// closing the main window asks as well (closing the equalizer or the playlist only closes it). It
// owns everything it builds until it goes; what it is given outlives it.
//
// Launch, in order:
//   - read the first-run facts and decide at once, before anything changes
//   - apply the default skins folder
//   - build and register the controllers: main, equalizer, playlist
//   - restore or build the layout, show main, follow the equalizer and playlist open flags, keep
//     the windows on screen
//   - one queued call: close the "library…" and "skins…" windows (not the skinned ones, not
//     Settings, not "welcome"), then act on the decision: nothing, store first-run version 1,
//     or show the welcome window.
//
// The open flags are followed by queued re-evaluations after each change signal, never inside
// the setter: open shows the window (the playlist below the equalizer when that is visible, else
// below main); closed hides a visible window.
//
// Main thread.
#pragma once

#include "LibraryBrowser/FirstRunPolicy.h"
#include "Shell/Welcome/WelcomeModels.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace AudioCore {
class MprisNowPlayingCenter;
}
namespace FolderBackendKit {
class FolderSettingsModel;
}
namespace LibraryBrowser {
class LibraryFallbackController;
class LibrarySourceController;
class OutputPickerModel;
}
namespace LocalPlayback {
class QueueAutosaver;
}
namespace MusicAssistantKit {
class MusicAssistantDiscoveryModel;
class MusicAssistantSelectionController;
class MusicAssistantSettingsModel;
}

namespace Support {
class Clock;
class Defaults;
class Sleeper;
}

namespace Tavlen {

class AppMenus;
class AppServices;
class DesktopWorkspace;
class PanelService;
class SendspinController;
class MusicAssistantSelectionState;
class UpdateCommands;
class SoftwareUpdater;
class PlayerModel;
class QtDockingDesktop;
class QuitController;
class SkinWindowController;
class WelcomeWindowController;
class WindowDockingCoordinator;
class WindowPlacer;
class WindowRegistry;

class AppDelegate final : public QObject {
    Q_OBJECT

public:
    // What the shell is built over. AppServices gives every object; a shell over a test model
    // gives the welcome models and leaves out what it has no real object for: the library window
    // is then not built, the Settings tabs show nothing of it, and nothing follows the desktop's
    // media controls.
    struct Services {
        PlayerModel& model;
        // The clocks the skinned windows run on, the model's own: steady instants and waits, and
        // the wall date of the time display.
        Support::Clock& clock;
        Support::Sleeper& sleeper;
        std::function<std::chrono::system_clock::time_point()> wallClock;
        // The welcome window's models; the launch's default skins folder comes from its skin
        // library.
        WelcomeModels welcome = {};
        // The folder panel of the Settings window's Library tab.
        PanelService* panels = nullptr;
        LibraryBrowser::LibrarySourceController* sources = nullptr;
        LibraryBrowser::LibraryFallbackController* fallback = nullptr;
        LibraryBrowser::OutputPickerModel* outputPicker = nullptr;
        QString musicAssistantID = {};
        FolderBackendKit::FolderSettingsModel* folderSettings = nullptr;
        MusicAssistantKit::MusicAssistantSettingsModel* musicAssistantSettings = nullptr;
        MusicAssistantKit::MusicAssistantSelectionController* selection = nullptr;
        MusicAssistantKit::MusicAssistantDiscoveryModel* discovery = nullptr;
        SendspinController* sendspinController = nullptr;
        AudioCore::MprisNowPlayingCenter* nowPlayingCenter = nullptr;
        // Keeps the saved queue; flushed at quit. None: nothing is saved.
        LocalPlayback::QueueAutosaver* queueAutosaver = nullptr;
        // The desktop as the model reaches it; its quit requests come here.
        DesktopWorkspace* workspace = nullptr;
        // The software updater behind "Check for Updates…" and the Settings window's Updates
        // tab; none leaves the item disabled and the tab empty.
        SoftwareUpdater* updater = nullptr;

        // Every object of the application's composition root.
        static Services of(AppServices& services);
    };

    // The facts of the first-run decision, read from `defaults` alone.
    static LibraryBrowser::FirstRunState firstRunState(const Support::Defaults& defaults);

    // `terminate` ends the event loop (QCoreApplication::quit when empty); tests record it.
    explicit AppDelegate(Services services, std::function<void()> terminate = {}, QObject* parent = nullptr);
    ~AppDelegate() override;

    PlayerModel& model() const { return services_.model; }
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
    std::function<void()> libraryFolderChooser();
    // The library window's discovery banner.
    std::function<QWidget*(QWidget*)> discoveryBannerFactory();
    void prepare(SkinWindowController& controller);

    Services services_;
    PlayerModel* model_;
    std::unique_ptr<UpdateCommands> updateCommands_;
    std::unique_ptr<QtDockingDesktop> desktop_;
    std::unique_ptr<WindowRegistry> registry_;
    std::unique_ptr<WindowPlacer> placer_;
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
