/*
 * Builds every long-lived service once, in one constructor, in the order their constructors need
 * each other, and keeps them as members. The shared defaults come first, then playback, the folder
 * and Music Assistant backends, the library sources, skins and the restored queue. connectPackages
 * then links those objects by signals. Only after that is the PlayerModel built over them,
 * followed by the notices, media-command routing and updater that need the model. The coroutine
 * helpers at the top adapt the selection controller and backend for providers and probes, holding
 * them through QPointer or weak_ptr so a late call finds them gone rather than dangling.
 */
#include "AppServices.h"

#include "MuseumWiring.h"
#include "SkinBrowserWiring.h"
#include "Controllers/SkinBrowsers.h"
#include "LocalPlayback/QueueAutosaver.h"
#include "PlayerModel/NowPlayingRouting.h"
#include "AudioCore/Import/LocalTrackLoader.h"
#include "AudioCore/NowPlaying/MprisNowPlayingCenter.h"
#include "AudioCore/NowPlaying/NowPlayingBridge.h"
#include "Controllers/SendspinController.h"
#include "Controllers/SkinLibraryModel.h"
#include "DesktopWorkspace.h"
#include "FolderBackendKit/FolderBackend.h"
#include "FolderBackendKit/FolderIndexCache.h"
#include "FolderBackendKit/FolderIndexer.h"
#include "FolderBackendKit/FolderSettingsModel.h"
#include "FolderBackendKit/InotifyFolderWatcher.h"
#include "LibraryBrowser/FailurePhase.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "LibraryBrowser/LibrarySource.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "LibraryBrowser/OutputPickerModel.h"
#include "LibraryBrowser/PlaybackRouter.h"
#include "LibraryBrowser/RetrySchedule.h"
#include "LibraryBrowser/SourceProbes.h"
#include "LibraryBrowser/ThisMacFeedState.h"
#include "LocalPlayback/LocalPlayerOutput.h"
#include "MusicAssistantKit/Backend/MANowPlayingPolicy.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"
#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveryModel.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "MusicAssistantKit/Discovery/MusicAssistantServerRanking.h"
#include "MusicAssistantKit/Discovery/MusicAssistantServerSelector.h"
#include "MusicAssistantKit/Settings/KeychainMusicAssistantTokenStore.h"
#include "MusicAssistantKit/Settings/KeychainQueue.h"
#include "MusicAssistantKit/Settings/MusicAssistantActiveServer.h"
#include "MusicAssistantKit/Settings/MusicAssistantConnectionTest.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerStore.h"
#include "MusicAssistantKit/Settings/MusicAssistantSettingsModel.h"
#include "MusicAssistantKit/Transport/URLSessionHTTPTransport.h"
#include "MusicAssistantKit/Transport/URLSessionWebSocketTransportFactory.h"
#include "MusicBackendKit/MusicBackendError.h"
#include "MusicLibraryKit/ArtworkCache.h"
#include "LibraryBrowserModels.h"
#include "PlayerModel/PlayerModel.h"
#include "SendspinKit/Messages/SendspinGoodbyeReason.h"
#include "SendspinPlayback/SendspinPlayer.h"
#include "Shell/Updates/QtUpdatePrompts.h"
#include "SkinKit/Vis/VisRenderer.h"
#include "SkinBrowser/MuseumBrowserModel.h"
#include "SkinBrowser/SkinBrowserModel.h"
#include "SkinLibrary/SkinIndexStore.h"
#include "SkinLibrary/Thumbnails/SkinThumbnailCache.h"
#include "SkinsWindow/SkinThumbnailAdapter.h"
#include "Support/AppPaths.h"
#include "Support/JsonFileDefaults.h"
#include "Support/SystemClock.h"
#include "System/LegacyDataCleanup.h"
#include "System/LogindSleepWakeSource.h"
#include "System/SystemNetworkEvents.h"
#include "System/SystemServiceBrowser.h"
#include "System/SystemWiFiNetwork.h"
#include "Updates/SoftwareUpdater.h"
#include "Visualizer/PlayerVisualizerSource.h"
#include "Visualizer/TimerFrameTicker.h"
#include "Visualizer/VisualizerModel.h"
#include "Widgets/QtPanelService.h"

