#include "PlayerModelWiring.h"

#include "MuseumWiring.h"
#include "Adapters/MusicAssistantPortAdapter.h"
#include "Adapters/ServerSelectionAdapter.h"
#include "AudioCore/Import/LocalTrackLoader.h"
#include "AudioCore/NowPlaying/MprisNowPlayingCenter.h"
#include "AudioCore/NowPlaying/NowPlayingBridge.h"
#include "DesktopWorkspace.h"
#include "FolderBackendKit/FolderBackend.h"
#include "FolderBackendKit/FolderIndexCache.h"
#include "FolderBackendKit/FolderIndexer.h"
#include "FolderBackendKit/FolderSettingsModel.h"
#include "FolderBackendKit/InotifyFolderWatcher.h"
#include "System/LegacyDataCleanup.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "LibraryBrowser/LibrarySource.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "LibraryBrowser/OutputPickerModel.h"
#include "LibraryBrowser/PlaybackRouter.h"
#include "LibraryBrowser/RetrySchedule.h"
#include "LibraryBrowser/SourceProbes.h"
#include "LibraryBrowser/ThisMacFeedState.h"
#include "LocalPlayback/LocalPlaybackStack.h"
#include "LocalPlayback/LocalPlayerOutput.h"
#include "MusicAssistantKit/Backend/MANowPlayingPolicy.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"
#include "MusicAssistantKit/Settings/KeychainMusicAssistantTokenStore.h"
#include "MusicAssistantKit/Settings/KeychainQueue.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerStore.h"
#include "MusicAssistantKit/Transport/URLSessionHTTPTransport.h"
#include "MusicAssistantKit/Transport/URLSessionWebSocketTransportFactory.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicLibraryKit/ArtworkCache.h"
#include "System/LogindSleepWakeSource.h"
#include "Widgets/QtPanelService.h"
#include "Controllers/SendspinController.h"
#include "PlayerModel/LibraryBrowserModels.h"
#include "SendspinPlayback/SendspinPlayer.h"
#include "SkinKit/Vis/VisRenderer.h"
#include "Support/AppPaths.h"
#include "Support/JsonFileDefaults.h"
#include "Support/SystemClock.h"
#include "Visualizer/PlayerVisualizerSource.h"
#include "Visualizer/TimerFrameTicker.h"
#include "Visualizer/VisualizerModel.h"
// Music Assistant settings
#include "Adapters/MusicAssistantSettingsAdapter.h"
#include "MusicAssistantKit/Settings/MusicAssistantActiveServer.h"
#include "MusicAssistantKit/Settings/MusicAssistantConnectionTest.h"
#include "MusicAssistantKit/Settings/MusicAssistantSettingsModel.h"
// Skin library controller
#include "SkinsWindow/SkinThumbnailAdapter.h"
#include "SkinLibrary/SkinIndexStore.h"
#include "SkinLibrary/Thumbnails/SkinThumbnailCache.h"
#include "Controllers/SkinLibraryModel.h"
#include <QThread>
#include <algorithm>
// Server selection and system adapters
#include "LibraryBrowser/FailurePhase.h"
#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveryModel.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "MusicAssistantKit/Discovery/MusicAssistantServerRanking.h"
#include "MusicAssistantKit/Discovery/MusicAssistantServerSelector.h"
#include "System/SystemNetworkEvents.h"
#include "System/SystemServiceBrowser.h"
#include "System/SystemWiFiNetwork.h"

#include <QDBusConnection>
#include <QPointer>
#include <QDir>
#include <QStandardPaths>

