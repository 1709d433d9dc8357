// The player model's launch: the constructor takes the collaborators PlayerModelWiring built
// (steps 1–20), reads the stored state and the window preferences, then restores and starts in a
// fixed order (steps 21–44). The order matters: the saved queue is restored before its autosaver
// takes the baseline, the Now Playing bridge is installed before the routing object becomes its
// command target, the stored equalizer is applied before the consumer can start playback, and
// the reactions are in place before the fallback and the server choice start. Nothing here waits:
// what may wait runs in the tasks the steps start.
//
// Also here: makeStandard() (the wiring, then the constructor), firstRunState() and the getters
// of the production objects.
#include "PlayerModel.h"

#include "AudioCore/EQ/EQState.h"
#include "AudioCore/NowPlaying/NowPlayingBridge.h"
#include "AudioCore/Player/Player.h"
#include "FolderBackendKit/FolderBackend.h"
#include "LibraryBrowser/FirstRunPolicy.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "LibraryBrowser/PlaybackRouter.h"
#include "LibraryBrowser/ThisMacFeedState.h"
#include "LocalPlayback/LocalPlayerOutput.h"
#include "LocalPlayback/QueueAutosaver.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerStore.h"
#include "NowPlayingRouting.h"
#include "PlaybackLog.h"
#include "Shell/PlayerModelWiring.h"
#include "PlaylistModel.h"
#include "SendspinPlayback/SendspinPlayer.h"
#include "Controllers/SendspinController.h"
#include "Ports/ServerSelectionPort.h"
#include "MusicAssistantKit/Discovery/MusicAssistantDiscoveryModel.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "SendspinKit/Messages/SendspinGoodbyeReason.h"
#include "System/SystemWiFiNetwork.h"
#include "Visualizer/VisualizerModel.h"
#include "Support/Defaults.h"
#include "Support/ErrorSentence.h"
#include "WindowState.h"
// Music Assistant settings
#include "Ports/MusicAssistantSettingsPort.h"
#include "Ports/ServerSelectionPort.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Tavlen {

using MusicBackendKit::OutputDevice;

namespace {

const QString launchEqualizerKey = QStringLiteral("equalizer");
const QString launchLastSkinPathKey = QStringLiteral("lastSkinPath");
const QString launchSkinsFolderKey = QStringLiteral("skinsFolderPath");

} // namespace

