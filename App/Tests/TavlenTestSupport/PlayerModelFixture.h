// The player model over fakes, for the application's tests and benchmarks: a real Player from the
// shared rig (manual render output), a real Now Playing bridge on the fake centres, two fake music
// backends ("folder" for This Mac's own queue and every This Mac volume or balance, and
// "musicAssistant"), the real feed state and router, the real library source controller,
// fallback controller and output picker over the two fake backends, a fake per port, in-memory
// defaults, the rig's manual clock as clock and sleeper, and a wall clock that moves with it.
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
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "LibraryBrowser/OutputPickerModel.h"
#include "LibraryBrowser/PlaybackRouter.h"
#include "LibraryBrowser/ThisMacFeedState.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "PlayerModel/PlayerModel.h"
#include "Support/InMemoryDefaults.h"
#include "TavlenTestSupport/FakePanelService.h"
#include "TavlenTestSupport/FakeVisualizer.h"
#include "TavlenTestSupport/FakeWorkspace.h"
// Files, skins, menus and reactions
#include "TavlenTestSupport/FakeMuseumBrowser.h"
#include "TavlenTestSupport/FakeSkinBrowser.h"
#include "TavlenTestSupport/FakeSkinLibrary.h"
#include "TestSupport/RunTask.h"
// Outputs, following and one-owner playback
#include "MusicBackendKitTestSupport/SharedCallLog.h"
#include "TavlenTestSupport/FakeMusicAssistantPort.h"
#include "TavlenTestSupport/FakeSendspinPlayer.h"
#include "TavlenTestSupport/FakeServerSelection.h"
// Music Assistant settings
#include "TavlenTestSupport/FakeMusicAssistantSettings.h"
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
    // The active library: the source controller over "musicAssistant" (the default) and "folder"
    // (always set up), whose browser models are real LibraryBrowserModels made with
    // `browserSettings` as they stand when each is made.
    struct BrowserSettings {
        qint64 pageSize = 100;
        std::chrono::milliseconds searchDelay{300};
        qint64 searchLimit = 50;
    };
    BrowserSettings browserSettings;
    // Whether the "musicAssistant" source counts as set up, read at each check.
    bool musicAssistantConfigured = true;
    // The sources the fallback probed, by id, in order. A probe connects the source's backend, as
    // the application's do; while `probesWait`, it touches no backend and waits until the fallback
    // stops (so a test sees what the model told the fallback without the switches that follow).
    QStringList fallbackProbes;
    bool probesWait = false;
    std::shared_ptr<LibraryBrowser::LibrarySourceController> librarySources;
    std::shared_ptr<FakePanelService> panels;
    std::shared_ptr<FakeWorkspace> workspace;
    // Files, skins, menus and reactions: the browser fakes the factories hand out, and what the
    // factories were given.
    std::shared_ptr<FakeSkinLibrary> skinLibrary;
    std::shared_ptr<FakeSkinBrowser> skinBrowser;
    std::shared_ptr<FakeMuseumBrowser> museumBrowser;
    // The fallback controller over the source controller; the model starts it at launch.
    std::shared_ptr<LibraryBrowser::LibraryFallbackController> fallback;
    std::optional<Tavlen::SkinBrowserActions> skinBrowserActions;
    std::optional<Tavlen::MuseumBrowserActions> museumBrowserActions;
    int museumFactoryCalls = 0;
    // Outputs, following and one-owner playback: the Music Assistant backend's own operations,
    // the picker, the Sendspin player and the server selection; `callLog` is shared by the two
    // backend fakes and the Music Assistant port fake.
    std::shared_ptr<MusicBackendKitTestSupport::SharedCallLog> callLog;
    std::shared_ptr<FakeMusicAssistantPort> musicAssistantPort;
    // The output picker over "musicAssistant", connected while `musicAssistantConnected`; each
    // refresh while connected lists the fake's outputs (one `outputs` call).
    bool musicAssistantConnected = true;
    std::shared_ptr<LibraryBrowser::OutputPickerModel> outputPicker;
    std::shared_ptr<FakeSendspinPlayer> sendspin;
    std::shared_ptr<FakeServerSelection> serverSelection;
    // The model's Now Playing bridge, while the model has it.
    std::weak_ptr<AudioCore::NowPlayingBridge> nowPlayingBridge;
    // Launch and wiring: queue.json in the temporary folder, This Mac's output over the rig's
    // player (owned by the model).
    QString queueFile() const;
    LocalPlayback::LocalPlayerOutput* localOutput = nullptr;
    // Builds the model from the dependencies kept by a deferred setup; once.
    void buildModel();
    // The rig's player, owned by the model.
    AudioCore::Player* player = nullptr;
    std::unique_ptr<Tavlen::PlayerModel> model;
    // The active library: makes "musicAssistant" the active source again with a new browser model
    // (page size 50, no search delay, search limit 25) and returns it.
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> useBrowserModel();
    // The favourite changes the Music Assistant fake received, as "<item> true|false".
    QStringList favoriteCalls() const;
    // Music Assistant settings: the port the launch hooks to the server selection.
    std::shared_ptr<FakeMusicAssistantSettings> musicAssistantSettings = std::make_shared<FakeMusicAssistantSettings>();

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
    void makeLibraryObjects();
    LibraryBrowser::LibrarySource::Probe probe(std::shared_ptr<MusicBackendKitTestSupport::FakeMusicBackend> backend);
    PlayerModelFixture(QVariantMap stored, MusicBackendKit::BackendCapabilities musicAssistantCapabilities,
                       Support::Defaults* store, LaunchSetup launch);
};

} // namespace TavlenTestSupport
