/*
 * Classifies one server event against a single watched player and queue. Events are first filtered
 * by name prefix. A subject id is then taken from the object id or the event data, and finally the
 * event name picks a decoded player or queue record or an elapsed time. Every decode failure or
 * unknown shape turns into refetch, so nothing is thrown to the caller.
 */
#include "MusicAssistantKit/Backend/MAEventMatch.h"

#include "Support/HashCombine.h"

#include <exception>

namespace MusicAssistantKit {

namespace {

// Gives the member's text only when the key exists and holds a JSON string; a numeric id gives
// none.
std::optional<QString> eventMatchDataText(const MAJSON& data, QStringView key)
{
    const MAJSON* member = data.find(key);
    if (!member || !member->stringData())
        return std::nullopt;
    return *member->stringData();
}

} // namespace

MAEventMatch::Action MAEventMatch::classify(const MAServerEvent& event, const QString& playerID,
                                            const QString& queueID)
{
    if (!event.event.startsWith(u"player_") && !event.event.startsWith(u"queue_"))
        return Action::ignore();

    // The object id wins even when the data also carries "player_id"; the data is read only when
    // the object id is absent.
    std::optional<QString> subject = event.objectID;
    if (!subject)
        subject = eventMatchDataText(event.data, u"player_id");
    if (!subject)
        subject = eventMatchDataText(event.data, u"queue_id");
    if (!subject)
        return Action::refetch();
    // Either id matches, so a queue event whose subject equals playerID is accepted.
    if (*subject != playerID && *subject != queueID)
        return Action::ignore();

    if (event.event == u"player_updated") {
        // A record that fails to decode asks for both records again instead of propagating the
        // error.
        try {
            return Action::player(event.data.decode<MAPlayer>());
        } catch (const std::exception&) {
            return Action::refetch();
        }
    }
    if (event.event == u"queue_updated") {
        try {
            return Action::queue(event.data.decode<MAPlayerQueue>());
        } catch (const std::exception&) {
            return Action::refetch();
        }
    }
    if (event.event == u"queue_time_updated") {
        // The data can be a bare number, for example 42.5, which gives elapsed(42.5).
        if (event.data.kind() == MAJSON::Kind::number)
            return Action::elapsed(*event.data.doubleValue());
        if (const MAJSON* elapsed = event.data.find(u"elapsed_time"); elapsed && elapsed->kind() == MAJSON::Kind::number)
            return Action::elapsed(*elapsed->doubleValue());
        return Action::refetch();
    }
    return Action::refetch();
}

size_t qHash(const MAEventMatch::Action& action, size_t seed)
{
    // Hashes the kind and every payload field, so actions that compare equal also hash equally.
    return Support::hashFields(seed, int(action.kind), action.playerRecord, action.queueRecord,
                               action.elapsedSeconds);
}

} // namespace MusicAssistantKit
