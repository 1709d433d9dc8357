// The player model's launch: the constructor takes the collaborators AppServices built, reads
// the stored state and the window preferences, then restores and starts in a fixed order. The
// order matters: the Now Playing bridge is installed before AppServices makes the routing object
// its command target, the stored equalizer is applied before the consumer can start playback,
// and the reactions are in place before the fallback and the server choice start. Nothing here
// waits: what may wait runs in the tasks the steps start.
//
// Also here: firstRunState().
#include "PlayerModel.h"

#include "AudioCore/NowPlaying/NowPlayingBridge.h"
#include "AudioCore/Player/Player.h"
#include "FolderBackendKit/FolderBackend.h"
#include "LibraryBrowser/FirstRunPolicy.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "LibraryBrowser/PlaybackRouter.h"
#include "LibraryBrowser/ThisMacFeedState.h"
#include "LocalPlayback/LocalPlayerOutput.h"
#include "MusicAssistantKit/Settings/MusicAssistantServerStore.h"
#include "PlaybackLog.h"
#include "PlaylistModel.h"
#include "SendspinPlayback/SendspinPlayer.h"
#include "Controllers/SendspinController.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "SendspinKit/Messages/SendspinGoodbyeReason.h"
#include "Visualizer/VisualizerModel.h"
#include "Support/Defaults.h"
#include "Support/ErrorSentence.h"
#include "WindowState.h"
#include "Controllers/EqualizerController.h"


namespace Tavlen {

using MusicBackendKit::OutputDevice;

namespace {

const QString launchLastSkinPathKey = QStringLiteral("lastSkinPath");
const QString launchSkinsFolderKey = QStringLiteral("skinsFolderPath");

} // namespace

PlayerModel::PlayerModel(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      skinBrowsers_(dependencies.skinBrowsers),
      localPlayback_(dependencies.localPlayback),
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
    // Skins, the fallback, the outputs and what the launch restores and connects.
    skinLibrary_ = std::move(dependencies.skinLibrary);
    fallback_ = std::move(dependencies.fallback);
    musicAssistant_ = std::move(dependencies.musicAssistant);
    outputPicker_ = std::move(dependencies.outputPicker);
    sendspin_ = localPlayback_.sendspin.get();
    serverSelection_ = &dependencies.serverSelection;
    savedQueueSetAside_ = dependencies.savedQueueSetAside;
    hasVerifiedServer_ = std::move(dependencies.hasVerifiedServer);
    sendspinController_ = dependencies.sendspinController;

    // The library the windows browse follows the active source.
    connect(librarySources_.get(), &LibraryBrowser::LibrarySourceController::libraryChanged, this,
            &PlayerModel::libraryChanged);

    // The playlist window's model over the player, told of every change of output or feed.
    playlist_ = std::make_unique<PlaylistModel>(player(), defaults_);
    connect(this, &PlayerModel::selectedOutputChanged, playlist_.get(), &PlaylistModel::outputChanged);
    connect(feedState_.get(), &LibraryBrowser::ThisMacFeedState::feedChanged, playlist_.get(),
            &PlaylistModel::outputChanged);

    // The equalizer's actions over the player; its slider steps show in the marquee.
    equalizer_ = std::make_unique<EqualizerController>(player(), defaults_, panels_);
    connect(equalizer_.get(), &EqualizerController::sliderMoved, this,
            [this](std::optional<int> band, const QString& text) {
                setSliderFocus(SliderFocus::equalizer(band));
                setMarqueeOverride(text);
            });
    connect(equalizer_.get(), &EqualizerController::notice, this,
            [this](const QString& text, const std::optional<QString>& detail) { post(noticeNow(text, detail)); });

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
    // Told once: the file was logged and moved aside, so the next launch finds none.
    if (savedQueueSetAside_)
        postNow(QStringLiteral("The saved playlist could not be read; it was set aside."));
    // The bridge; the local player is its command target until the routing object takes over.
    if (nowPlayingBridge_)
        nowPlayingBridge_->install();
    // The player's state changes reach the model.
    installPlayerReaction();
    // The levels stored at the last change on this computer, then the model shows the player's.
    // Observers hear only a value that differs from the initial 1.0 and 0.
    restoreStoredLevels();
    assignVolume(player().volume());
    assignBalance(player().balance());
    // The stored equalizer, before the consumer can start playback.
    equalizer_->restoreStored();
    // The consumer of the transport command stream; its handle is not kept.
    auto [channel, sender] = Support::Channel<CommandPair>::make(Support::ChannelBuffering::unbounded());
    commandStream_.emplace(std::move(sender));
    consumeCommands(std::move(channel), QPointer<PlayerModel>(this));
    // The playlist window's hooks, then the Sendspin player's stream hooks and its controller.
    installPlaylistReactions();
    installSendspinReactions();
    if (sendspinController_)
        sendspinController_->start();
    startVisualizer();
    observeNowPlaying();
    // The load runs in its own task, after the constructor has returned.
    loadLastSkin();
    installSkinReactions();
    // The selection's change hook, before the selection starts.
    installSelectionReactions();
    // The fallback's notices, then the fallback and the server selection start.
    installFallbackReaction();
    fallback_->start();
    serverSelection_->start();
    // With a verified server stored, the launch connection.
    if (hasVerifiedServer_ && hasVerifiedServer_())
        runLaunchConnection(QPointer<PlayerModel>(this), router_->remote());
    // The server's playback activity and connection states, then the preference observer.
    watchPlaybackActivity();
    watchMusicAssistantConnection();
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
    connect(sendspin_, &SendspinPlayback::SendspinPlayer::streamStarted, this, &PlayerModel::streamStarted);
    connect(sendspin_, &SendspinPlayback::SendspinPlayer::streamStopped, this,
            &PlayerModel::takeThisMacBackToItsQueue);
    // The local engine ended or took over This Mac's stream: back to the own queue, and the
    // server stops This Mac's player (an error there changes nothing).
    connect(sendspin_, &SendspinPlayback::SendspinPlayer::streamPreempted, this, [this] {
        takeThisMacBackToItsQueue();
        stopThisMacOnServer(router_->remote());
    });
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
        auto resolving = model->serverSelection_->resolveNow();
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

// Server selection ---------------------------------------------------------------------------------

void PlayerModel::installSelectionReactions()
{
    connect(serverSelection_, &MusicAssistantKit::MusicAssistantSelectionController::changed, this,
            [this](const std::optional<MusicAssistantKit::MusicAssistantServerConfiguration>& from,
                   const std::optional<MusicAssistantKit::MusicAssistantServerConfiguration>& to) {
                if (sendspinController_)
                    sendspinController_->stopSession(SendspinKit::SendspinGoodbyeReason::restart);
                musicAssistantServerChanged(from, to);
            });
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

} // namespace Tavlen