namespace Tavlen {

namespace {

using MusicAssistantKit::MusicAssistantBackend;
using MusicAssistantKit::MusicAssistantServerStore;

// The per-user private folder of the HTML playlist: the runtime folder (owner only), else the
// application's cache folder.
QString wiringTemporaryFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? Support::AppPaths::cacheFolder() : runtime;
}

// The token stored in the keychain for a configuration, read on the keychain's own thread.
QCoro::Task<std::optional<MusicAssistantKit::MusicAssistantToken>>
wiringKeychainToken(MusicAssistantKit::MusicAssistantServerConfiguration configuration)
{
    auto store = std::make_shared<MusicAssistantKit::KeychainMusicAssistantTokenStore>(
        MusicAssistantKit::KeychainMusicAssistantTokenStore::defaultService(), configuration.keychainAccount());
    auto loading = MusicAssistantKit::KeychainQueue::shared().run([store] { return store->load(); });
    std::optional<MusicAssistantKit::MusicAssistantToken> token = co_await std::move(loading);
    co_return token;
}

// The backend's server provider: the selection's server in use, resolved when stale.
QCoro::Task<std::optional<MusicAssistantKit::MusicAssistantServerConfiguration>>
wiringCurrentServer(QPointer<MusicAssistantKit::MusicAssistantSelectionController> selection)
{
    if (!selection)
        co_return std::nullopt;
    auto resolving = selection->currentOrResolve();
    std::optional<MusicAssistantKit::MusicAssistantServerConfiguration> server = co_await std::move(resolving);
    co_return server;
}

// The Music Assistant source's check: resolve the server now, then probe it.
QCoro::Task<void> wiringProbeMusicAssistant(QPointer<MusicAssistantKit::MusicAssistantSelectionController> selection,
                                            std::weak_ptr<MusicAssistantBackend> weakBackend,
                                            Support::CancellationToken token)
{
    std::optional<MusicAssistantKit::MusicAssistantServerConfiguration> server;
    if (selection) {
        auto resolving = selection->resolveNow();
        server = co_await std::move(resolving);
    }
    const std::shared_ptr<MusicAssistantBackend> backend = weakBackend.lock();
    if (!server || !backend)
        throw MusicBackendKit::MusicBackendError::unreachable(
            MusicAssistantKit::MusicAssistantServerRanking::noneReachableText());
    auto probing = backend->probe(token);
    co_await std::move(probing);
}

// Server selection and system adapters
// Step 42: the source controller's failure handler, wrapped: the handler before it first, then a
// Music Assistant source that reports its server unreachable (in either phase) gives it up.
void wiringWrapFailureHandler(LibraryBrowser::LibrarySourceController& sources,
                              QPointer<MusicAssistantKit::MusicAssistantSelectionController> selection,
                              const QString& musicAssistantID)
{
    sources.onBackendFailure = [previous = sources.onBackendFailure, selection, musicAssistantID](
                                   const QString& sourceID, const MusicBackendKit::MusicBackendError& error,
                                   LibraryBrowser::FailurePhase phase) {
        if (previous)
            previous(sourceID, error, phase);
        if (sourceID == musicAssistantID && error.kind() == MusicBackendKit::MusicBackendError::Kind::unreachable &&
            selection)
            selection->activeServerDropped();
    };
}

// Step 44's wake observer: the selection re-resolves, then the fallback probes again now.
void wiringObserveWake(SleepWakeSource& sleepWake, QPointer<MusicAssistantKit::MusicAssistantSelectionController> selection,
                       std::weak_ptr<LibraryBrowser::LibraryFallbackController> weakFallback)
{
    QObject::connect(&sleepWake, &SleepWakeSource::didWake, &sleepWake, [selection, weakFallback] {
        if (selection)
            selection->serversChanged();
        if (const std::shared_ptr<LibraryBrowser::LibraryFallbackController> fallback = weakFallback.lock())
            fallback->retryNow();
    });
}

QCoro::Task<void> wiringProbeFolder(Support::Defaults& defaults)
{
    auto checking = FolderBackendKit::FolderBackend::checkReachable(defaults);
    co_await std::move(checking);
}

QCoro::Task<bool> wiringIsConnected(std::weak_ptr<MusicAssistantBackend> weakBackend)
{
    const std::shared_ptr<MusicAssistantBackend> backend = weakBackend.lock();
    co_return backend && backend->isConnected();
}

// The visualizer over a player source that lives as long as it does.
std::shared_ptr<VisualizerModel> wiringVisualizer(AudioCore::Player& player, Support::Defaults& defaults)
{
    auto source = std::make_shared<PlayerVisualizerSource>(player);
    auto* model = new VisualizerModel(*source, SkinKit::VisRenderer::defaultColors(), defaults,
                                      std::make_unique<TimerFrameTicker>(Support::SystemClock::shared()));
    return std::shared_ptr<VisualizerModel>(model, [source](VisualizerModel* made) { delete made; });
}

} // namespace

