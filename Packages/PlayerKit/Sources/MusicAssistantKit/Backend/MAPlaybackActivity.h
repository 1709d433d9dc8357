// What every visible player of a Music Assistant server is doing, in one list: the mapping from
// the server's players and queues (as "players/all" and "player_queues/all" give them) to the
// contract's OutputActivity records that the player model watches. Pure; nothing fails.
#pragma once

#include "MusicAssistantKit/Models/MAPlayer.h"
#include "MusicAssistantKit/Models/MAPlayerQueue.h"

#include "MusicBackendKit/OutputActivity.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace MusicAssistantKit {

class MAPlaybackActivity {
public:
    MAPlaybackActivity() = delete;

    // The events after which the list may have changed: "player_updated", "queue_updated",
    // "player_added", "player_removed".
    static const QSet<QString>& activityEvents();

    // One record per player in the server's order. This Mac's Sendspin player (found by
    // MusicAssistantBackend::localPlayer when a client id is given) is always listed, as
    // "this-mac" named "This Mac"; any other player is left out when disabled or hidden.
    // Leader: the active group, else the player synced to (none when that is the player
    // itself), reported as "this-mac" for This Mac's player. The queue is the leader's, else the
    // player's own (the later of two queues with one id). State: the player's playback state,
    // else the queue's, else stopped. Stamp: the queue's elapsed-time stamp, else the player's.
    static QList<MusicBackendKit::OutputActivity> map(const QList<MAPlayer>& players, const QList<MAPlayerQueue>& queues,
                                                      const std::optional<QString>& localClientID);
};

} // namespace MusicAssistantKit
