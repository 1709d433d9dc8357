/*
 * Connects the player to the platform's Now Playing display and remote commands. install hooks
 * player events and queue changes to publish, which builds a snapshot, decides whether seeking is
 * offered and hands info and playback state to the info centre. Each remote command gets a handler
 * that maps its event to a NowPlayingCommand and performs it later on the event loop against the
 * command target. showExternal replaces the player's snapshot with one supplied from outside until
 * clearExternal. Cover art loads in the background once per current track and triggers a republish
 * when it arrives; uninstall undoes the hooks and clears the display.
 */
#include "AudioCore/NowPlaying/NowPlayingBridge.h"

#include "AudioCore/NowPlaying/EmbeddedArtworkLoader.h"
#include "AudioCore/NowPlaying/NowPlayingCommandTarget.h"
#include "AudioCore/NowPlaying/NowPlayingInfoBuilder.h"
#include "AudioCore/NowPlaying/NowPlayingInfoCenter.h"
#include "AudioCore/NowPlaying/NowPlayingLog.h"
#include "AudioCore/Player/Player.h"
#include "Support/CancelledError.h"

namespace AudioCore {

namespace {

NowPlayingPlaybackState shownState(PlaybackState state)
{
    // A stopped player never gets here, because currentSnapshot returns nothing for it. Any other
    // state that is not playing shows as paused.
    return state == PlaybackState::playing ? NowPlayingPlaybackState::playing
                                           : NowPlayingPlaybackState::paused;
}

} // namespace

NowPlayingBridge::NowPlayingBridge(Player& player, ArtworkProvider artwork,
                                   NowPlayingInfoCenter& infoCenter,
                                   RemoteCommandCenter& commandCenter, QObject* parent)
    : QObject(parent), player_(player),
      artworkProvider_(artwork ? std::move(artwork)
                               : ArtworkProvider([](const Track& track) {
                                     // The default provider, used when the caller passes an empty
                                     // one.
                                     return EmbeddedArtworkLoader::artwork(track);
                                 })),
      infoCenter_(infoCenter), commandCenter_(commandCenter), target_(&player)
{
}

NowPlayingBridge::~NowPlayingBridge()
{
    // Cancelled first, so a load still running does not publish into a bridge being torn down.
    artworkTask_.cancel();
    if (eventToken_)
        player_.removeEventObserver(*eventToken_);
    for (const auto& [command, token] : std::as_const(tokens_))
        commandCenter_.removeTarget(command, token);
}

void NowPlayingBridge::install()
{
    // Repeated calls do nothing, so observers and command targets are added only once.
    if (installed_)
        return;
    installed_ = true;
    const QPointer<NowPlayingBridge> self(this);
    eventToken_ = player_.addEventObserver([self](const PlayerEvent&) {
        // The QPointer drops events that arrive after the bridge is destroyed. While something
        // external is shown, player events do not overwrite it.
        if (self && !self->external_)
            self->publish();
    });
    // A track's duration settles to its decoded length while it plays (a queue change, not an
    // event): the length shown follows.
    queueConnection_ = connect(&player_, &Player::queueChanged, this, [this] {
        if (external_)
            return;
        const std::optional<NowPlayingSnapshot> snapshot = currentSnapshot();
        // Publishes only when the duration differs from the one last published, so other queue
        // edits cause no republish.
        if (snapshot && publishedDuration_ && snapshot->duration != *publishedDuration_)
            publish();
    });

    using Map = std::optional<NowPlayingCommand>;
    add(RemoteCommand::play, [](const auto&) -> Map { return NowPlayingCommand::play(); });
    add(RemoteCommand::pause, [](const auto&) -> Map { return NowPlayingCommand::pause(); });
    add(RemoteCommand::togglePlayPause,
        [](const auto&) -> Map { return NowPlayingCommand::togglePlayPause(); });
    add(RemoteCommand::stop, [](const auto&) -> Map { return NowPlayingCommand::stop(); });
    add(RemoteCommand::nextTrack, [](const auto&) -> Map { return NowPlayingCommand::next(); });
    add(RemoteCommand::previousTrack,
        [](const auto&) -> Map { return NowPlayingCommand::previous(); });
    add(RemoteCommand::changePlaybackPosition, [](const RemoteCommandEvent& event) -> Map {
        // A position change without a time cannot be performed and is reported as failed.
        if (!event.positionTime)
            return std::nullopt;
        return NowPlayingCommand::seek(*event.positionTime);
    });
    // Turned off so the desktop offers only the mapped commands; these four have no handler here.
    for (RemoteCommand disabled : {RemoteCommand::seekForward, RemoteCommand::seekBackward,
                                   RemoteCommand::skipForward, RemoteCommand::skipBackward})
        commandCenter_.setEnabled(disabled, false);

    // Publishes at once, so the display reflects the player without waiting for the first event.
    publish();
}

void NowPlayingBridge::uninstall()
{
    if (!installed_)
        return;
    installed_ = false;
    if (eventToken_)
        player_.removeEventObserver(*eventToken_);
    eventToken_.reset();
    disconnect(queueConnection_);
    for (const auto& [command, token] : std::as_const(tokens_))
        commandCenter_.removeTarget(command, token);
    tokens_.clear();
    artworkTask_.cancel();
    // Clears the display last, after the hooks and command targets are removed.
    infoCenter_.setNowPlayingInfo(std::nullopt);
    infoCenter_.setPlaybackState(NowPlayingPlaybackState::stopped);
}

void NowPlayingBridge::setCommandTarget(QObject* target)
{
    // A null target falls back to the player.
    target_ = target ? target : static_cast<QObject*>(&player_);
}

void NowPlayingBridge::showExternal(const std::optional<NowPlayingSnapshot>& snapshot,
                                    const std::optional<QByteArray>& artwork)
{
    // Replaces any earlier external snapshot. Bytes that fail NowPlayingArtwork::make show no
    // artwork instead of rejecting the snapshot.
    external_ = External{snapshot, artwork ? NowPlayingArtwork::make(*artwork) : std::nullopt};
    publish();
}

void NowPlayingBridge::clearExternal()
{
    // Without this check, clearing with nothing external shown would republish for no reason.
    if (!external_)
        return;
    external_.reset();
    publish();
}

void NowPlayingBridge::add(
    RemoteCommand command,
    std::function<std::optional<NowPlayingCommand>(const RemoteCommandEvent&)> map)
{
    // Enabled before the target is added, so the centre's Can* flags already hold when the handler
    // is in place.
    commandCenter_.setEnabled(command, true);
    const QPointer<NowPlayingBridge> self(this);
    const RemoteCommandToken token = commandCenter_.addTarget(
        command, [self, map = std::move(map)](const RemoteCommandEvent& event) {
            const std::optional<NowPlayingCommand> decoded = map(event);
            if (!decoded)
                return RemoteCommandStatus::commandFailed;
            // Queued on the application object, so the handler returns success to the remote
            // caller before the command runs. The QPointer skips the command if the bridge is gone
            // by then.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, command = *decoded] {
                    if (self)
                        self->perform(command);
                },
                Qt::QueuedConnection);
            return RemoteCommandStatus::success;
        });
    tokens_.append({command, token});
}

