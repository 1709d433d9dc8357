// The player model over fakes, for the application's tests and benchmarks: a real Player from the
// shared rig (manual render output), a real Now Playing bridge on the fake centres, two fake music
// backends ("folder" for This Mac's own queue and every This Mac volume or balance, and
// "musicAssistant"), the real feed state and router, the real server selection, a fake per port,
// in-memory defaults, the rig's manual clock as clock and sleeper, and a wall clock that moves
// with it. The fixture owns the local playback stack, which outlives the model.
//
//   PlayerModelFixture f;
//   f.model->send(TransportCommand::next());
//   TestSupport::runPending();
//   f.transports(*f.folder);               // {"this-mac next"}
//
// Teardown lets pending work run, so no task is left behind for the leak checker.
#pragma once

#include "AudioCoreTestSupport/NowPlayingFakes.h"
#include "AudioCoreTestSupport/PlayerRig.h"
#include "LibraryBrowser/PlaybackRouter.h"
#include "LibraryBrowser/ThisMacFeedState.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "PlayerModel/PlayerModel.h"
#include "Support/InMemoryDefaults.h"
#include "TavlenTestSupport/FakeLibrary.h"
#include "TavlenTestSupport/FakeLibrarySources.h"
#include "TavlenTestSupport/FakePanelService.h"
#include "TavlenTestSupport/FakeVisualizer.h"
#include "TavlenTestSupport/FakeWorkspace.h"
// Files, skins, menus and reactions
#include "TavlenTestSupport/FakeFallback.h"
#include "TavlenTestSupport/FakeMuseumBrowser.h"
#include "TavlenTestSupport/FakeSkinBrowser.h"
#include "TavlenTestSupport/FakeSkinLibrary.h"
#include "TestSupport/RunTask.h"
// Outputs, following and one-owner playback
#include "MusicBackendKitTestSupport/SharedCallLog.h"
#include "TavlenTestSupport/FakeMusicAssistantPort.h"
#include "TavlenTestSupport/FakeOutputPicker.h"
#include "TavlenTestSupport/FakeSendspinPlayer.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "MusicAssistantKit/Discovery/MusicAssistantServerSelector.h"
#include "MusicAssistantKitTestSupport/FakeNetworkChanges.h"
#include "MusicAssistantKitTestSupport/FakeWiFiNetwork.h"
#include "MusicAssistantKitTestSupport/ScriptedServerInfoFetch.h"
// Skins window
#include "SkinBrowserTestSupport/FakeIndexProvider.h"
#include "SkinBrowserTestSupport/FakeMuseumDownloader.h"
#include "SkinBrowserTestSupport/FakeMuseumPaging.h"
#include "SkinBrowserTestSupport/FakeScreenshots.h"
#include "SkinBrowserTestSupport/FakeSkinIndexReading.h"
#include "SkinBrowserTestSupport/FakeThumbnails.h"
#include "SkinLibraryTestSupport/FakeSkinIngester.h"
#include "FolderBackendKitTestSupport/FakeFolderWatcher.h"
#include "TavlenTestSupport/FakeSkinIndexOpener.h"

#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>

namespace LibraryBrowser {
class LibrarySourceController;
}
// Skins window
namespace SkinBrowser {
class MuseumBrowserModel;
class SkinBrowserModel;
} // namespace SkinBrowser
namespace Tavlen {
class SkinLibraryModel;
}

namespace TavlenTestSupport {

class PlayerModelFixture {
public:
    using Date = std::chrono::system_clock::time_point;
    // The wall clock's date when the manual clock reads its start.
    static Date wallStart();

