// The application's composition root: builds every engine, backend and model the player uses, in
// launch order and with its constants, restores the saved queue, wires the packages to one another
// in one place (connectPackages), then builds the player model over them (the model restores its
// state and starts: PlayerModelLaunch.cpp), makes the routing object the Now Playing bridge's
// command target, and builds the software updater, which the model reads for the main menu's
// "Check for Updates…".
//
// Ownership: the members are declared in dependency order, so construction runs top to bottom
// and teardown bottom to top. The player model is declared last and goes first (it clears the
// bridge's command target before the routing object goes); the queue's autosaver goes before the
// stack's output; the local playback stack goes last of the objects over its player and output
// (the folder backend holds the output, the Now Playing bridge observes the player); the system
// adapters outlive the selection, settings and discovery models that hold them by reference; the
// MPRIS centre outlives the bridge over it; the updater, built after the model, is declared
// before it, so it outlives the model that reads it.
//
// The Music Assistant backend takes its server from the selection controller, over the system
// adapters (App/System/).
//
// Main thread, once per process.
#pragma once

#include "AudioCore/Player/Player.h"
#include "LocalPlayback/LocalPlaybackStack.h"
#include "LocalPlayback/QueueStore.h"

#include <QString>

#include <chrono>
#include <memory>

namespace AudioCore {
class MprisNowPlayingCenter;
class NowPlayingBridge;
}
namespace FolderBackendKit {
class FolderBackend;
class FolderSettingsModel;
}
namespace LocalPlayback {
class QueueAutosaver;
}
namespace LibraryBrowser {
class LibraryFallbackController;
class LibrarySourceController;
class OutputPickerModel;
class PlaybackRouter;
class ThisMacFeedState;
}
namespace MusicAssistantKit {
class MusicAssistantActiveServer;
class MusicAssistantBackend;
class MusicAssistantDiscoveryModel;
class MusicAssistantSelectionController;
class MusicAssistantServerSelector;
class MusicAssistantSettingsModel;
}
namespace Support {
class Defaults;
class Sleeper;
}

namespace Tavlen {

class DesktopWorkspace;
class NowPlayingRouting;
class PlayerModel;
class PlayerVisualizerSource;
class QtPanelService;
class SendspinController;
class SkinBrowsers;
class SkinLibraryModel;
class SkinThumbnailAdapter;
class SoftwareUpdater;
class SleepWakeSource;
class SystemNetworkEvents;
class SystemServiceBrowser;
class SystemWiFiNetwork;
class VisualizerModel;

class AppServices {
public:
    // What differs from a desktop start; empty members take the production choice.
    struct Environment {
        // The device the player renders to; empty: the sound server. A headless start passes a
        // factory of AudioCore::NullOutput.
        AudioCore::Player::OutputFactory outputFactory;
        // The skin library controller's start-up wait; null: the system clock.
        Support::Sleeper* skinLibrarySleeper = nullptr;
    };

    // Music folder backend.
    static constexpr int folderConcurrentReads = 4;
    static constexpr std::chrono::milliseconds folderWatcherLatency{2000};
    static constexpr std::chrono::milliseconds folderRescanDelay{2000};
    // Library sources.
    static constexpr qint64 libraryPageSize = 100;
    static constexpr std::chrono::milliseconds librarySearchDelay{300};
    static constexpr qint64 librarySearchLimit = 50;
    // Saved queue.
    static constexpr std::chrono::milliseconds queueAutosaveDelay{1000};
    // Server selection: probe timeouts and the quiet period after a network change.
    static constexpr std::chrono::seconds selectionProbeTimeout{3};
    static constexpr std::chrono::seconds selectionDebounce{2};
    static constexpr std::chrono::seconds discoveryProbeTimeout{3};
    // Skin library: the first pass over a stored folder waits this long after launch; the
    // thumbnail cache's limits.
    static constexpr std::chrono::milliseconds skinLibraryStartupDelay{2000};
    static constexpr qint64 skinThumbnailMemoryCount = 256;
    static constexpr qint64 skinThumbnailMemoryBytes = 50331648;
    static constexpr qint64 skinThumbnailDiskBytes = 1073741824;

