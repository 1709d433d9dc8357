// The player model over fakes, for the application's tests and benchmarks: a real Player from the
// shared rig (manual render output), a real Now Playing bridge on the fake centres, two fake music
// backends ("folder" for This Mac's own queue and every This Mac volume or balance, and
// "musicAssistant"), the real feed state and router, the real library source controller,
// fallback controller and output picker over the two fake backends, the real visualizer and skin
// objects over fakes (see below), the real server selection, a fake per port, in-memory defaults,
// the rig's manual clock as clock and sleeper, and a wall clock that moves with it. The fixture
// owns the local playback stack, which outlives the model.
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
#include "FolderBackendKitTestSupport/FakeFolderWatcher.h"
#include "LibraryBrowser/LibraryBrowserModel.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "LibraryBrowser/OutputPickerModel.h"
#include "LibraryBrowser/PlaybackRouter.h"
#include "LibraryBrowser/ThisMacFeedState.h"
#include "LocalPlayback/QueueStore.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "MusicAssistantKit/Discovery/MusicAssistantServerSelector.h"
#include "MusicAssistantKitTestSupport/FakeNetworkChanges.h"
#include "MusicAssistantKitTestSupport/FakeWiFiNetwork.h"
#include "MusicAssistantKitTestSupport/ScriptedServerInfoFetch.h"
#include "MusicBackendKitTestSupport/FakeMusicBackend.h"
#include "MusicBackendKitTestSupport/SharedCallLog.h"
#include "PlayerModel/PlayerModel.h"
#include "PlayerModel/WindowState.h"
#include "SkinBrowserTestSupport/FakeIndexProvider.h"
#include "SkinBrowserTestSupport/FakeMuseumDownloader.h"
#include "SkinBrowserTestSupport/FakeMuseumPaging.h"
#include "SkinBrowserTestSupport/FakeScreenshots.h"
#include "SkinBrowserTestSupport/FakeSkinIndexReading.h"
#include "SkinBrowserTestSupport/FakeThumbnails.h"
#include "SkinLibraryTestSupport/FakeSkinIngester.h"
#include "Support/InMemoryDefaults.h"
#include "TavlenTestSupport/FakePanelService.h"
#include "TavlenTestSupport/FakeSendspinSessions.h"
#include "TavlenTestSupport/FakeSkinIndexOpener.h"
#include "TavlenTestSupport/FakeWorkspace.h"
#include "TavlenTestSupport/ManualFrameTicker.h"
#include "TavlenTestSupport/MusicAssistantServerRig.h"
#include "TavlenTestSupport/ScriptedVisualizerSource.h"
#include "TestSupport/RunTask.h"
#include "Visualizer/VisualizerModel.h"

#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>