    // Builds the model over `stored` preferences.
    // Equalizer benchmark: `store`, when given, replaces the in-memory defaults as the model's
    // store (a JSON file store, to measure its writes); it must outlive the fixture.
    explicit PlayerModelFixture(QVariantMap stored = {}, Support::Defaults* store = nullptr);
    // The same with the "musicAssistant" backend's capabilities given.
    PlayerModelFixture(QVariantMap stored, MusicBackendKit::BackendCapabilities musicAssistantCapabilities,
                       Support::Defaults* store = nullptr);
    // Launch and wiring: what is on disk and in the keychain before the model is built.
    struct LaunchSetup {
        std::optional<QByteArray> savedQueue; // the bytes of queue.json; none: no file
        bool verifiedServer = false;          // the launch connection runs
        bool deferModel = false;              // buildModel() builds it (the launch benchmark)
        // The active library: a real LibrarySourceController over the two fakes ("musicAssistant"
        // active) behind LibrarySourcesAdapter, in place of the library-sources fake.
        bool realLibrarySources = false;
        // Skins window: real skin browser models and skin library controller (see below).
        bool realSkinBrowsers = false;
    };
    PlayerModelFixture(QVariantMap stored, LaunchSetup launch);
    ~PlayerModelFixture();
    PlayerModelFixture(const PlayerModelFixture&) = delete;
    PlayerModelFixture& operator=(const PlayerModelFixture&) = delete;

    Support::ManualClock& clock() { return rig.clock; }
    Date wallNow() const;

    // The transport calls a backend has received, as "<output> <command>": "kitchen next",
    // "this-mac setVolume 0.5", "this-mac seek 42", "this-mac setShuffle true".
    static QStringList transports(const MusicBackendKitTestSupport::FakeMusicBackend& backend);
    static QString describe(const MusicBackendKit::TransportCommand& command);

    // Selects an output the way the output picker does, for tests: the selected output and a
    // selection of it alone.
    void select(const QString& output);
    // Runs the event loop until the condition holds or `bound` has passed; answers the condition.
    static bool waitUntil(const std::function<bool()>& condition,
                          std::chrono::milliseconds bound = std::chrono::seconds(10));

    AudioCoreTestSupport::PlayerRig rig;
    AudioCoreTestSupport::FakeInfoCenter infoCenter;
    AudioCoreTestSupport::FakeCommandCenter commandCenter;
    Support::InMemoryDefaults defaults;
    QTemporaryDir temporaryFolder;
    std::shared_ptr<MusicBackendKitTestSupport::FakeMusicBackend> folder;
    std::shared_ptr<MusicBackendKitTestSupport::FakeMusicBackend> musicAssistant;
    std::shared_ptr<LibraryBrowser::ThisMacFeedState> feedState;
    std::shared_ptr<FakeVisualizer> visualizer;
    std::shared_ptr<FakeLibrary> library;
    std::shared_ptr<FakeLibrarySources> librarySources;
    std::shared_ptr<FakePanelService> panels;
    std::shared_ptr<FakeWorkspace> workspace;
    // Files, skins, menus and reactions: the browser fakes the factories hand out, and what the
    // factories were given.
    std::shared_ptr<FakeSkinLibrary> skinLibrary;
    std::shared_ptr<FakeSkinBrowser> skinBrowser;
    std::shared_ptr<FakeMuseumBrowser> museumBrowser;
    std::shared_ptr<FakeFallback> fallback;
    std::optional<Tavlen::SkinBrowserActions> skinBrowserActions;
    std::optional<Tavlen::MuseumBrowserActions> museumBrowserActions;
    int museumFactoryCalls = 0;
    // Outputs, following and one-owner playback: the Music Assistant backend's own operations,
    // the picker, the Sendspin player and the server selection; `callLog` is shared by the two
    // backend fakes and the Music Assistant port fake.
    std::shared_ptr<MusicBackendKitTestSupport::SharedCallLog> callLog;
    std::shared_ptr<FakeMusicAssistantPort> musicAssistantPort;
    std::shared_ptr<FakeOutputPicker> outputPicker;
    std::shared_ptr<FakeSendspinPlayer> sendspin;
    // The server selection: the real controller over the servers stored in the model's defaults,
    // a fake Wi-Fi network and network changes, and scripted "/info" answers on the manual clock
    // (probes time out after 3 s, a network change settles after 2 s).
    MusicAssistantKitTestSupport::FakeWiFiNetwork wifi;
    MusicAssistantKitTestSupport::FakeNetworkChanges networkChanges;
    MusicAssistantKitTestSupport::ScriptedServerInfoFetch serverInfo{rig.clock};
    std::unique_ptr<MusicAssistantKit::MusicAssistantServerSelector> serverSelector;
    std::unique_ptr<MusicAssistantKit::MusicAssistantSelectionController> serverSelection;
    // The model's Now Playing bridge, while the model has it.
    std::weak_ptr<AudioCore::NowPlayingBridge> nowPlayingBridge;
    // Launch and wiring: queue.json in the temporary folder, This Mac's output over the rig's
    // player (owned by the model).
    QString queueFile() const;
    LocalPlayback::LocalPlayerOutput* localOutput = nullptr;
    // Builds the model from the dependencies kept by a deferred setup; once.
    void buildModel();
    // The rig's player, owned by the local playback stack, which outlives the model.
    AudioCore::Player* player = nullptr;
    LocalPlayback::LocalPlaybackStack localPlayback;
    std::unique_ptr<Tavlen::PlayerModel> model;
    // The active library: puts a real browser model over the Music Assistant fake behind the
    // library fake and returns it (page size 50, no search delay, search limit 25).
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> useBrowserModel();
    // With LaunchSetup::realLibrarySources: the controller behind the model's library port.
    std::shared_ptr<LibraryBrowser::LibrarySourceController> sourceController;