    // Builds everything over the process's defaults and clocks, then the player model.
    AppServices();
    explicit AppServices(Environment environment);
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    // The process's user-defaults store (JsonFileDefaults at its standard path), made on first use.
    static Support::Defaults& standardDefaults();

    PlayerModel& model() const { return *model_; }
    LibraryBrowser::LibrarySourceController& sources() const { return *sources_; }
    LibraryBrowser::LibraryFallbackController& fallback() const { return *fallback_; }
    LibraryBrowser::OutputPickerModel& outputPicker() const { return *outputPicker_; }
    FolderBackendKit::FolderSettingsModel& folderSettings() const { return *folderSettings_; }
    MusicAssistantKit::MusicAssistantBackend& musicAssistant() const { return *musicAssistant_; }
    MusicAssistantKit::MusicAssistantSettingsModel& musicAssistantSettings() const { return *musicAssistantSettings_; }
    MusicAssistantKit::MusicAssistantSelectionController& selection() const { return *selection_; }
    MusicAssistantKit::MusicAssistantDiscoveryModel& discovery() const { return *discovery_; }
    SystemWiFiNetwork& wifi() const { return *wifi_; }
    SendspinController& sendspinController() const { return *sendspinController_; }
    SkinLibraryModel& skinLibrary() const { return *skinLibrary_; }
    AudioCore::MprisNowPlayingCenter& nowPlayingCenter() const { return *nowPlayingCenter_; }
    QtPanelService& panels() const { return *panels_; }
    DesktopWorkspace& workspace() const { return *workspace_; }
    SkinBrowsers& skinBrowsers() const { return *skinBrowsers_; }
    // Null when no queue store could be made.
    LocalPlayback::QueueAutosaver* queueAutosaver() const { return queueAutosaver_.get(); }
    SoftwareUpdater& updater() const { return *updater_; }

    // The saved queue goes into This Mac's output, then its autosaver starts with the restored
    // queue as baseline; entries that could not be restored leave the file at once. An unreadable
    // file is logged and moved aside by the store (setAside), so the next launch finds none.
    struct RestoredQueue {
        std::unique_ptr<LocalPlayback::QueueAutosaver> autosaver;
        bool setAside = false;
    };
    static RestoredQueue restoreSavedQueue(LocalPlayback::LocalPlaybackStack& localPlayback,
                                           LocalPlayback::QueueStore& store, std::chrono::milliseconds autosaveDelay,
                                           Support::Sleeper& sleeper);

    // The hooks between packages, each over the package objects alone.
    // A saved server list makes the selection read it again.
    static void connectSettingsToSelection(MusicAssistantKit::MusicAssistantSettingsModel& settings,
                                           MusicAssistantKit::MusicAssistantSelectionController& selection);
    // A configured server that discovery found at a new address goes to the settings model.
    static void connectDiscoveryToSettings(MusicAssistantKit::MusicAssistantDiscoveryModel& discovery,
                                           MusicAssistantKit::MusicAssistantSettingsModel& settings);
    // After the handler the sources have (the fallback's), which runs first: a Music Assistant
    // source that reports its server unreachable, in either phase, makes the selection give the
    // server up and choose another.
    static void connectFailuresToSelection(LibraryBrowser::LibrarySourceController& sources,
                                           MusicAssistantKit::MusicAssistantSelectionController& selection,
                                           const QString& musicAssistantID);
    // A music folder chosen or cleared while the folder is the active source rebuilds its browser
    // model, so the library window shows the new folder (or its empty state) at once instead of
    // the lists and failures of the folder that went.
    static void connectFolderToSources(FolderBackendKit::FolderSettingsModel& folderSettings,
                                       LibraryBrowser::LibrarySourceController& sources, const QString& folderID);
    // A change of the server in use stops the Sendspin session (to restart on the new server
    // once the backend connects to it), before the outputs' controller handles the change.
    static void connectSelectionToSendspin(MusicAssistantKit::MusicAssistantSelectionController& selection,
                                           SendspinController& sendspin);
    // After a wake the selection chooses again, then the fallback probes again at once.
    static void connectWakeToSelection(SleepWakeSource& sleepWake,
                                       MusicAssistantKit::MusicAssistantSelectionController& selection,
                                       LibraryBrowser::LibraryFallbackController& fallback);
    // A token save that failed with the Settings window closed (the save its closing made) is
    // told as the player's notice.
    static void connectTokenFailuresToNotices(MusicAssistantKit::MusicAssistantSettingsModel& settings,
                                              PlayerModel& model);
    static QString tokenNotSavedNotice();
    // A finished pass over the skins folder makes both skin grids read the index again; a skin
    // the library grid moved to the trash changes what the museum grid marks as downloaded.
    static void connectSkinLibraryToBrowsers(SkinLibraryModel& skinLibrary, SkinBrowsers& browsers);
    // Any preference write makes the fallback read which sources are set up again. Coalesced: any
    // number of writes in one event-loop turn give one settingsChanged() in the next turn, so a
    // write made while the fallback re-reads cannot re-enter it, and an equalizer drag (one write
    // per step) costs one re-read per turn.
    static void connectDefaultsToFallback(Support::Defaults& defaults,
                                          LibraryBrowser::LibraryFallbackController& fallback);

private:
    void connectPackages();

