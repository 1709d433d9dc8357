/*
 * Presents the one AudioCore player as the This Mac output: play loads or appends items, perform
 * maps transport commands, nowPlaying streams state, and queueSnapshot and restore carry the queue
 * out and back. ids_ maps each queued track's UUID to the backend MediaID it came with;
 * registerItems adds entries and prune drops those whose track has left the queue. subscriptions_
 * pairs each nowPlaying channel with its player observer token, so yieldToAll can push to all of
 * them and removeSubscription can detach one.
 */
#include "LocalPlayback/LocalPlayerOutput.h"

#include "AudioCore/Player/Player.h"
#include "MusicBackendKit/OutputDevice.h"
#include "MusicBackendKit/PlayMode.h"
#include "MusicBackendKit/TransportCommand.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace LocalPlayback {

using AudioCore::PlaybackState;
using AudioCore::RepeatMode;
using MusicBackendKit::NowPlaying;
using MusicBackendKit::TransportCommand;

namespace {

NowPlaying::State nowPlayingState(PlaybackState state)
{
    switch (state) {
    case PlaybackState::stopped: return NowPlaying::State::stopped;
    case PlaybackState::loading: return NowPlaying::State::loading;
    case PlaybackState::playing: return NowPlaying::State::playing;
    case PlaybackState::paused: return NowPlaying::State::paused;
    }
    // Out-of-range states read as stopped.
    return NowPlaying::State::stopped;
}

QList<AudioCore::Track> tracksOf(const QList<LocalQueueItem>& items)
{
    QList<AudioCore::Track> tracks;
    tracks.reserve(items.size());
    for (const LocalQueueItem& item : items)
        tracks.append(item.track);
    return tracks;
}

} // namespace

// An empty clock means the system wall clock, which snapshots use to stamp updatedAt.
LocalPlayerOutput::LocalPlayerOutput(AudioCore::Player& player, WallClock now, QObject* parent)
    : QObject(parent), player_(player),
      now_(now ? std::move(now) : WallClock([] { return std::chrono::system_clock::now(); }))
{
}

const MusicBackendKit::OutputDevice& LocalPlayerOutput::device()
{
    // Built once on the first call and shared by every later call.
    static const MusicBackendKit::OutputDevice thisMac = MusicBackendKit::OutputDevice::thisMac();
    return thisMac;
}

const AudioCore::EQState& LocalPlayerOutput::eq() const
{
    return player_.eq();
}

void LocalPlayerOutput::setEq(const AudioCore::EQState& eq)
{
    player_.setEq(eq);
}

void LocalPlayerOutput::play(const QList<LocalQueueItem>& items,
                             const MusicBackendKit::PlayMode& mode)
{
    // Taken before any change, since replace clears the queue; only a stopped, empty player counts
    // as idle.
    const bool wasIdle =
        player_.state() == PlaybackState::stopped && player_.queue().tracks().isEmpty();

    if (mode.kind == MusicBackendKit::PlayMode::Kind::replace) {
        player_.clearQueue();
        ids_.clear();
        // An empty replace leaves the queue and the id map cleared and starts nothing.
        if (items.isEmpty())
            return;
        registerItems(items);
        player_.enqueue(tracksOf(items));
        const qint64 last = items.size() - 1;
        // The start index is clamped into the new items: with three items, 7 plays index 2 and -1
        // plays index 0.
        player_.play(int(std::clamp<qint64>(mode.startIndex, 0, last)));
        // Keeps ids_ to the tracks now queued.
        prune();
        return;
    }

    if (items.isEmpty())
        return;
    // Any mode other than replace appends. The old track count is the index of the first appended
    // track, which plays only if the player was idle.
    const qsizetype firstAppended = player_.queue().tracks().size();
    registerItems(items);
    player_.enqueue(tracksOf(items));
    if (wasIdle)
        player_.play(int(firstAppended));
    prune();
}

void LocalPlayerOutput::perform(const TransportCommand& command)
{
    switch (command.kind) {
    case TransportCommand::Kind::seek: player_.seek(command.seconds()); break;
    // Volume also pushes a fresh snapshot to every subscriber at once; the other commands do not.
    case TransportCommand::Kind::setVolume:
        player_.setVolume(command.level());
        yieldToAll();
        break;
    case TransportCommand::Kind::setBalance: player_.setBalance(command.level()); break;
    case TransportCommand::Kind::setShuffle: player_.setShuffled(command.isOn()); break;
    // Repeat on maps to repeating all; no other repeat mode can be reached from here.
    case TransportCommand::Kind::setRepeat:
        player_.setRepeatMode(command.isOn() ? RepeatMode::all : RepeatMode::off);
        break;
    case TransportCommand::Kind::play: player_.play(); break;
    case TransportCommand::Kind::pause: player_.pause(); break;
    case TransportCommand::Kind::togglePlayPause: player_.togglePause(); break;
    case TransportCommand::Kind::stop: player_.stop(); break;
    case TransportCommand::Kind::next: player_.next(); break;
    case TransportCommand::Kind::previous: player_.previous(); break;
    }
}