    // Skins window: with LaunchSetup::realSkinBrowsers the three skin ports are the production
    // adapters over real objects: the library grid's SkinBrowserModel over `skinReader` (reached
    // through `skinIndexProvider`; pages of 200, prefetch 40, search delay 150 ms on the manual
    // clock) and `skinThumbnails`; the museum's MuseumBrowserModel over `museumPaging`,
    // `museumDownloader` and `museumScreenshots` with the player model's actions and constants; a
    // SkinLibraryModel on temporary files (no folder stored, its passes over `skinIngester`, its
    // index through `skinIndexOpener`, its folder panel `panels`). Skin files the models apply and
    // files the library model trashes are recorded, not loaded or moved.
    std::shared_ptr<SkinBrowserTestSupport::FakeSkinIndexReading> skinReader;
    std::shared_ptr<SkinBrowserTestSupport::FakeIndexProvider> skinIndexProvider;
    std::shared_ptr<SkinBrowserTestSupport::FakeThumbnails> skinThumbnails;
    std::shared_ptr<SkinBrowserTestSupport::FakeMuseumPaging> museumPaging;
    std::shared_ptr<SkinBrowserTestSupport::FakeMuseumDownloader> museumDownloader;
    std::shared_ptr<SkinBrowserTestSupport::FakeScreenshots> museumScreenshots;
    std::shared_ptr<SkinLibraryTestSupport::FakeSkinIngester> skinIngester;
    FakeSkinIndexOpener skinIndexOpener;
    // The skins folder's watchers; fire() stands for a change in the folder.
    FolderBackendKitTestSupport::FakeFolderWatcher::Factory skinWatchers;
    std::shared_ptr<Tavlen::SkinLibraryModel> realSkinLibrary;
    QStringList skinsApplied;
    QStringList skinsTrashed;
    // The real models behind the ports (the museum's is made by this call when it is not yet).
    SkinBrowser::SkinBrowserModel& skinBrowserModel();
    SkinBrowser::MuseumBrowserModel& museumBrowserModel();

private:
    void makeRealSkinBrowsers();
    std::optional<Tavlen::PlayerModel::Dependencies> pendingDependencies_;
    std::shared_ptr<Tavlen::LibrarySourcesPort> realLibrarySources();
    PlayerModelFixture(QVariantMap stored, MusicBackendKit::BackendCapabilities musicAssistantCapabilities,
                       Support::Defaults* store, LaunchSetup launch);
};

} // namespace TavlenTestSupport