#include <QDBusConnection>
#include <QDir>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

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
    // The configuration is taken by value so the coroutine frame keeps it across the await; the
    // store is shared so the job run on the keychain queue holds its own reference while it loads.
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
    // A destroyed selection controller reads as null here, so a provider called late yields no
    // server.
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
    // This check awaits resolveNow, where the server provider uses currentOrResolve; with no
    // controller the server stays empty and the check fails.
    std::optional<MusicAssistantKit::MusicAssistantServerConfiguration> server;
    if (selection) {
        auto resolving = selection->resolveNow();
        server = co_await std::move(resolving);
    }
    // The backend is locked only after the await, so a backend torn down meanwhile also fails the
    // check; the thrown unreachable error ends the task and reaches whoever awaits the probe.
    const std::shared_ptr<MusicAssistantBackend> backend = weakBackend.lock();
    if (!server || !backend)
        throw MusicBackendKit::MusicBackendError::unreachable(
            MusicAssistantKit::MusicAssistantServerRanking::noneReachableText());
    auto probing = backend->probe(token);
    co_await std::move(probing);
}

QCoro::Task<void> wiringProbeFolder(Support::Defaults& defaults)
{
    // Only the stored folder's reachability is checked; as called below, defaults is the
    // never-destroyed shared instance, so the reference outlives the coroutine.
    auto checking = FolderBackendKit::FolderBackend::checkReachable(defaults);
    co_await std::move(checking);
}

QCoro::Task<bool> wiringIsConnected(std::weak_ptr<MusicAssistantBackend> weakBackend)
{
    // A backend already gone counts as not connected.
    const std::shared_ptr<MusicAssistantBackend> backend = weakBackend.lock();
    co_return backend && backend->isConnected();
}

} // namespace

Support::Defaults& AppServices::standardDefaults()
{
    // Never destroyed: its writer thread cannot be joined from the exit handlers, after the
    // application object is gone. The quit path flushes it, so nothing waits unwritten.
    static Support::JsonFileDefaults& defaults = *new Support::JsonFileDefaults;
    // A function-local static is built once on first call, so every later call, from any
    // AppServices, returns the same instance.
    return defaults;
}

AppServices::AppServices() : AppServices(Environment{}) {}