Support::Channel<NowPlaying> LocalPlayerOutput::nowPlaying()
{
    // Each call makes its own channel and subscription, keyed by a new UUID.
    auto made = Support::Channel<NowPlaying>::make(Support::ChannelBuffering::newest(1));
    auto& stream = made.first;
    auto& continuation = made.second;
    const QUuid key = QUuid::createUuid();
    // The callbacks check this guard and do nothing once the output is gone.
    const QPointer<LocalPlayerOutput> self(this);

    // Every player event, whatever its kind, pushes a fresh snapshot.
    const AudioCore::PlayerEventToken token =
        player_.addEventObserver([self, continuation](const AudioCore::PlayerEvent&) {
            if (self)
                continuation.push(self->snapshot(self->now_()));
        });
    subscriptions_.insert(key, Subscription{token, continuation});
    // The consumer may go on any thread: only the removal is posted to the main thread.
    continuation.onTermination([self, key](Support::ChannelTermination) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, key] {
                if (self)
                    self->removeSubscription(key);
            },
            Qt::QueuedConnection);
    });
    // A new consumer gets the current state at once, before any player event.
    continuation.push(snapshot(now_()));
    return std::move(stream);
}

NowPlaying LocalPlayerOutput::snapshot(std::chrono::system_clock::time_point at) const
{
    // Title, artist, album, duration and item are set only when there is a current track; item
    // also needs a registered id.
    const std::optional<AudioCore::Track> current = player_.queue().current();
    NowPlaying value;
    value.output = device().id;
    value.state = nowPlayingState(player_.state());
    if (current) {
        if (const auto id = ids_.constFind(current->id); id != ids_.constEnd())
            value.item = *id;
        value.title = current->title;
        value.artist = current->artist;
        value.album = current->album;
        value.duration = current->duration;
    }
    value.elapsed = player_.currentTime();
    value.updatedAt = at;
    value.volume = player_.volume();
    return value;
}

QueueSnapshot LocalPlayerOutput::queueSnapshot() const
{
    const AudioCore::PlayQueue& queue = player_.queue();
    QueueSnapshot snapshot;
    snapshot.items.reserve(queue.tracks().size());
    for (const AudioCore::Track& track : queue.tracks()) {
        // Tracks without a registered id carry no MediaID.
        const auto id = ids_.constFind(track.id);
        snapshot.items.append(LocalQueueItem{
            track, id != ids_.constEnd() ? std::optional<MusicBackendKit::MediaID>(*id)
                                         : std::nullopt});
    }
    snapshot.currentIndex = queue.currentIndex();
    snapshot.repeatMode = queue.repeatMode();
    snapshot.isShuffled = queue.isShuffled();
    return snapshot;
}

bool LocalPlayerOutput::restore(const QueueSnapshot& snapshot)
{
    // Ids are registered only if the player takes the queue; older entries are not removed here
    // but by the next prune.
    const bool taken = player_.restoreQueue(tracksOf(snapshot.items), snapshot.currentIndex,
                                            snapshot.repeatMode, snapshot.isShuffled);
    if (taken)
        registerItems(snapshot.items);
    return taken;
}

void LocalPlayerOutput::registerItems(const QList<LocalQueueItem>& items)
{
    // Items without an id are skipped; a track UUID that is already mapped gets the new id.
    for (const LocalQueueItem& item : items)
        if (item.id)
            ids_.insert(item.track.id, *item.id);
}

void LocalPlayerOutput::prune()
{
    QSet<QUuid> queued;
    queued.reserve(player_.queue().tracks().size());
    for (const AudioCore::Track& track : player_.queue().tracks())
        queued.insert(track.id);
    // Keeps only the entries whose track UUID is still queued.
    ids_.removeIf([&queued](const auto& entry) { return !queued.contains(entry.key()); });
}

void LocalPlayerOutput::removeSubscription(const QUuid& key)
{
    // An unknown key returns quietly, so a second removal does nothing.
    const auto found = subscriptions_.constFind(key);
    if (found == subscriptions_.constEnd())
        return;
    // The token is copied before erase invalidates the iterator.
    const AudioCore::PlayerEventToken token = found->token;
    subscriptions_.erase(found);
    player_.removeEventObserver(token);
}

void LocalPlayerOutput::yieldToAll()
{
    // One snapshot, taken once, goes to every subscriber.
    const NowPlaying value = snapshot(now_());
    for (const Subscription& subscription : std::as_const(subscriptions_))
        subscription.continuation.push(value);
}

} // namespace LocalPlayback