    Support::Defaults& defaults_;
    LocalPlayback::LocalPlaybackStack localPlayback_;
    std::unique_ptr<PlayerVisualizerSource> visualizerSource_;
    std::shared_ptr<VisualizerModel> visualizer_;
    std::shared_ptr<FolderBackendKit::FolderBackend> folderBackend_;
    std::shared_ptr<FolderBackendKit::FolderSettingsModel> folderSettings_;
    std::shared_ptr<MusicAssistantKit::MusicAssistantActiveServer> musicAssistantActive_;
    std::unique_ptr<SystemWiFiNetwork> wifi_;
    std::unique_ptr<SystemNetworkEvents> networkEvents_;
    std::shared_ptr<SystemServiceBrowser> serviceBrowser_;
    std::unique_ptr<MusicAssistantKit::MusicAssistantServerSelector> selector_;
    std::unique_ptr<MusicAssistantKit::MusicAssistantSelectionController> selection_;
    std::unique_ptr<MusicAssistantKit::MusicAssistantDiscoveryModel> discovery_;
    std::shared_ptr<SleepWakeSource> sleepWake_;
    std::shared_ptr<MusicAssistantKit::MusicAssistantBackend> musicAssistant_;
    std::unique_ptr<MusicAssistantKit::MusicAssistantSettingsModel> musicAssistantSettings_;
    std::shared_ptr<LibraryBrowser::LibrarySourceController> sources_;
    std::shared_ptr<LibraryBrowser::LibraryFallbackController> fallback_;
    std::shared_ptr<LibraryBrowser::ThisMacFeedState> feedState_;
    std::shared_ptr<LibraryBrowser::PlaybackRouter> router_;
    std::unique_ptr<SendspinController> sendspinController_;
    std::shared_ptr<LibraryBrowser::OutputPickerModel> outputPicker_;
    std::unique_ptr<AudioCore::MprisNowPlayingCenter> nowPlayingCenter_;
    std::shared_ptr<AudioCore::NowPlayingBridge> nowPlayingBridge_;
    std::shared_ptr<QtPanelService> panels_;
    std::shared_ptr<DesktopWorkspace> workspace_;
    std::shared_ptr<SkinLibraryModel> skinLibrary_;
    std::shared_ptr<SkinThumbnailAdapter> skinThumbnails_;
    std::unique_ptr<SkinBrowsers> skinBrowsers_;
    std::optional<LocalPlayback::QueueStore> queueStore_;
    std::unique_ptr<LocalPlayback::QueueAutosaver> queueAutosaver_;
    std::unique_ptr<NowPlayingRouting> nowPlayingRouting_;
    std::unique_ptr<SoftwareUpdater> updater_;
    std::unique_ptr<PlayerModel> model_;
};

} // namespace Tavlen