AppServices::AppServices(Environment environment) : defaults_(standardDefaults())
{
    Support::Defaults& defaults = defaults_;
    // The shared system clock serves wherever a clock or a sleeper is asked for below, including
    // the model's clock and sleeper.
    Support::SystemClock& clock = Support::SystemClock::shared();
    const QString identifier = Support::AppPaths::identifier();

    // The former product's data goes before any backend reads the preferences.
    LegacyDataCleanup::run(defaults, identifier);

    // Player, This Mac's output and the Sendspin player.
    localPlayback_ = LocalPlayback::LocalPlaybackStack::standard(std::move(environment.outputFactory));
    AudioCore::Player& player = *localPlayback_.player;
    LocalPlayback::LocalPlayerOutput* output = localPlayback_.output.get();

    // The visualizer over the player (the playlist window's model is the player model's).
    visualizerSource_ = std::make_unique<PlayerVisualizerSource>(player);
    // The visualizer is shared, since the model receives the same pointer among its dependencies.
    visualizer_ = std::make_shared<VisualizerModel>(*visualizerSource_, SkinKit::VisRenderer::defaultColors(), defaults,
                                                    std::make_unique<TimerFrameTicker>(clock));

    // The music folder backend and its settings model.
    const QString folderCache = FolderBackendKit::FolderIndexCache::defaultDirectory(identifier);
    // The watcher delay is converted to nanoseconds once and copied into the factory below.
    const auto latency = std::chrono::duration_cast<std::chrono::nanoseconds>(folderWatcherLatency);
    // The backend is given a factory, not a watcher: each call makes a new InotifyFolderWatcher
    // for the given path with this latency, moving the change callback into it.
    folderBackend_ = FolderBackendKit::FolderBackend::make(
        FolderBackendKit::FolderBackend::settingsProvider(defaults), output, folderCache,
        FolderBackendKit::FolderIndexer(&AudioCore::LocalTrackLoader::loadTrackWithNumbers, folderConcurrentReads),
        [latency](const QString& path, FolderBackendKit::FolderWatching::OnChange onChange)
            -> std::unique_ptr<FolderBackendKit::FolderWatching> {
            return std::make_unique<FolderBackendKit::InotifyFolderWatcher>(path, latency, std::move(onChange));
        },
        folderRescanDelay, clock);
    // The settings model shares the backend just made and the same cache folder.
    folderSettings_ = std::make_shared<FolderBackendKit::FolderSettingsModel>(folderBackend_, defaults, folderCache);

    // The holder of the server in use, the system adapters, the selector and the selection
    // controller, and the discovery model. One HTTP transport serves every probe.
    musicAssistantActive_ = std::make_shared<MusicAssistantKit::MusicAssistantActiveServer>();
    // Wi-Fi, network events and sleep/wake listen on the system bus; Now Playing uses the session
    // bus.
    wifi_ = std::make_unique<SystemWiFiNetwork>(QDBusConnection::systemBus());
    networkEvents_ = std::make_unique<SystemNetworkEvents>(QDBusConnection::systemBus());
    serviceBrowser_ = std::make_shared<SystemServiceBrowser>();
    // The same fetch value is handed to both the selector and the discovery model.
    const MusicAssistantKit::MusicAssistantServerInfoFetch fetch =
        MusicAssistantKit::MusicAssistantServerSelector::urlSessionFetcher(
            std::make_shared<MusicAssistantKit::URLSessionHTTPTransport>(clock));
    selector_ = std::make_unique<MusicAssistantKit::MusicAssistantServerSelector>(fetch, clock, selectionProbeTimeout);
    // Selection, discovery and the settings model each get their own MusicAssistantServerStore,
    // all over the same defaults.
    selection_ = std::make_unique<MusicAssistantKit::MusicAssistantSelectionController>(
        MusicAssistantServerStore(defaults), musicAssistantActive_, *selector_, *wifi_, *networkEvents_, clock,
        selectionDebounce);
    discovery_ = std::make_unique<MusicAssistantKit::MusicAssistantDiscoveryModel>(
        MusicAssistantServerStore(defaults), serviceBrowser_, fetch, clock, discoveryProbeTimeout);
    // Lambdas stored in the backend and the source probe use this guarded pointer; if the
    // controller is destroyed first they see null instead of a freed object.
    const QPointer<MusicAssistantKit::MusicAssistantSelectionController> weakSelection(selection_.get());
    // Reads the store on every call, so the answer follows later edits to the saved servers.
    const auto hasVerifiedServer = [store = &defaults] { return MusicAssistantServerStore::hasVerifiedServer(*store); };
    sleepWake_ = std::make_shared<LogindSleepWakeSource>(QDBusConnection::systemBus());

    // The Music Assistant backend: its server from the selection, its token from the keychain.
    musicAssistant_ = MusicAssistantBackend::createForServer(
        [weakSelection] { return wiringCurrentServer(weakSelection); },
        [](const MusicAssistantKit::MusicAssistantServerConfiguration& configuration) {
            // Each call starts a new coroutine, so the token is read from the keychain afresh for
            // the configuration given.
            return wiringKeychainToken(configuration);
        },
        hasVerifiedServer,
        std::make_shared<MusicAssistantKit::URLSessionWebSocketTransportFactory>(),
        std::make_shared<MusicAssistantKit::URLSessionHTTPTransport>(clock), clock,
        MusicAssistantKit::MANowPlayingPolicy::standard());
    // The server list's settings model: the standard store, keychain token stores of the default
    // service on the shared keychain queue, a connection test of its own, the holder of the
    // server in use (the one the selection shares) and the system Wi-Fi adapter.
    musicAssistantSettings_ = std::make_unique<MusicAssistantKit::MusicAssistantSettingsModel>(
        MusicAssistantServerStore(defaults), MusicAssistantKit::KeychainMusicAssistantTokenStore::factory(),
        MusicAssistantKit::MusicAssistantSettingsModel::run(MusicAssistantKit::MusicAssistantConnectionTest(
            std::make_shared<MusicAssistantKit::URLSessionHTTPTransport>(clock),
            std::make_shared<MusicAssistantKit::URLSessionWebSocketTransportFactory>(), clock)),
        musicAssistantActive_, wifi_.get(), MusicAssistantKit::KeychainQueue::shared());

    // The two library sources, Music Assistant first, the source controller over them and the
    // fallback controller, which installs its failure handler on the sources.
    const std::weak_ptr<MusicAssistantBackend> weakMusicAssistant = musicAssistant_;
    LibraryBrowser::LibrarySource musicAssistantSource(
        musicAssistant_, hasVerifiedServer,
        LibraryBrowser::SourceProbes::checking([weakSelection, weakMusicAssistant](Support::CancellationToken token) {
            return wiringProbeMusicAssistant(weakSelection, weakMusicAssistant, std::move(token));
        }));
    // The folder source's predicate is true only while a folder is stored in the defaults, checked
    // on each call.
    LibraryBrowser::LibrarySource folderSource(
        folderBackend_,
        [store = &defaults] { return FolderBackendKit::FolderBackend::storedFolder(*store).has_value(); },
        LibraryBrowser::SourceProbes::checking(
            [store = &defaults](Support::CancellationToken) { return wiringProbeFolder(*store); }));
    // Music Assistant's source identifier is passed alongside the list; connectPackages reads the
    // same identifier for its failure filter.
    sources_ = std::make_shared<LibraryBrowser::LibrarySourceController>(
        QList<LibraryBrowser::LibrarySource>{musicAssistantSource, folderSource}, musicAssistant_->sourceID(),
        defaults, libraryPageSize, librarySearchDelay, librarySearchLimit, MusicLibraryKit::ArtworkCache::defaultLimitBytes,
        MusicLibraryKit::ArtworkCache::defaultLimitCount, clock, libraryBrowserModels());
    fallback_ = std::make_shared<LibraryBrowser::LibraryFallbackController>(
        *sources_, LibraryBrowser::RetrySchedule::defaultSchedule(), clock, clock);

    // Feed state and router.
    feedState_ = std::make_shared<LibraryBrowser::ThisMacFeedState>();
    router_ = std::make_shared<LibraryBrowser::PlaybackRouter>(folderBackend_, musicAssistant_, feedState_);

    // The Sendspin controller over the stack's Sendspin player and the backend, then the output
    // picker.
    sendspinController_ = std::make_unique<SendspinController>(*localPlayback_.sendspin, musicAssistant_, defaults,
                                                               SendspinController::systemHostName(),
                                                               SendspinController::applicationVersion(), sleepWake_);
    // The picker gets the backend itself plus a connected check that holds it weakly and is
    // re-evaluated on each call.
    outputPicker_ = std::make_shared<LibraryBrowser::OutputPickerModel>(
        musicAssistant_, [weakMusicAssistant] { return wiringIsConnected(weakMusicAssistant); });

    // The Now Playing bridge over the session bus's MPRIS centre; the model installs it.
    nowPlayingCenter_ = std::make_unique<AudioCore::MprisNowPlayingCenter>(QDBusConnection::sessionBus(), clock);
    // The same MPRIS centre object fills both of the bridge's centre roles.
    nowPlayingBridge_ = std::make_shared<AudioCore::NowPlayingBridge>(player, AudioCore::NowPlayingBridge::ArtworkProvider(),
                                                                      *nowPlayingCenter_, *nowPlayingCenter_);

    const QString temporaryFolder = wiringTemporaryFolder();
    // The folder is created before its path goes into the model's dependencies.
    QDir().mkpath(temporaryFolder);
    panels_ = std::make_shared<QtPanelService>();
    workspace_ = std::make_shared<DesktopWorkspace>();

    // The one skin library controller over the standard defaults and index, and the one
    // thumbnail cache; the library grid's model over both is built on first access.
    SkinLibraryModel::Environment skinLibraryEnvironment;
    // The environment's sleeper and the shared panel service go into the skin library's
    // environment; its other fields stay as constructed.
    skinLibraryEnvironment.sleeper = environment.skinLibrarySleeper;
    skinLibraryEnvironment.panels = panels_;
    skinLibrary_ = std::make_shared<SkinLibraryModel>(defaults, SkinLibrary::SkinIndexStore::defaultURL(),
                                                      skinLibraryStartupDelay, std::move(skinLibraryEnvironment));
    // One worker thread fewer than the ideal count, never below one: an ideal count of 8 gives 7,
    // and 1 gives 1.
    skinThumbnails_ = std::make_shared<SkinThumbnailAdapter>(std::make_shared<SkinLibrary::SkinThumbnailCache>(
        SkinLibrary::SkinThumbnailCache::defaultDirectory(identifier), SkinLibrary::SkinThumbnailCache::thumbnailVersion,
        std::max(1, QThread::idealThreadCount() - 1), skinThumbnailMemoryCount, skinThumbnailMemoryBytes,
        skinThumbnailDiskBytes, true, &SkinLibrary::SkinThumbnailCache::renderIdle));
    // The Skins window's grid models: the library's now, the museum's (its real client) on first use.
    skinBrowsers_ = SkinBrowserWiring::make(
        skinLibrary_,
        {.thumbnails = skinThumbnails_, .removeFile = &SkinBrowser::SkinBrowserModel::systemTrash, .index = {}},
        [&clock] { return MuseumWiring::standardServices(clock, clock); }, defaults, clock, clock);

    // The saved queue, before anything reads the player's queue.
    queueStore_.emplace(LocalPlayback::QueueStore::defaultURL(identifier));
    // Restored here, before connectPackages and the model, so the model starts over the restored
    // queue; the set-aside flag is handed to the model below.
    RestoredQueue restored = restoreSavedQueue(localPlayback_, *queueStore_, queueAutosaveDelay, clock);
    queueAutosaver_ = std::move(restored.autosaver);

    // Runs after every object it links exists and before the model is made, so the links are live
    // when the model starts.
    connectPackages();

    // The player model restores and starts; it makes the command stream with its consumer.
    model_ = std::make_unique<PlayerModel>(PlayerModel::Dependencies{
        .localPlayback = localPlayback_,
        .nowPlayingBridge = nowPlayingBridge_,
        .feedState = feedState_,
        .router = router_,
        .visualizer = visualizer_,
        .librarySources = sources_,
        .panels = panels_,
        .workspace = workspace_,
        .clock = clock,
        .sleeper = clock,
        .wallClock = [] { return std::chrono::system_clock::now(); },
        .defaults = defaults,
        .temporaryFolder = temporaryFolder,
        .skinLibrary = skinLibrary_,
        .skinBrowsers = *skinBrowsers_,
        .fallback = fallback_,
        .musicAssistant = musicAssistant_,
        .outputPicker = outputPicker_,
        .serverSelection = *selection_,
        .savedQueueSetAside = restored.setAside,
        .hasVerifiedServer = hasVerifiedServer,
        .sendspinController = sendspinController_.get(),
    });

    // Needs the model, so it is connected only now; the model is the connection's context, so the
    // link ends with it.
    connectTokenFailuresToNotices(*musicAssistantSettings_, *model_);

    // The system's media commands now reach the routing object.
    nowPlayingRouting_ = std::make_unique<NowPlayingRouting>(player, model_.get());
    // Media commands reach the routing object only from here on, once the model it forwards to is
    // built.
    nowPlayingBridge_->setCommandTarget(nowPlayingRouting_.get());

    // The software updater, asking through message boxes; the skin's main menu reaches it through
    // the model.
    updater_ = std::make_unique<SoftwareUpdater>(defaults, std::make_shared<QtUpdatePrompts>());
    // The model gets a raw pointer; the updater stays owned here.
    model_->setUpdater(updater_.get());
}