Support::Defaults& PlayerModelWiring::standardDefaults()
{
    // Never destroyed: its writer thread cannot be joined from the exit handlers, after the
    // application object is gone. The quit path flushes it, so nothing waits unwritten.
    static Support::JsonFileDefaults& defaults = *new Support::JsonFileDefaults;
    return defaults;
}

PlayerModel::Dependencies PlayerModelWiring::build(const WiringOptions& options)
{
    Support::Defaults& defaults = standardDefaults();
    Support::SystemClock& clock = Support::SystemClock::shared();
    const QString identifier = Support::AppPaths::identifier();
    auto wired = std::make_shared<WiredCollaborators>();

    // 1. The former product's data goes before any backend reads the preferences.
    LegacyDataCleanup::run(defaults, identifier);

    // 2. Player, This Mac's output and the Sendspin player.
    LocalPlayback::LocalPlaybackStack stack = LocalPlayback::LocalPlaybackStack::standard(options.outputFactory);
    AudioCore::Player& player = *stack.player;
    LocalPlayback::LocalPlayerOutput* output = stack.output.get();

    // 3 (the playlist window's model is built by the constructor), 4. The visualizer.
    std::shared_ptr<VisualizerModel> visualizer = wiringVisualizer(player, defaults);

    // 5, 6. The music folder backend and its settings model.
    const QString folderCache = FolderBackendKit::FolderIndexCache::defaultDirectory(identifier);
    const auto latency = std::chrono::duration_cast<std::chrono::nanoseconds>(folderWatcherLatency);
    wired->folderBackend = FolderBackendKit::FolderBackend::make(
        FolderBackendKit::FolderBackend::settingsProvider(defaults), output, folderCache,
        FolderBackendKit::FolderIndexer(&AudioCore::LocalTrackLoader::loadTrackWithNumbers, folderConcurrentReads),
        [latency](const QString& path, FolderBackendKit::FolderWatching::OnChange onChange)
            -> std::unique_ptr<FolderBackendKit::FolderWatching> {
            return std::make_unique<FolderBackendKit::InotifyFolderWatcher>(path, latency, std::move(onChange));
        },
        folderRescanDelay, clock);
    wired->folderSettings = std::make_shared<FolderBackendKit::FolderSettingsModel>(
        wired->folderBackend, defaults, FolderBackendKit::FolderIndexCache::defaultDirectory(identifier));

    // Server selection and system adapters
    // 7–10. Active server, Wi-Fi provider, selector and selection controller; 13. the discovery
    // model (it needs nothing of steps 11 and 12). One HTTP transport serves every probe.
    auto musicAssistantActive = std::make_shared<MusicAssistantKit::MusicAssistantActiveServer>();
    wired->wifi = std::make_shared<SystemWiFiNetwork>(QDBusConnection::systemBus());
    wired->networkEvents = std::make_shared<SystemNetworkEvents>(QDBusConnection::systemBus());
    wired->serviceBrowser = std::make_shared<SystemServiceBrowser>();
    const MusicAssistantKit::MusicAssistantServerInfoFetch fetch =
        MusicAssistantKit::MusicAssistantServerSelector::urlSessionFetcher(
            std::make_shared<MusicAssistantKit::URLSessionHTTPTransport>(clock));
    wired->selector = std::make_shared<MusicAssistantKit::MusicAssistantServerSelector>(fetch, clock, selectionProbeTimeout);
    wired->selection = std::make_shared<MusicAssistantKit::MusicAssistantSelectionController>(
        MusicAssistantServerStore(defaults), musicAssistantActive, *wired->selector, *wired->wifi, *wired->networkEvents,
        clock, selectionDebounce);
    wired->discovery = std::make_shared<MusicAssistantKit::MusicAssistantDiscoveryModel>(
        MusicAssistantServerStore(defaults), wired->serviceBrowser, fetch, clock, discoveryProbeTimeout);
    const QPointer<MusicAssistantKit::MusicAssistantSelectionController> weakSelection(wired->selection.get());
    // The settings model (12) takes the Wi-Fi adapter; the launch wires its onServersChanged and
    // the discovery model's onConfiguredServerMoved (step 36). The wake source feeds step 44.
    wired->sleepWake = std::make_shared<LogindSleepWakeSource>(QDBusConnection::systemBus());
    // 11. The Music Assistant backend.
    wired->musicAssistant = MusicAssistantBackend::createForServer(
        [weakSelection] { return wiringCurrentServer(weakSelection); },
        [](const MusicAssistantKit::MusicAssistantServerConfiguration& configuration) {
            return wiringKeychainToken(configuration);
        },
        [store = &defaults] { return MusicAssistantServerStore::hasVerifiedServer(*store); },
        std::make_shared<MusicAssistantKit::URLSessionWebSocketTransportFactory>(),
        std::make_shared<MusicAssistantKit::URLSessionHTTPTransport>(clock), clock,
        MusicAssistantKit::MANowPlayingPolicy::standard());
    // 12. The settings model (the discovery model, 13, is built beside the selection above).
    // Music Assistant settings (12): the settings model over the standard store, keychain token
    // stores of the default service on the shared keychain queue, a connection test of its own
    // and the holder of the server in use (the one the selection shares), with the system Wi-Fi
    // adapter, which it keeps alive: the Settings window may hold the model past the wiring.
    wired->musicAssistantSettings = std::shared_ptr<MusicAssistantKit::MusicAssistantSettingsModel>(
        new MusicAssistantKit::MusicAssistantSettingsModel(
            MusicAssistantServerStore(defaults), MusicAssistantKit::KeychainMusicAssistantTokenStore::factory(),
            MusicAssistantKit::MusicAssistantSettingsModel::run(MusicAssistantKit::MusicAssistantConnectionTest(
                std::make_shared<MusicAssistantKit::URLSessionHTTPTransport>(clock),
                std::make_shared<MusicAssistantKit::URLSessionWebSocketTransportFactory>(), clock)),
            musicAssistantActive, wired->wifi.get(), MusicAssistantKit::KeychainQueue::shared()),
        [wifi = wired->wifi](MusicAssistantKit::MusicAssistantSettingsModel* made) { delete made; });
    auto musicAssistantSettings = std::make_shared<MusicAssistantSettingsAdapter>(wired->musicAssistantSettings);

    // 14. The two library sources, Music Assistant first, and the source controller over them.
    const std::weak_ptr<MusicAssistantBackend> weakMusicAssistant = wired->musicAssistant;
    LibraryBrowser::LibrarySource musicAssistantSource(
        wired->musicAssistant, [store = &defaults] { return MusicAssistantServerStore::hasVerifiedServer(*store); },
        LibraryBrowser::SourceProbes::checking([weakSelection, weakMusicAssistant](Support::CancellationToken token) {
            return wiringProbeMusicAssistant(weakSelection, weakMusicAssistant, std::move(token));
        }));
    LibraryBrowser::LibrarySource folderSource(
        wired->folderBackend,
        [store = &defaults] { return FolderBackendKit::FolderBackend::storedFolder(*store).has_value(); },
        LibraryBrowser::SourceProbes::checking(
            [store = &defaults](Support::CancellationToken) { return wiringProbeFolder(*store); }));
    wired->sources = std::make_shared<LibraryBrowser::LibrarySourceController>(
        QList<LibraryBrowser::LibrarySource>{musicAssistantSource, folderSource}, wired->musicAssistant->sourceID(),
        defaults, libraryPageSize, librarySearchDelay, librarySearchLimit, MusicLibraryKit::ArtworkCache::defaultLimitBytes,
        MusicLibraryKit::ArtworkCache::defaultLimitCount, clock, libraryBrowserModels());

    // 15. The fallback controller installs its failure handler on the sources.
    wired->fallback = std::make_shared<LibraryBrowser::LibraryFallbackController>(
        *wired->sources, LibraryBrowser::RetrySchedule::defaultSchedule(), clock, clock);
    // 42. Around the fallback's failure handler: an unreachable Music Assistant server makes the
    // selection choose another. The wake observer of step 44 sits here too.
    wiringWrapFailureHandler(*wired->sources, weakSelection, wired->musicAssistant->sourceID());
    wiringObserveWake(*wired->sleepWake, weakSelection, wired->fallback);

    // 16, 17. Feed state and router.
    auto feedState = std::make_shared<LibraryBrowser::ThisMacFeedState>();
    auto router = std::make_shared<LibraryBrowser::PlaybackRouter>(wired->folderBackend, wired->musicAssistant, feedState);

    // 18. The Sendspin controller, over the stack's Sendspin player and the backend.
    auto musicAssistantPort = std::make_shared<MusicAssistantPortAdapter>(wired->musicAssistant);
    auto sendspinController = std::make_shared<SendspinController>(
        *stack.sendspin, musicAssistantPort, defaults, SendspinController::systemHostName(),
        SendspinController::applicationVersion(), wired->sleepWake);
    // 19. The output picker.
    wired->outputPicker = std::make_shared<LibraryBrowser::OutputPickerModel>(
        wired->musicAssistant, [weakMusicAssistant] { return wiringIsConnected(weakMusicAssistant); });

    // The Now Playing bridge over the session bus's MPRIS centre, which lives as long as it does;
    // the constructor installs it (step 23).
    auto centre = std::make_shared<AudioCore::MprisNowPlayingCenter>(QDBusConnection::sessionBus(), clock);
    auto* bridge = new AudioCore::NowPlayingBridge(player, {}, *centre, *centre);
    std::shared_ptr<AudioCore::NowPlayingBridge> nowPlayingBridge(
        bridge, [centre](AudioCore::NowPlayingBridge* made) { delete made; });
    wired->nowPlayingCenter = centre;

    const QString temporaryFolder = wiringTemporaryFolder();
    QDir().mkpath(temporaryFolder);

    // Skin library controller: the one controller over the standard defaults and index, the one
    // thumbnail cache, and the library grid's model over both (built on first access).
    SkinLibraryModel::Environment skinLibraryEnvironment;
    skinLibraryEnvironment.sleeper = options.skinLibrarySleeper;
    wired->skinLibrary = std::make_shared<SkinLibraryModel>(defaults, SkinLibrary::SkinIndexStore::defaultURL(),
                                                            skinLibraryStartupDelay, std::move(skinLibraryEnvironment));
    auto skinThumbnails = std::make_shared<SkinThumbnailAdapter>(std::make_shared<SkinLibrary::SkinThumbnailCache>(
        SkinLibrary::SkinThumbnailCache::defaultDirectory(identifier), SkinLibrary::SkinThumbnailCache::thumbnailVersion,
        std::max(1, QThread::idealThreadCount() - 1), skinThumbnailMemoryCount, skinThumbnailMemoryBytes,
        skinThumbnailDiskBytes, true, &SkinLibrary::SkinThumbnailCache::renderIdle));

    // 20. The command stream is made by the constructor, with its consumer (step 27).
    return PlayerModel::Dependencies{
        .localPlayback = std::move(stack),
        .nowPlayingBridge = std::move(nowPlayingBridge),
        .feedState = std::move(feedState),
        .router = std::move(router),
        .visualizer = std::move(visualizer),
        .librarySources = wired->sources,
        .panels = std::make_shared<QtPanelService>(),
        .workspace = std::make_shared<DesktopWorkspace>(),
        .clock = clock,
        .sleeper = clock,
        .wallClock = [] { return std::chrono::system_clock::now(); },
        .defaults = defaults,
        .temporaryFolder = temporaryFolder,
        // Files, skins, menus and reactions
        .skinLibrary = wired->skinLibrary,
        .skinBrowserServices = {.thumbnails = std::move(skinThumbnails),
                                 .removeFile = &SkinBrowser::SkinBrowserModel::systemTrash,
                                 .index = {}},
        // Museum grid: the real museum client under its model, built on first use
        .makeMuseumServices = [&clock] { return MuseumWiring::standardServices(clock, clock); },
        .fallback = wired->fallback,
        // Outputs, following and one-owner playback
        .musicAssistant = std::move(musicAssistantPort),
        .outputPicker = wired->outputPicker,
        .serverSelection = std::make_shared<ServerSelectionAdapter>(wired->selection.get()),
        // Launch and wiring
        .queueStore = LocalPlayback::QueueStore(LocalPlayback::QueueStore::defaultURL(identifier)),
        .autosaveDelay = queueAutosaveDelay,
        .hasVerifiedServer = [store = &defaults] { return MusicAssistantServerStore::hasVerifiedServer(*store); },
        .wired = std::move(wired),
        .sendspinController = std::move(sendspinController),
        // Music Assistant settings
        .musicAssistantSettings = std::move(musicAssistantSettings),
    };
}

} // namespace Tavlen
