// "This Mac" as an output of the music backend contract: play requests of library items,
// transport commands and now-playing streams, all on the local Player. Beside the player's own
// queue it keeps the library identity (MediaID) of every track that reached the queue through
// it, so now playing names the library item and the saved queue keeps that identity.
//
// The id map holds entries only for tracks queued or restored here with a MediaID. A replace
// request empties it first; every play request with items ends by pruning the entries whose
// track has left the queue. Restores, commands and player events drop nothing.
//
// Now-playing streams keep only the newest value not yet taken. Each is fed by a player event
// observer; when its consumer goes (on any thread) the removal of the subscription is posted
// to the main thread, so subscriberCount still counts it until that has run.
//
// Main thread only. The player must outlive the output; an output that goes leaves its
// observers registered but inert.
#pragma once

#include "AudioCore/Player/PlayerEventToken.h"
#include "LocalPlayback/QueueSnapshot.h"
#include "MusicBackendKit/MediaID.h"
#include "MusicBackendKit/NowPlaying.h"
#include "Support/Channel.h"

#include <QHash>
#include <QObject>
#include <QUuid>

#include <chrono>
#include <functional>

namespace AudioCore {
class Player;
class EQState;
}
namespace MusicBackendKit {
struct OutputDevice;
struct PlayMode;
struct TransportCommand;
}

namespace LocalPlayback {

class LocalPlayerOutput final : public QObject {
    Q_OBJECT

public:
    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    // `now` gives the dates of the now-playing values (the system clock by default).
    explicit LocalPlayerOutput(AudioCore::Player& player, WallClock now = {},
                               QObject* parent = nullptr);

    AudioCore::Player& player() const { return player_; }

    // "this-mac", "This Mac": available, not a group.
    static const MusicBackendKit::OutputDevice& device();

    // Now-playing streams whose removal has not run yet.
    qsizetype subscriberCount() const { return subscriptions_.size(); }

    const AudioCore::EQState& eq() const;
    void setEq(const AudioCore::EQState& eq);

    // replace(s): clears the queue and the id map; with items, queues them and starts row s
    // clamped to the list. append: queues the items and starts the first of them only when the
    // player was stopped with an empty queue. Items are registered before their tracks reach
    // the player.
    void play(const QList<LocalQueueItem>& items, const MusicBackendKit::PlayMode& mode);

    // One player operation per command; setVolume also yields a fresh value to every stream.
    void perform(const MusicBackendKit::TransportCommand& command);

    // A stream that starts with the present state and follows every player event.
    Support::Channel<MusicBackendKit::NowPlaying> nowPlaying();

    MusicBackendKit::NowPlaying snapshot(std::chrono::system_clock::time_point at) const;
    QueueSnapshot queueSnapshot() const;

    // Hands the snapshot to the player; when it takes it, registers the items' identities.
    bool restore(const QueueSnapshot& snapshot);

private:
    struct Subscription {
        AudioCore::PlayerEventToken token;
        Support::ChannelSender<MusicBackendKit::NowPlaying> continuation;
    };

    void registerItems(const QList<LocalQueueItem>& items);
    void prune();
    void removeSubscription(const QUuid& key);
    void yieldToAll();

    AudioCore::Player& player_;
    WallClock now_;
    QHash<QUuid, MusicBackendKit::MediaID> ids_;
    QHash<QUuid, Subscription> subscriptions_;
};

} // namespace LocalPlayback