AppServices::~AppServices() = default;

void AppServices::connectPackages()
{
    // Each helper ties one object's signal to another's slot or lambda; the source identifiers are
    // read from the backends so the filters match what the sources report.
    connectSettingsToSelection(*musicAssistantSettings_, *selection_);
    connectDiscoveryToSettings(*discovery_, *musicAssistantSettings_);
    connectFailuresToSelection(*sources_, *selection_, musicAssistant_->sourceID());
    connectWakeToSelection(*sleepWake_, *selection_, *fallback_);
    connectFolderToSources(*folderSettings_, *sources_, folderBackend_->sourceID());
    connectSelectionToSendspin(*selection_, *sendspinController_);
    connectSkinLibraryToBrowsers(*skinLibrary_, *skinBrowsers_);
    connectDefaultsToFallback(defaults_, *fallback_);
}

AppServices::RestoredQueue AppServices::restoreSavedQueue(LocalPlayback::LocalPlaybackStack& localPlayback,
                                                          LocalPlayback::QueueStore& store,
                                                          std::chrono::milliseconds autosaveDelay,
                                                          Support::Sleeper& sleeper)
{
    // Without an output the result is returned as default-constructed: no queue is loaded and no
    // autosaver is made.
    RestoredQueue restored;
    if (!localPlayback.output)
        return restored;
    const LocalPlayback::QueueStore::LoadOutcome outcome = store.loadOrSetAside();
    const std::optional<LocalPlayback::QueueStore::LoadedQueue>& loaded = outcome.queue;
    // setAside is true whenever the store returned a set-aside path, whether or not a queue was
    // also loaded.
    restored.setAside = outcome.setAsidePath.has_value();
    if (loaded)
        localPlayback.output->restore(loaded->snapshot);
    // The autosaver starts whenever there is an output, even with no queue loaded.
    restored.autosaver =
        std::make_unique<LocalPlayback::QueueAutosaver>(*localPlayback.output, store, autosaveDelay, &sleeper);
    restored.autosaver->start();
    // If loading dropped items, the queue is saved at once rather than waiting for the autosaver,
    // so a saved queue of 10 with 2 dropped is rewritten as the 8 that loaded.
    if (loaded && loaded->droppedItems > 0)
        restored.autosaver->saveNow();
    return restored;
}

