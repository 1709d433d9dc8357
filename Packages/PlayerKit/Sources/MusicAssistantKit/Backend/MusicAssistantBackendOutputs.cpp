// Outputs, playback, transport, transfer and grouping. The server's players become the
// contract's outputs; "this-mac" stands for This Mac's own Sendspin player. Player records are
// cached per player id (the cache's writers are outputs(), requireOutput(), the This Mac
// resolution, and a grouping change, which evicts); commands go to a player's command target
// (its active group, else the player it is synced to, else itself).
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"

#include "MusicAssistantKit/Backend/MusicAssistantBackendLog.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackendSteps.h"
#include "MusicAssistantKit/Models/MAPlayerQueue.h"

#include "MusicBackendKit/MusicBackendError.h"

#include "Support/CheckedNumbers.h"

#include <QSet>

#include <cmath>

namespace MusicAssistantKit {

using namespace MusicBackendKit;
using namespace MusicAssistantBackendSteps;

namespace {

// The id that commands for the player go to; presence is tested, not emptiness.
QString outputsCommandTarget(const MAPlayer& player)
{
    // For example, a player with an active group "g1" that is also synced to "p2" sends its
    // commands to "g1".
    if (player.activeGroup)
        return *player.activeGroup;
    if (player.syncedTo)
        return *player.syncedTo;
    return player.playerID;
}

// Seconds as a whole position: not finite → 0, rounded half away from zero, within [0, 2^53].
qint64 outputsSeekPosition(double seconds)
{
    constexpr qint64 largest = qint64(1) << 53;
    // NaN and ±infinity both yield 0 before rounding is attempted.
    if (!std::isfinite(seconds))
        return 0;
    return Support::roundedInt<qint64>(seconds, 0, largest).value_or(0);
}

// A level 0…1 as percent 0…100; computed in double, so a huge float does not overflow.
qint64 outputsVolumePercent(float level)
{
    // For example, a level of 0.5 becomes 50.0 and then 50. An infinite or NaN level yields 0.
    const double percent = double(level) * 100.0;
    if (!std::isfinite(percent))
        return 0;
    return Support::roundedInt<qint64>(percent, 0, 100).value_or(0);
}

} // namespace

// Outputs ---------------------------------------------------------------------------------

QCoro::Task<QList<OutputDevice>> MusicAssistantBackend::outputs(Token token)
{
    // Rebuilds the whole player cache from playersAll, clearing it first, so players the server no
    // longer reports drop out. Disabled, hidden and This Mac-hosted players stay in the cache even
    // though they are not listed.
    try {
        auto weak = weak_from_this();
        auto client = requireClient(client_);
        auto calling = client->call<QList<MAPlayer>>(MARequest::playersAll(), std::nullopt, token);
        const QList<MAPlayer> all = co_await std::move(calling);
        ensureAlive(weak);
        players_.clear();
        for (const MAPlayer& player : all)
            players_.insert(player.playerID, player);
        // This Mac's own players are collected before the listing loop, so any canGroupWith entry
        // naming one of them can be rewritten as thisMacID.
        QSet<QString> thisMacPlayers;
        if (localClientID_)
            for (const MAPlayer& player : all)
                if (player.hosts(*localClientID_))
                    thisMacPlayers.insert(player.playerID);
        QList<OutputDevice> result;
        for (const MAPlayer& player : all) {
            // A missing enabled flag counts as enabled, and a missing hideInUI flag counts as
            // shown.
            if (!player.enabled.value_or(true) || player.hideInUI.value_or(false))
                continue;
            // Players hosted by This Mac's local client are not listed as remote outputs; grouping
            // sets refer to them through thisMacID instead.
            if (localClientID_ && player.hosts(*localClientID_))
                continue;
            const QString name =
                player.displayName && !player.displayName->isEmpty() ? *player.displayName : player.name;
            // An explicit type decides whether the player is a group. Without a type, a non-empty
            // member list marks it as one.
            const bool isGroup = player.type ? *player.type == u"group"
                                             : player.groupMembers && !player.groupMembers->isEmpty();
            // Stays nullopt when the server sent no canGroupWith list, which is distinct from an
            // empty set.
            std::optional<QSet<OutputDevice::ID>> groupable;
            if (player.canGroupWith) {
                groupable.emplace();
                for (const QString& id : *player.canGroupWith)
                    groupable->insert(thisMacPlayers.contains(id) ? OutputDevice::thisMacID() : OutputDevice::ID(id));
            }
            result.append(OutputDevice(OutputDevice::ID(player.playerID), name, OutputDevice::Kind::remote,
                                       player.available, isGroup, std::move(groupable)));
        }
        co_return result;
    } catch (...) {
        std::rethrow_exception(map(std::current_exception()));
    }
}

// A cached record is returned with no freshness check. On a miss, the server is asked for that one
// player; a null reply means unknownOutput, and a decoded record is cached.
QCoro::Task<MAPlayer> MusicAssistantBackend::requireOutput(OutputID id, Token token)
{
    if (auto cached = players_.constFind(id.rawValue); cached != players_.cend())
        co_return *cached;
    auto weak = weak_from_this();
    auto client = requireClient(client_);
    const MARequest request = MARequest::player(id.rawValue);
    auto calling = client->call(request, std::nullopt, token);
    const MAJSON reply = co_await std::move(calling);
    ensureAlive(weak);
    if (reply.isNull())
        throw MusicBackendError::unknownOutput(id);
    MAPlayer player = decodeReply<MAPlayer>(reply, request.command);
    players_.insert(player.playerID, player);
    co_return player;
}

QCoro::Task<MAPlayer> MusicAssistantBackend::resolveOutput(OutputID id, Token token)
{
    // thisMacID resolves through the local player resolution; every other id goes through the
    // cache-or-fetch path.
    if (id == OutputDevice::thisMacID()) {
        auto resolving = resolveLocalPlayer(token);
        co_return co_await std::move(resolving);
    }
    auto requiring = requireOutput(std::move(id), token);
    co_return co_await std::move(requiring);
}

// Falls back to the player's own id when the reply is null or does not decode as a queue. Failures
// of the call itself still propagate.
QCoro::Task<QString> MusicAssistantBackend::activeQueueID(QString playerID, std::shared_ptr<MusicAssistantClient> client,
                                                          Token token)
{
    auto calling = client->call(MARequest::activeQueue(playerID), std::nullopt, token);
    const MAJSON reply = co_await std::move(calling);
    if (reply.isNull())
        co_return playerID;
    try {
        co_return reply.decode<MAPlayerQueue>().queueID;
    } catch (const std::exception&) {
        co_return playerID;
    }
}

QCoro::Task<QString> MusicAssistantBackend::queueID(OutputID output, std::shared_ptr<MusicAssistantClient> client,
                                                    Token token)
{
    auto resolving = resolveOutput(std::move(output), token);
    const MAPlayer player = co_await std::move(resolving);
    auto asking = activeQueueID(player.playerID, std::move(client), token);
    co_return co_await std::move(asking);
}

// Playback and transport ------------------------------------------------------------------

QCoro::Task<void> MusicAssistantBackend::play(QList<MediaID> items, OutputID on, PlayMode mode, Token token)
{
    try {
        // An empty item list returns before the client check, so it succeeds even while
        // disconnected.
        if (items.isEmpty())
            co_return;
        auto client = requireClient(client_);
        auto resolving = resolveOutput(std::move(on), token);
        const MAPlayer player = co_await std::move(resolving);
        QStringList media;
        media.reserve(items.size());
        for (const MediaID& item : items)
            media.append(item.rawValue);
        std::optional<QString> startItem;
        // For example, with 3 items and a startIndex of 2, the third item's id becomes the start
        // item. An index of 0 or one out of range leaves it unset. Any mode other than replace
        // sends the add option.
        if (mode.kind == PlayMode::Kind::replace && mode.startIndex >= 1 && mode.startIndex < items.size())
            startItem = items[qsizetype(mode.startIndex)].rawValue;
        const MAQueueOption option = mode.kind == PlayMode::Kind::replace ? MAQueueOption::replace : MAQueueOption::add;
        auto sending = client->call(MARequest::playMedia(player.playerID, media, option, startItem), std::nullopt, token);
        co_await std::move(sending);
    } catch (...) {
        std::rethrow_exception(map(std::current_exception()));
    }
}

QCoro::Task<void> MusicAssistantBackend::transport(TransportCommand command, OutputID on, Token token)
{
    using Kind = TransportCommand::Kind;
    try {
        auto client = requireClient(client_);
        // Volume and balance on This Mac are refused before any output is resolved or any request
        // is sent.
        if (on == OutputDevice::thisMacID() && (command.kind == Kind::setVolume || command.kind == Kind::setBalance))
            throw MusicBackendError::unsupported(BackendCapabilities::localOutput);
        auto resolving = resolveOutput(std::move(on), token);
        const MAPlayer player = co_await std::move(resolving);
        // Seek, shuffle, repeat and play commands go to the command target; volume is sent to the
        // player's own id.
        const QString target = outputsCommandTarget(player);
        std::optional<MARequest> request;
        switch (command.kind) {
        case Kind::seek:
            request = MARequest::seek(target, outputsSeekPosition(command.seconds()));
            break;
        case Kind::setVolume: {
            // Volume needs a reported volume level, and either no feature list at all or a list
            // that contains "volume_set".
            const bool controllable = player.volumeLevel.has_value()
                && (!player.supportedFeatures || player.supportedFeatures->contains(QStringLiteral("volume_set")));
            if (!controllable)
                throw MusicBackendError::unsupported(BackendCapabilities::remoteOutputs);
            request = MARequest::volumeSet(player.playerID, outputsVolumePercent(command.level()));
            break;
        }
        case Kind::setBalance:
            throw MusicBackendError::unsupported(BackendCapabilities::remoteOutputs);
        case Kind::setShuffle:
            request = MARequest::shuffle(target, command.isOn());
            break;
        case Kind::setRepeat:
            // On maps to repeat all and off maps to off; no other repeat mode is sent from here.
            request = MARequest::repeat(target, command.isOn() ? MARepeatMode::all : MARepeatMode::off);
            break;
        case Kind::play:
            request = MARequest::playerCommand(MAPlayerCommand::play, target);
            break;
        case Kind::pause:
            request = MARequest::playerCommand(MAPlayerCommand::pause, target);
            break;
        case Kind::togglePlayPause:
            request = MARequest::playerCommand(MAPlayerCommand::playPause, target);
            break;
        case Kind::stop:
            request = MARequest::playerCommand(MAPlayerCommand::stop, target);
            break;
        case Kind::next:
        case Kind::previous: {
            // Next and previous go to the target's active queue, which falls back to the target id
            // itself.
            auto asking = activeQueueID(target, client, token);
            const QString queue = co_await std::move(asking);
            request = command.kind == Kind::next ? MARequest::queueNext(queue) : MARequest::queuePrevious(queue);
            break;
        }
        }
        // Every case above that does not throw sets request before this point.
        auto sending = client->call(std::move(*request), std::nullopt, token);
        co_await std::move(sending);
    } catch (...) {
        std::rethrow_exception(map(std::current_exception()));
    }
}

// Transfer and grouping -------------------------------------------------------------------

QCoro::Task<void> MusicAssistantBackend::transfer(OutputID from, OutputID to, bool autoPlay, Token token)
{
    try {
        // Identical ids return at once. Otherwise the source is resolved to its active queue, and
        // nothing is sent when that queue id equals the target player's id.
        if (from == to)
            co_return;
        auto client = requireClient(client_);
        auto asking = queueID(std::move(from), client, token);
        const QString sourceQueue = co_await std::move(asking);
        auto resolving = resolveOutput(std::move(to), token);
        const MAPlayer target = co_await std::move(resolving);
        if (sourceQueue == target.playerID)
            co_return;
        auto sending = client->call(MARequest::transferQueue(sourceQueue, target.playerID, autoPlay), std::nullopt,
                                    token);
        co_await std::move(sending);
    } catch (...) {
        std::rethrow_exception(map(std::current_exception()));
    }
}

// The leader, the players being added and the players being removed are resolved one at a time, in
// that order, before one setMembers command is sent. Only after that command succeeds are all of
// their cached records evicted, so the next requireOutput fetches fresh ones.
QCoro::Task<void> MusicAssistantBackend::setGroupMembers(OutputID leader, QList<OutputID> adding,
                                                         QList<OutputID> removing, Token token)
{
    try {
        if (adding.isEmpty() && removing.isEmpty())
            co_return;
        auto weak = weak_from_this();
        auto client = requireClient(client_);
        auto resolvingLeader = resolveOutput(std::move(leader), token);
        const MAPlayer leaderPlayer = co_await std::move(resolvingLeader);
        QStringList added;
        for (const OutputID& id : adding) {
            auto resolving = resolveOutput(id, token);
            const MAPlayer player = co_await std::move(resolving);
            added.append(player.playerID);
        }
        QStringList removed;
        for (const OutputID& id : removing) {
            auto resolving = resolveOutput(id, token);
            const MAPlayer player = co_await std::move(resolving);
            removed.append(player.playerID);
        }
        auto sending = client->call(MARequest::setMembers(leaderPlayer.playerID, added, removed), std::nullopt, token);
        co_await std::move(sending);
        // Throws if the backend went away during the call, before players_ is touched.
        ensureAlive(weak);
        players_.remove(leaderPlayer.playerID);
        for (const QString& id : added)
            players_.remove(id);
        for (const QString& id : removed)
            players_.remove(id);
    } catch (...) {
        std::rethrow_exception(map(std::current_exception()));
    }
}

} // namespace MusicAssistantKit
