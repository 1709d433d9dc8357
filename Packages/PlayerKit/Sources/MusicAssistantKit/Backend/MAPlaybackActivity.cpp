/*
 * Turns the server's player and queue lists into one OutputActivity per shown player, for the
 * player model. map first indexes the queues by id and finds this Mac's player through
 * MusicAssistantBackend::localPlayer. It then walks the players in order, choosing for each a
 * leader, the queue to read, a state and a time stamp. activityEvents lists the server events
 * after which map is worth calling again.
 */
#include "MusicAssistantKit/Backend/MAPlaybackActivity.h"

#include "MusicAssistantKit/Backend/MANowPlayingMapper.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"

#include <QHash>

namespace MusicAssistantKit {

using MusicBackendKit::NowPlaying;
using MusicBackendKit::OutputActivity;
using MusicBackendKit::OutputDevice;

const QSet<QString>& MAPlaybackActivity::activityEvents()
{
    static const QSet<QString> names{QStringLiteral("player_updated"), QStringLiteral("queue_updated"),
                                     QStringLiteral("player_added"), QStringLiteral("player_removed")};
    return names;
}

QList<OutputActivity> MAPlaybackActivity::map(const QList<MAPlayer>& players, const QList<MAPlayerQueue>& queues,
                                              const std::optional<QString>& localClientID)
{
    // insert overwrites, so when two queues share an id the later one wins. The pointers stay
    // valid because `queues` outlives the loop.
    QHash<QString, const MAPlayerQueue*> queuesByID;
    for (const MAPlayerQueue& queue : queues)
        queuesByID.insert(queue.queueID, &queue);

    std::optional<QString> localID;
    if (localClientID) {
        if (const std::optional<MAPlayer> local = MusicAssistantBackend::localPlayer(players, *localClientID))
            localID = local->playerID;
    }

    QList<OutputActivity> result;
    for (const MAPlayer& player : players) {
        const bool isLocal = localID && player.playerID == *localID;
        // enabled and hideInUI are optional. A missing value neither disables nor hides; only an
        // explicit false `enabled` or true `hideInUI` drops a player that isn't This Mac's.
        if (!isLocal && ((player.enabled && !*player.enabled) || (player.hideInUI && *player.hideInUI)))
            continue;

        std::optional<QString> leader = player.activeGroup ? player.activeGroup : player.syncedTo;
        // A player grouped or synced to itself has no leader and reads its own queue.
        if (leader && *leader == player.playerID)
            leader.reset();
        // Example: player B synced to A reads A's queue. If A is This Mac's player, B's leader is
        // reported as this-mac rather than A's id.
        const MAPlayerQueue* queue = queuesByID.value(leader ? *leader : player.playerID, nullptr);
        std::optional<OutputDevice::ID> leaderID;
        if (leader)
            leaderID = localID && *leader == *localID ? OutputDevice::thisMacID() : OutputDevice::ID(*leader);

        OutputDevice::ID output = isLocal ? OutputDevice::thisMacID() : OutputDevice::ID(player.playerID);
        QString name = isLocal ? OutputDevice::thisMac().name : player.displayName.value_or(player.name);

        // A player state that doesn't map to a NowPlaying state falls back to the queue's state.
        std::optional<NowPlaying::State> state = MANowPlayingMapper::playbackState(playbackStateFrom(player.playbackState));
        if (!state && queue)
            state = MANowPlayingMapper::playbackState(playbackStateFrom(queue->state));

        std::optional<double> updatedAt;
        if (queue && queue->elapsedTimeLastUpdated)
            updatedAt = queue->elapsedTimeLastUpdated;
        else
            updatedAt = player.elapsedTimeLastUpdated;

        result.append(OutputActivity(std::move(output), std::move(name), state.value_or(NowPlaying::State::stopped),
                                     std::move(leaderID), updatedAt));
    }
    return result;
}

} // namespace MusicAssistantKit