void AppServices::connectTokenFailuresToNotices(MusicAssistantKit::MusicAssistantSettingsModel& settings,
                                                PlayerModel& model)
{
    // The notice title is fixed and the reason from the signal is posted with it.
    QObject::connect(&settings, &MusicAssistantKit::MusicAssistantSettingsModel::tokenNotSaved, &model,
                     [&model](const QString& reason) { model.postNow(tokenNotSavedNotice(), reason); });
}

QString AppServices::tokenNotSavedNotice()
{
    return QStringLiteral("Music Assistant token not saved");
}

void AppServices::connectSkinLibraryToBrowsers(SkinLibraryModel& skinLibrary, SkinBrowsers& browsers)
{
    // Each finished pass of the skin library refreshes the browsers' index.
    QObject::connect(&skinLibrary, &SkinLibraryModel::passFinished, &browsers, &SkinBrowsers::indexDidChange);
    QObject::connect(&browsers.skinBrowser(), &SkinBrowser::SkinBrowserModel::trashed, &browsers, [&browsers] {
        // A trash in the library grid refreshes the museum only if its browser already exists, so
        // trashing never builds it.
        if (browsers.museumBrowserCreated())
            browsers.museumBrowser().indexDidChange();
    });
}

void AppServices::connectDefaultsToFallback(Support::Defaults& defaults,
                                            LibraryBrowser::LibraryFallbackController& fallback)
{
    // The coalescing flag is shared by the connection and its queued call. With three changed
    // signals in one turn of the event loop, the first sets it and queues settingsChanged, the
    // next two return, and the queued call clears it and runs once.
    auto pending = std::make_shared<bool>(false);
    QObject::connect(&defaults, &Support::Defaults::changed, &fallback, [pending, target = &fallback] {
        if (*pending)
            return;
        *pending = true;
        // The call is queued on the fallback controller, so it waits for the event loop and is
        // dropped if the controller is destroyed first.
        QMetaObject::invokeMethod(
            target,
            [pending, target] {
                *pending = false;
                // The flag is cleared just before this call, so a change made during
                // settingsChanged queues another.
                target->settingsChanged();
            },
            Qt::QueuedConnection);
    });
}

