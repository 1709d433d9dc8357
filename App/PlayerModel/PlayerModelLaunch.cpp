// The player model's launch: the constructor takes the collaborators AppServices built, reads
// the stored state and the window preferences, then restores and starts in a fixed order. The
// order matters: the Now Playing bridge is installed before AppServices makes the routing object
// its command target, the stored equalizer is applied before the consumer can start playback,
// and the reactions are in place before the fallback and the server choice start. Nothing here
// waits: what may wait runs in the tasks the steps start.
#include "PlayerModel.h"

#include "AudioCore/NowPlaying/NowPlayingBridge.h"
#include "AudioCore/Player/Player.h"
#include "LibraryBrowser/LibraryFallbackController.h"
#include "LibraryBrowser/LibrarySourceController.h"
#include "LibraryBrowser/PlaybackRouter.h"
#include "LibraryBrowser/ThisMacFeedState.h"
#include "LocalPlayback/LocalPlayerOutput.h"
#include "PlaylistModel.h"
#include "Controllers/OutputsController.h"
#include "Controllers/SendspinController.h"
#include "MusicAssistantKit/Discovery/MusicAssistantSelectionController.h"
#include "Visualizer/VisualizerModel.h"
#include "Support/Defaults.h"
#include "WindowState.h"
#include "Controllers/EqualizerController.h"


namespace Tavlen {

using MusicBackendKit::OutputDevice;

namespace {

const QString launchLastSkinPathKey = QStringLiteral("lastSkinPath");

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
      temporaryFolder_(std::move(dependencies.temporaryFolder))
{
    // Skins, the fallback, the outputs and what the launch restores and connects.
    skinLibrary_ = std::move(dependencies.skinLibrary);
    fallback_ = std::move(dependencies.fallback);
    serverSelection_ = &dependencies.serverSelection;
    savedQueueSetAside_ = dependencies.savedQueueSetAside;
    hasVerifiedServer_ = std::move(dependencies.hasVerifiedServer);
    sendspinController_ = dependencies.sendspinController;

    // The library the windows browse follows the active source.
    connect(librarySources_.get(), &LibraryBrowser::LibrarySourceController::libraryChanged, this,
            &PlayerModel::libraryChanged);

    // The playlist window's model over the player, told of every change of output or feed.
    playlist_ = std::make_unique<PlaylistModel>(player(), defaults_);
    outputs_ = std::make_unique<OutputsController>(OutputsController::Dependencies{
        .player = player(),
        .sendspin = localPlayback_.sendspin.get(),
        .nowPlayingBridge = nowPlayingBridge_,
        .feedState = feedState_,
        .router = router_,
        .librarySources = librarySources_,
        .fallback = fallback_,
        .musicAssistant = std::move(dependencies.musicAssistant),
        .outputPicker = std::move(dependencies.outputPicker),
        .serverSelection = dependencies.serverSelection,
        .playlist = *playlist_,
        .defaults = defaults_,
        .sleeper = sleeper_,
        .wallClock = wallClock_,
    });
    connect(outputs_.get(), &OutputsController::selectedOutputChanged, playlist_.get(), &PlaylistModel::outputChanged);
    connect(feedState_.get(), &LibraryBrowser::ThisMacFeedState::feedChanged, playlist_.get(),
            &PlaylistModel::outputChanged);
    // What the outputs' controller tells the windows: its notices and failures, and the volume
    // the followed output reports, shown unless the volume slider is being dragged.
    connect(outputs_.get(), &OutputsController::notice, this, &PlayerModel::postNow);
    connect(outputs_.get(), &OutputsController::failed, this, &PlayerModel::showBackendFailure);
    connect(outputs_.get(), &OutputsController::volumeReported, this, [this](float volume) {
        if (!(sliderFocus_ && sliderFocus_->kind == SliderFocus::Kind::volume))
            assignVolume(volume);
    });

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
    // The playlist window's hooks (the outputs' controller follows the Sendspin player's
    // stream since its construction), then the Sendspin controller.
    installPlaylistReactions();
    if (sendspinController_)
        sendspinController_->start();
    startVisualizer();
    outputs_->observeNowPlaying();
    // The load runs in its own task, after the constructor has returned.
    loadLastSkin();
    installSkinReactions();
    // The fallback's notices, then the fallback and the server selection start.
    installFallbackReaction();
    fallback_->start();
    serverSelection_->start();
    // With a verified server stored, the launch connection.
    if (hasVerifiedServer_ && hasVerifiedServer_())
        outputs_->connectAtLaunch();
    // The server's playback activity and connection states, then the preference observer.
    outputs_->watchPlaybackActivity();
    outputs_->watchMusicAssistantConnection();
}

void PlayerModel::startVisualizer()
{
    visualizer_->setShaded(windowState_->isShaded(WindowDocking::WindowKind::main));
    visualizer_->setScale(windowState_->scale());
    visualizer_->applyLayout();
    visualizer_->start();
}

void PlayerModel::loadLastSkin()
{
    const std::optional<QString> path = defaults_.stringValue(launchLastSkinPathKey).value();
    if (path)
        loadSkin(*path);
}

} // namespace Tavlen