void NowPlayingBridge::perform(const NowPlayingCommand& command)
{
    // A target that does not implement NowPlayingCommandTarget ignores every command.
    auto* target = qobject_cast<NowPlayingCommandTarget*>(target_.data());
    if (!target)
        return;
    switch (command.kind) {
    case NowPlayingCommand::Kind::seek: target->seek(command.seconds); break;
    case NowPlayingCommand::Kind::play: target->play(); break;
    case NowPlayingCommand::Kind::pause: target->pause(); break;
    case NowPlayingCommand::Kind::togglePlayPause: target->togglePlayPause(); break;
    case NowPlayingCommand::Kind::stop: target->stop(); break;
    case NowPlayingCommand::Kind::next: target->next(); break;
    case NowPlayingCommand::Kind::previous: target->previous(); break;
    }
}

void NowPlayingBridge::publish()
{
    // An external snapshot takes precedence over the player's own state for as long as it is set.
    if (external_) {
        publishExternal(*external_);
        return;
    }
    const std::optional<NowPlayingSnapshot> snapshot = currentSnapshot();
    // Recorded for the queue watcher in install, which republishes only when this value changes.
    publishedDuration_ = snapshot ? std::optional<double>(snapshot->duration) : std::nullopt;
    // Runs on every publish, including the empty case, so CanSeek turns off as soon as nothing
    // movable is shown.
    offerSeeking(snapshot);
    if (!snapshot) {
        infoCenter_.setNowPlayingInfo(std::nullopt);
        infoCenter_.setPlaybackState(NowPlayingPlaybackState::stopped);
        return;
    }
    NowPlayingInfo info = NowPlayingInfoBuilder::info(*snapshot);
    const std::optional<Track> current = player_.queue().current();
    // The cached artwork is attached only when it belongs to the current track id, so an old cover
    // never shows on a new track.
    if (artwork_ && current && artwork_->trackID == current->id)
        info.artwork = artwork_->artwork;
    infoCenter_.setNowPlayingInfo(info);
    infoCenter_.setPlaybackState(shownState(snapshot->state));
    qCDebug(lcNowPlaying).noquote() << QStringLiteral("published %1 %2 rate %3")
                                           .arg(snapshot->title)
                                           .arg(snapshot->elapsed, 0, 'f', 6)
                                           .arg(info.playbackRate > 0 ? 1 : 0);
    // Started after the info is out, so the text appears without waiting for the cover.
    loadArtworkIfNeeded();
}