void AppServices::connectSettingsToSelection(MusicAssistantKit::MusicAssistantSettingsModel& settings,
                                             MusicAssistantKit::MusicAssistantSelectionController& selection)
{
    // Each save of the server list is forwarded to the selection's serversEdited.
    QObject::connect(&settings, &MusicAssistantKit::MusicAssistantSettingsModel::serversSaved, &selection,
                     &MusicAssistantKit::MusicAssistantSelectionController::serversEdited);
}

void AppServices::connectDiscoveryToSettings(MusicAssistantKit::MusicAssistantDiscoveryModel& discovery,
                                             MusicAssistantKit::MusicAssistantSettingsModel& settings)
{
    QObject::connect(&discovery, &MusicAssistantKit::MusicAssistantDiscoveryModel::configuredServerMoved, &settings,
                     [&settings](const QUuid& configurationID, const QString& serverID, const QUrl& url) {
                         // The discovery signal's arguments come in a different order from
                         // adoptDiscoveredAddress, so the lambda reorders them with the URL first.
                         settings.adoptDiscoveredAddress(url, configurationID, serverID);
                     });
}

void AppServices::connectFailuresToSelection(LibraryBrowser::LibrarySourceController& sources,
                                             MusicAssistantKit::MusicAssistantSelectionController& selection,
                                             const QString& musicAssistantID)
{
    QObject::connect(&sources, &LibraryBrowser::LibrarySourceController::backendFailure, &selection,
                     [&selection, musicAssistantID](const QString& sourceID,
                                                    const MusicBackendKit::MusicBackendError& error,
                                                    LibraryBrowser::FailurePhase) {
                         // Only unreachable errors from the Music Assistant source drop the active
                         // server; other sources, other kinds and the failure phase are ignored.
                         if (sourceID == musicAssistantID
                             && error.kind() == MusicBackendKit::MusicBackendError::Kind::unreachable)
                             selection.activeServerDropped();
                     });
}

