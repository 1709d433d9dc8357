// What the now-playing watch does with one server event for the player and queue it watches:
// take a player or queue record from it, take a position, fetch both records again, or ignore
// it. Pure and static; event data of any shape gives refetch or ignore, never an error.
#pragma once

#include "MusicAssistantKit/Models/MAPlayer.h"
#include "MusicAssistantKit/Models/MAPlayerQueue.h"
#include "MusicAssistantKit/Models/MAServerEvent.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace MusicAssistantKit {

class MAEventMatch {
public:
    MAEventMatch() = delete;

    // One of five cases, in this order; equal and hashed by case and payload.
    struct Action {
        enum class Kind { player, queue, elapsed, refetch, ignore };

        Kind kind = Kind::ignore;
        std::optional<MAPlayer> playerRecord; // player
        std::optional<MAPlayerQueue> queueRecord; // queue
        double elapsedSeconds = 0;            // elapsed

        static Action player(MAPlayer record) { return {Kind::player, std::move(record), std::nullopt, 0}; }
        static Action queue(MAPlayerQueue record) { return {Kind::queue, std::nullopt, std::move(record), 0}; }
        static Action elapsed(double seconds) { return {Kind::elapsed, std::nullopt, std::nullopt, seconds}; }
        static Action refetch() { return {Kind::refetch, std::nullopt, std::nullopt, 0}; }
        static Action ignore() { return {Kind::ignore, std::nullopt, std::nullopt, 0}; }

        friend bool operator==(const Action&, const Action&) = default;
    };

    // Events whose name starts with neither "player_" nor "queue_" are ignored. The subject is
    // the object id, else the data's "player_id", else its "queue_id" (strings); no subject asks
    // for a refetch, a subject other than both ids is ignored. Then by name: "player_updated"
    // and "queue_updated" carry their record, "queue_time_updated" a position (the data itself
    // or its "elapsed_time", a number); anything else, or data that does not read, refetches.
    static Action classify(const MAServerEvent& event, const QString& playerID, const QString& queueID);
};

size_t qHash(const MAEventMatch::Action& action, size_t seed = 0);

} // namespace MusicAssistantKit