void NowPlayingBridge::publishExternal(const External& external)
{
    offerSeeking(external.snapshot);
    if (!external.snapshot) {
        infoCenter_.setNowPlayingInfo(std::nullopt);
        infoCenter_.setPlaybackState(NowPlayingPlaybackState::stopped);
        return;
    }
    NowPlayingInfo info = NowPlayingInfoBuilder::info(*external.snapshot);
    info.artwork = external.artwork;
    infoCenter_.setNowPlayingInfo(info);
    infoCenter_.setPlaybackState(shownState(external.snapshot->state));
}

void NowPlayingBridge::offerSeeking(const std::optional<NowPlayingSnapshot>& shown)
{
    // A track still loading has no file to move in yet, though it shows as paused; with nothing
    // shown there is nothing to move. The desktop reads this as whether a seek works (CanSeek),
    // and a seek it offers must not be dropped.
    const bool movable =
        shown && (shown->state == PlaybackState::playing || shown->state == PlaybackState::paused);
    commandCenter_.setEnabled(RemoteCommand::changePlaybackPosition, movable);
}

std::optional<NowPlayingSnapshot> NowPlayingBridge::currentSnapshot() const
{
    const std::optional<Track> current = player_.queue().current();
    // A stopped player or an empty queue shows nothing, even if the other condition holds.
    if (player_.state() == PlaybackState::stopped || !current)
        return std::nullopt;
    return NowPlayingSnapshot{current->title,    current->artist,      current->album,
                              current->duration, player_.currentTime(), player_.state()};
}

void NowPlayingBridge::loadArtworkIfNeeded()
{
    const std::optional<Track> current = player_.queue().current();
    // Each track id is requested once, until a request for a different track replaces it. A failed
    // load is not retried for the same id.
    if (!current || artworkRequestedFor_ == current->id)
        return;
    artworkRequestedFor_ = current->id;
    // Cancels the previous track's load, so its late result is dropped.
    artworkTask_.cancel();
    artworkTask_ = Support::CancellationSource();
    loadArtwork(*current, artworkTask_.token());
}

QCoro::Task<void> NowPlayingBridge::loadArtwork(Track track, Support::CancellationToken token)
{
    const QPointer<NowPlayingBridge> self(this);
    std::optional<QByteArray> bytes;
    try {
        QCoro::Task<std::optional<QByteArray>> load = artworkProvider_(track);
        bytes = co_await load;
    } catch (...) {
        // Any exception from the provider is swallowed, so no error reaches the event loop.
        co_return; // an artwork source that fails shows no artwork
    }
    // After the await, the bridge may be gone, the load cancelled, or the provider may have
    // returned no bytes; any of these ends the load.
    if (token.isCancelled() || !self || !bytes)
        co_return;
    const std::optional<Track> current = self->player_.queue().current();
    // Drops bytes for a track that is no longer current, in case the token was not cancelled in
    // time.
    if (!current || current->id != track.id)
        co_return;
    std::optional<NowPlayingArtwork> artwork = NowPlayingArtwork::make(*bytes);
    if (!artwork)
        co_return;
    self->artwork_ = CachedArtwork{track.id, std::move(*artwork)};
    // Republishes with the cover attached. The loadArtworkIfNeeded inside publish returns at once,
    // because this track id is already recorded.
    self->publish();
}

} // namespace AudioCore