void AppServices::connectFolderToSources(FolderBackendKit::FolderSettingsModel& folderSettings,
                                         LibraryBrowser::LibrarySourceController& sources, const QString& folderID)
{
    // A changed folder reloads only the folder source, by its identifier.
    QObject::connect(&folderSettings, &FolderBackendKit::FolderSettingsModel::folderURLChanged, &sources,
                     [&sources, folderID] { sources.reload(folderID); });
}

void AppServices::connectSelectionToSendspin(MusicAssistantKit::MusicAssistantSelectionController& selection,
                                             SendspinController& sendspin)
{
    // Every selection change stops the Sendspin session with the restart reason.
    QObject::connect(&selection, &MusicAssistantKit::MusicAssistantSelectionController::changed, &sendspin,
                     [&sendspin] { sendspin.stopSession(SendspinKit::SendspinGoodbyeReason::restart); });
}

void AppServices::connectWakeToSelection(SleepWakeSource& sleepWake,
                                         MusicAssistantKit::MusicAssistantSelectionController& selection,
                                         LibraryBrowser::LibraryFallbackController& fallback)
{
    // The connection's context is the fallback controller alone, so the selection is held by
    // QPointer and checked too; on each wake serversChanged runs before retryNow.
    QObject::connect(&sleepWake, &SleepWakeSource::didWake, &fallback,
                     [selection = QPointer(&selection), fallback = QPointer(&fallback)] {
                         if (selection)
                             selection->serversChanged();
                         if (fallback)
                             fallback->retryNow();
                     });
}

} // namespace Tavlen
