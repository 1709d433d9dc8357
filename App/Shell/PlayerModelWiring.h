// The production wiring of the player model (launch steps 1–20): every engine, backend and model
// the application uses, built in order with its constants and handed to the model as its
// Dependencies. The constructor then restores and starts (PlayerModelLaunch.cpp).
//
// The Music Assistant backend takes its server from the selection controller, over the system
// adapters (App/System/).
//
// Main thread, once per process (makeStandard).
#pragma once

#include "AudioCore/Player/Player.h"
#include "PlayerModel/PlayerModel.h"

#include <chrono>
#include <memory>

namespace AudioCore {
class MprisNowPlayingCenter;
}
namespace FolderBackendKit {
class FolderBackend;
class FolderSettingsModel;
}
namespace LibraryBrowser {
class LibraryFallbackController;
class LibrarySourceController;
class OutputPickerModel;
}
namespace MusicAssistantKit {
class MusicAssistantBackend;
// Music Assistant settings
class MusicAssistantSettingsModel;
// Server selection and system adapters
class MusicAssistantDiscoveryModel;
class MusicAssistantSelectionController;
class MusicAssistantServerSelector;
}

namespace Tavlen {

// Skin library controller
class SkinLibraryModel;
// Server selection and system adapters
class SleepWakeSource;
class SystemNetworkEvents;
class SystemServiceBrowser;
class SystemWiFiNetwork;

struct WiringOptions {
    // The device the player renders to; empty: the sound server. A headless start passes a
    // factory of AudioCore::NullOutput.
    AudioCore::Player::OutputFactory outputFactory;
    // Skin library controller: the sleeper of its start-up wait; null: the system clock.
    Support::Sleeper* skinLibrarySleeper = nullptr;
};

// The production objects the model keeps behind its ports and gives out by getter. Declared in
// dependency order, so teardown runs from the output picker back to the folder backend.
struct WiredCollaborators {
    // The desktop's media controls; the Now Playing bridge holds them too.
    std::shared_ptr<AudioCore::MprisNowPlayingCenter> nowPlayingCenter;
    std::shared_ptr<FolderBackendKit::FolderBackend> folderBackend;
    std::shared_ptr<FolderBackendKit::FolderSettingsModel> folderSettings;
    std::shared_ptr<MusicAssistantKit::MusicAssistantBackend> musicAssistant;
    std::shared_ptr<LibraryBrowser::LibrarySourceController> sources;
    std::shared_ptr<LibraryBrowser::LibraryFallbackController> fallback;
    std::shared_ptr<LibraryBrowser::OutputPickerModel> outputPicker;
    // Music Assistant settings
    std::shared_ptr<MusicAssistantKit::MusicAssistantSettingsModel> musicAssistantSettings;
    // Skin library controller
    std::shared_ptr<SkinLibraryModel> skinLibrary;
    // Server selection and system adapters: the adapters outlive the selection controller, the
    // settings model and the discovery model that hold them by reference; the wake source feeds
    // the selection.
    std::shared_ptr<SystemWiFiNetwork> wifi;
    std::shared_ptr<SystemNetworkEvents> networkEvents;
    std::shared_ptr<SystemServiceBrowser> serviceBrowser;
    std::shared_ptr<MusicAssistantKit::MusicAssistantServerSelector> selector;
    std::shared_ptr<MusicAssistantKit::MusicAssistantSelectionController> selection;
    std::shared_ptr<MusicAssistantKit::MusicAssistantDiscoveryModel> discovery;
    std::shared_ptr<SleepWakeSource> sleepWake;
};

class PlayerModelWiring {
public:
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
    // Server selection and system adapters: probe timeouts and the quiet period after a change.
    static constexpr std::chrono::seconds selectionProbeTimeout{3};
    static constexpr std::chrono::seconds selectionDebounce{2};
    static constexpr std::chrono::seconds discoveryProbeTimeout{3};
    // Skin library controller: the first pass over a stored folder waits this long after launch;
    // the thumbnail cache's limits.
    static constexpr std::chrono::milliseconds skinLibraryStartupDelay{2000};
    static constexpr qint64 skinThumbnailMemoryCount = 256;
    static constexpr qint64 skinThumbnailMemoryBytes = 50331648;
    static constexpr qint64 skinThumbnailDiskBytes = 1073741824;

    // Steps 1–20 over the process's defaults and clocks.
    static PlayerModel::Dependencies build(const WiringOptions& options);

    // The process's user-defaults store (JsonFileDefaults at its standard path), made on first use.
    static Support::Defaults& standardDefaults();
};

} // namespace Tavlen