namespace LibraryBrowser {
class LibrarySourceController;
}
namespace LocalPlayback {
class QueueAutosaver;
}
namespace Tavlen {
class NowPlayingRouting;
class SkinBrowsers;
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
        // The library grid reads the skin library's own index, as in the application, in place of
        // `skinReader`.
        bool skinGridOverTheLibrary = false;
        // The "folder" source browses this backend (a real folder backend) in place of `folder`,
        // which still stands for This Mac's playback.
        std::shared_ptr<MusicBackendKit::MusicBackend> folderLibrary;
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
    // The skin library's home folder and index file, apart from the model's temporary folder.
    QTemporaryDir skinFiles;
    std::shared_ptr<MusicBackendKitTestSupport::FakeMusicBackend> folder;
    std::shared_ptr<MusicBackendKitTestSupport::FakeMusicBackend> musicAssistant;
    std::shared_ptr<LibraryBrowser::ThisMacFeedState> feedState;
    // The visualizer: a real model over a player state the test sets, ticked by hand.
    ScriptedVisualizerSource visualizerSource;
    ManualFrameTicker* visualizerTicker = nullptr; // owned by the visualizer
    std::shared_ptr<Tavlen::VisualizerModel> visualizer;
    // The active library: the source controller over "musicAssistant" (the default) and "folder"
    // (set up while `folderConfigured`), whose browser models are real LibraryBrowserModels made with
    // `browserSettings` as they stand when each is made.
    struct BrowserSettings {
        qint64 pageSize = 100;
        std::chrono::milliseconds searchDelay{300};
        qint64 searchLimit = 50;
    };
    BrowserSettings browserSettings;
    // Whether the "musicAssistant" and "folder" sources count as set up, read at each check.
    bool musicAssistantConfigured = true;
    bool folderConfigured = true;
    // The sources the fallback probed, by id, in order. A probe connects the source's backend, as
    // the application's do; while `probesWait`, it touches no backend and waits until the fallback
    // stops (so a test sees what the model told the fallback without the switches that follow).
    QStringList fallbackProbes;
    bool probesWait = false;
    std::shared_ptr<LibraryBrowser::LibrarySourceController> librarySources;
    std::shared_ptr<FakePanelService> panels;
    std::shared_ptr<FakeWorkspace> workspace;
    // The fallback controller over the source controller (the model starts it at launch), and how
    // often the model made the museum's services.
    std::shared_ptr<LibraryBrowser::LibraryFallbackController> fallback;
    int museumFactoryCalls = 0;
    // The outputs: the real Music Assistant backend whose connection states and playback activity
    // the model follows (over the scripted server, on the rig's clock), the picker, This Mac's real
    // Sendspin player (in the model's local playback stack, over the rig's player and
    // `sendspinSessions`) and the server selection; `callLog` is shared by the two backend fakes.
    std::shared_ptr<MusicBackendKitTestSupport::SharedCallLog> callLog;
    MusicAssistantServerRig musicAssistantServer{rig.clock};
    // The server reports `activity`; true once the model has taken it.
    bool serverReports(const QList<MusicBackendKit::OutputActivity>& activity);
    // The output picker over "musicAssistant", connected while `musicAssistantConnected`; each
    // refresh while connected lists the fake's outputs (one `outputs` call).
    bool musicAssistantConnected = true;
    std::shared_ptr<LibraryBrowser::OutputPickerModel> outputPicker;
    FakeSendspinSessions sendspinSessions;
    SendspinPlayback::SendspinPlayer* sendspin = nullptr;
    // A Sendspin stream feeds This Mac's engine, begun without the model hearing of it (the
    // player's signals are held meanwhile); starts a session first when none runs. False when
    // the engine never took the stream.
    bool streamIntoThisMac();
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
    // The saved queue's store (queue.json) and autosaver, restored before the model is built.
    std::optional<LocalPlayback::QueueStore> queueStore;
    std::unique_ptr<LocalPlayback::QueueAutosaver> queueAutosaver;
    // The media commands' routing object, the bridge's command target once the model is built.
    std::unique_ptr<Tavlen::NowPlayingRouting> nowPlayingRouting;
    std::unique_ptr<Tavlen::PlayerModel> model;
    // The active library: makes "musicAssistant" the active source again with a new browser model
    // (page size 50, no search delay, search limit 25) and returns it.
    std::shared_ptr<LibraryBrowser::LibraryBrowserModel> useBrowserModel();
    // The favourite changes the Music Assistant fake received, as "<item> true|false".
    QStringList favoriteCalls() const;

    // Skins: the model's real skin objects. The library grid's model reads `skinReader` (reached
    // through `skinIndexProvider`) and draws `skinThumbnails`; the museum's model pages
    // `museumPaging`, downloads through `museumDownloader` and shows `museumScreenshots`; the
    // SkinLibraryModel `skinLibrary` lives on temporary files (a folder only when stored, its
    // passes over `skinIngester`, its index through `skinIndexOpener`, its folder panel `panels`).
    // Files the library grid trashes are recorded in `skinsTrashed`, not moved.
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
    std::shared_ptr<Tavlen::SkinLibraryModel> skinLibrary;
    // The two grid models over the skin objects above, made as the application makes them.
    std::unique_ptr<Tavlen::SkinBrowsers> skinBrowsers;
    QStringList skinsTrashed;
    // `stored` with `folder` as the skins folder (the library's start-up pass waits for the clock).
    static QVariantMap withSkinsFolder(QVariantMap stored, const QString& folder);
    // The paths, relative to the skins folder, the library grid looked up for skins loaded.
    QStringList skinLookups() const;
    // The steps the library grid asked its index for, in order: "next", "previous", "random".
    QStringList skinSteps() const;

private:
    void makeSkinObjects(Support::Defaults& store, bool gridOverTheLibrary);
    std::optional<Tavlen::PlayerModel::Dependencies> pendingDependencies_;
    void makeLibraryObjects(std::shared_ptr<MusicBackendKit::MusicBackend> folderLibrary);
    LibraryBrowser::LibrarySource::Probe probe(std::shared_ptr<MusicBackendKit::MusicBackend> backend);
    PlayerModelFixture(QVariantMap stored, MusicBackendKit::BackendCapabilities musicAssistantCapabilities,
                       Support::Defaults* store, LaunchSetup launch);
};

} // namespace TavlenTestSupport