PlayerModel::PlayerModel(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      localPlayback_(std::move(dependencies.localPlayback)),
      nowPlayingBridge_(std::move(dependencies.nowPlayingBridge)),
      feedState_(std::move(dependencies.feedState)),
      router_(std::move(dependencies.router)),
      visualizer_(std::move(dependencies.visualizer)),
      librarySources_(std::move(dependencies.librarySources)),
      panels_(std::move(dependencies.panels)),
      workspace_(std::move(dependencies.workspace)),
      clock_(dependencies.clock),
      sleeper_(dependencies.sleeper),
      wallClock_(std::move(dependencies.wallClock)),
      defaults_(dependencies.defaults),
      temporaryFolder_(std::move(dependencies.temporaryFolder)),
      selectedOutput_(OutputDevice::thisMacID()),
      outputSelection_(LibraryBrowser::OutputSelection::thisMac()),
      nowPlaying_(MusicBackendKit::NowPlaying::idle(OutputDevice::thisMacID(), wallClock_()))
{
    // Files, skins, menus and reactions
    skinLibrary_ = std::move(dependencies.skinLibrary);
    skinBrowserServices_ = std::move(dependencies.skinBrowserServices);
    makeMuseumServices_ = std::move(dependencies.makeMuseumServices);
    fallback_ = std::move(dependencies.fallback);
    // Outputs, following and one-owner playback
    musicAssistant_ = std::move(dependencies.musicAssistant);
    outputPicker_ = std::move(dependencies.outputPicker);
    sendspin_ = localPlayback_.sendspin.get();
    serverSelection_ = std::move(dependencies.serverSelection);
    // Launch and wiring
    queueStore_ = std::move(dependencies.queueStore);
    autosaveDelay_ = dependencies.autosaveDelay;
    hasVerifiedServer_ = std::move(dependencies.hasVerifiedServer);
    wired_ = std::move(dependencies.wired);
    sendspinController_ = std::move(dependencies.sendspinController);
    // Music Assistant settings
    musicAssistantSettings_ = std::move(dependencies.musicAssistantSettings);

    // The active library
    connect(librarySources_.get(), &LibraryBrowser::LibrarySourceController::libraryChanged, this,
            &PlayerModel::libraryChanged);

    // Playlist window model
    playlist_ = std::make_unique<PlaylistModel>(player(), defaults_);
    connect(this, &PlayerModel::selectedOutputChanged, playlist_.get(), &PlaylistModel::outputChanged);
    connect(feedState_.get(), &LibraryBrowser::ThisMacFeedState::feedChanged, playlist_.get(),
            &PlaylistModel::outputChanged);

    readPreferences();
    connectWindowState();
    launch();
}

PlayerModel::~PlayerModel()
{
    noticeTimer_.cancel();
    // The following and watch tasks end on their next turn.
    maDropTimer_.cancel();
    nowPlayingTask_.cancel();
    queueTask_.cancel();
    externalArtworkTask_.invalidate();
    activityTask_.cancel();
    maDropTask_.cancel();
    if (commandStream_)
        commandStream_->finish();
    if (nowPlayingBridge_)
        nowPlayingBridge_->setCommandTarget(nullptr);
}

void PlayerModel::launch()
{
    // 21, 22: the saved queue, then its autosaver with the restored queue as baseline.
    restoreQueueAndStartAutosaver();
    // 23: the bridge; the local player is its command target until step 31.
    if (nowPlayingBridge_)
        nowPlayingBridge_->install();
    // 24
    installPlayerReaction();
    // 25: observers hear only a value that differs from the initial 1.0 and 0.
    assignVolume(player().volume());
    assignBalance(player().balance());
    // 26
    applyStoredEqualizer();
    // 27: the consumer of the transport command stream; its handle is not kept.
    auto [channel, sender] = Support::Channel<CommandPair>::make(Support::ChannelBuffering::unbounded());
    commandStream_.emplace(std::move(sender));
    consumeCommands(std::move(channel), QPointer<PlayerModel>(this));
    // 28
    installPlaylistReactions();
    // 29
    installSendspinReactions();
    // 30
    if (sendspinController_)
        sendspinController_->start();
    // 31
    nowPlayingRouting_ = new NowPlayingRouting(player(), this, this);
    if (nowPlayingBridge_)
        nowPlayingBridge_->setCommandTarget(nowPlayingRouting_);
    // 32
    startVisualizer();
    // 33
    observeNowPlaying();
    // 34: the load runs in its own task, after the constructor has returned.
    loadLastSkin();
    // 35: reading the skin browser here builds it.
    installSkinReactions();
    // 36
    // Music Assistant settings: a saved server list makes the selection read it again.
    installServerSettingsReaction();
    // Server selection: the selection's change hook; a configured server that discovery found at
    // a new address goes to the settings model.
    installSelectionReactions();
    // 37, 38
    installFallbackReaction();
    fallback_->start();
    // 39
    if (serverSelection_)
        serverSelection_->start();
    // 40
    if (hasVerifiedServer_ && hasVerifiedServer_())
        runLaunchConnection(QPointer<PlayerModel>(this), router_->remote());
    // 41
    watchPlaybackActivity();
    // 42: the wrapper around the sources' failure handler is installed by the wiring, which holds
    // the source controller (PlayerModelWiring).
    // 43
    watchMusicAssistantConnection();
    // 44: the preference observer; the wake observer is the wiring's, over logind (PlayerModelWiring).
    installDefaultsObserver();
}

void PlayerModel::restoreQueueAndStartAutosaver()
{
    if (!queueStore_ || !localPlayback_.output)
        return;
    const LocalPlayback::QueueStore::LoadOutcome outcome = queueStore_->loadOrSetAside();
    const std::optional<LocalPlayback::QueueStore::LoadedQueue>& loaded = outcome.queue;
    // Told once: the file was logged and moved aside, so the next launch finds none.
    if (outcome.setAsidePath)
        postNow(QStringLiteral("The saved playlist could not be read; it was set aside."));
    if (loaded)
        localPlayback_.output->restore(loaded->snapshot);
    queueAutosaver_ = std::make_unique<LocalPlayback::QueueAutosaver>(*localPlayback_.output, *queueStore_,
                                                                      autosaveDelay_, &sleeper_);
    queueAutosaver_->start();
    // Entries that could not be restored leave the file at once.
    if (loaded && loaded->droppedItems > 0)
        queueAutosaver_->saveNow();
}

void PlayerModel::applyStoredEqualizer()
{
    // Absent, not JSON or not an equalizer state: the player keeps its own, silently.
    const std::optional<QByteArray> data = defaults_.dataValue(launchEqualizerKey).value();
    if (!data)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    if (!document.isObject())
        return;
    try {
        player().setEq(AudioCore::EQState::fromJson(document.object()));
    } catch (const std::exception&) {
    }
}

void PlayerModel::startVisualizer()
{
    visualizer_->setShaded(isMainWindowShaded_);
    visualizer_->setScale(scale_);
    visualizer_->applyLayout();
    visualizer_->start();
}

void PlayerModel::loadLastSkin()
{
    const std::optional<QString> path = defaults_.stringValue(launchLastSkinPathKey).value();
    if (path)
        loadSkin(*path);
}

void PlayerModel::installSendspinReactions()
{
    if (!sendspin_)
        return;
    const QPointer<PlayerModel> weak(this);
    sendspin_->onStreamStarted = [weak] {
        if (weak)
            weak->streamStarted();
    };
    sendspin_->onStreamStopped = [weak] {
        if (weak)
            weak->takeThisMacBackToItsQueue();
    };
    // The local engine ended or took over This Mac's stream: back to the own queue, and the
    // server stops This Mac's player (an error there changes nothing).
    sendspin_->onStreamPreempted = [weak] {
        if (!weak)
            return;
        weak->takeThisMacBackToItsQueue();
        stopThisMacOnServer(weak->router_->remote());
    };
}

QCoro::Task<void> PlayerModel::stopThisMacOnServer(std::shared_ptr<MusicBackendKit::MusicBackend> remote)
{
    if (!remote)
        co_return;
    try {
        auto stopping = remote->transport(MusicBackendKit::TransportCommand::stop(), OutputDevice::thisMacID(), {});
        co_await std::move(stopping);
    } catch (...) {
        qCDebug(lcPlayback).noquote() << QStringLiteral("stop of this-mac after a preempted stream: %1")
                                             .arg(Support::errorSentenceOrUnknown(std::current_exception()));
    }
}

QCoro::Task<void> PlayerModel::runLaunchConnection(QPointer<PlayerModel> model,
                                                   std::shared_ptr<MusicBackendKit::MusicBackend> remote)
{
    // The selection chooses first; the connection then takes its server from it.
    if (model && model->serverSelection_) {
        const std::shared_ptr<ServerSelectionPort> selection = model->serverSelection_;
        auto resolving = selection->resolveNow();
        co_await std::move(resolving);
    }
    try {
        auto connecting = remote->connect({});
        co_await std::move(connecting);
    } catch (...) {
        // A failed or superseded connection ends the task; the fallback's probes report.
        qCDebug(lcPlayback).noquote() << QStringLiteral("launch connection ended: %1")
                                             .arg(Support::errorSentenceOrUnknown(std::current_exception()));
        co_return;
    }
    if (!model)
        co_return;
    auto refreshing = model->refreshOutputs();
    co_await std::move(refreshing);
}

// Music Assistant settings --------------------------------------------------------------------------

void PlayerModel::installServerSettingsReaction()
{
    if (!musicAssistantSettings_)
        return;
    const std::weak_ptr<ServerSelectionPort> weakSelection = serverSelection_;
    musicAssistantSettings_->setOnServersChanged([weakSelection] {
        if (const std::shared_ptr<ServerSelectionPort> selection = weakSelection.lock())
            selection->serversEdited();
    });
}

std::shared_ptr<MusicAssistantKit::MusicAssistantSettingsModel> PlayerModel::musicAssistantSettings() const
{
    return wired_ ? wired_->musicAssistantSettings : nullptr;
}

// Server selection: launch and reactions ----------------------------------------------------------

void PlayerModel::installSelectionReactions()
{
    if (wired_ && wired_->discovery && musicAssistantSettings_) {
        const std::weak_ptr<MusicAssistantSettingsPort> weakSettings = musicAssistantSettings_;
        wired_->discovery->setOnConfiguredServerMoved(
            [weakSettings](const QUuid& configurationID, const QString& serverID, const QUrl& url) {
                if (const std::shared_ptr<MusicAssistantSettingsPort> settings = weakSettings.lock())
                    settings->adoptDiscoveredAddress(url, configurationID, serverID);
            });
    }
    if (!serverSelection_)
        return;
    const QPointer<PlayerModel> weak(this);
    serverSelection_->setOnChange([weak](const std::optional<MusicAssistantKit::MusicAssistantServerConfiguration>& from,
                                         const std::optional<MusicAssistantKit::MusicAssistantServerConfiguration>& to) {
        if (!weak)
            return;
        if (weak->sendspinController_)
            weak->sendspinController_->stopSession(SendspinKit::SendspinGoodbyeReason::restart);
        weak->musicAssistantServerChanged(from, to);
    });
}

MusicAssistantKit::MusicAssistantSelectionController* PlayerModel::musicAssistantSelection() const
{
    return wired_ ? wired_->selection.get() : nullptr;
}

MusicAssistantKit::MusicAssistantDiscoveryModel* PlayerModel::musicAssistantDiscovery() const
{
    return wired_ ? wired_->discovery.get() : nullptr;
}

MusicAssistantKit::WiFiNetworkProvider* PlayerModel::wifiNetwork() const
{
    return wired_ ? wired_->wifi.get() : nullptr;
}

// Wiring ------------------------------------------------------------------------------------------

std::unique_ptr<PlayerModel> PlayerModel::makeStandard()
{
    return makeStandard(WiringOptions{});
}

std::unique_ptr<PlayerModel> PlayerModel::makeStandard(const WiringOptions& options)
{
    return std::make_unique<PlayerModel>(PlayerModelWiring::build(options));
}

LibraryBrowser::FirstRunState PlayerModel::firstRunState(const Support::Defaults& defaults)
{
    LibraryBrowser::FirstRunState state;
    state.completedVersion =
        defaults.integerValue(LibraryBrowser::FirstRunPolicy::defaultsKey()).valueOr(0);
    state.hasSkinsFolder = defaults.stringValue(launchSkinsFolderKey).value().has_value();
    state.hasLastSkin = defaults.stringValue(launchLastSkinPathKey).value().has_value();
    state.hasMusicFolder = FolderBackendKit::FolderBackend::storedFolder(defaults).has_value();
    state.hasVerifiedServer = MusicAssistantKit::MusicAssistantServerStore::hasVerifiedServer(defaults);
    return state;
}

LibraryBrowser::LibrarySourceController* PlayerModel::sources() const
{
    return librarySources_.get();
}

LibraryBrowser::LibraryFallbackController* PlayerModel::fallback() const
{
    return fallback_.get();
}

LibraryBrowser::OutputPickerModel* PlayerModel::outputPicker() const
{
    return outputPicker_.get();
}

FolderBackendKit::FolderSettingsModel* PlayerModel::folderSettings() const
{
    return wired_ ? wired_->folderSettings.get() : nullptr;
}

std::shared_ptr<MusicAssistantKit::MusicAssistantBackend> PlayerModel::musicAssistantBackend() const
{
    return wired_ ? wired_->musicAssistant : nullptr;
}

AudioCore::MprisNowPlayingCenter* PlayerModel::nowPlayingCenter() const
{
    return wired_ ? wired_->nowPlayingCenter.get() : nullptr;
}

} // namespace Tavlen
