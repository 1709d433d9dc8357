// Playback activity: what every output of the held server does, as one list per change, for the
// player model. One watch task per connection (only while somebody listens) takes a snapshot of
// "players/all" and "player_queues/all" at its start, again one debounce interval after the first
// event of a burst of player and queue events, and at once after the client has reconnected by
// itself. Every snapshot is published, even an unchanged one; subscribers keep the newest list.
//
//   idle ──first subscriber while connected, or connect() with subscribers──▶ watching
//   watching ──last subscriber leaves (lastActivity kept)──▶ idle
//   watching ──disconnect() or a new connect() (everyone gets an empty list)──▶ idle
//
// The watch, its refetch and its snapshots hold the backend weakly and the client strongly, and
// act only while that very client is the one held.
#include "MusicAssistantKit/Backend/MusicAssistantBackend.h"

#include "MusicAssistantKit/Backend/MAPlaybackActivity.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackendLog.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackendSteps.h"
#include "MusicAssistantKit/MARequest.h"
#include "MusicAssistantKit/Models/MAPlayerQueue.h"

#include "Support/CancelledError.h"
#include "Support/ErrorSentence.h"
#include "Support/Sleeper.h"
#include "Support/TaskGroup.h"

#include <QCoreApplication>

namespace MusicAssistantKit {

using MusicBackendKit::OutputActivity;
using namespace MusicAssistantBackendSteps;

Support::Channel<QList<OutputActivity>> MusicAssistantBackend::playbackActivity()
{
    auto [channel, sender] = Support::Channel<QList<OutputActivity>>::make(Support::ChannelBuffering::newest(1));
    // The key, not the sender, identifies this subscriber when it is removed; it comes from
    // nextLibraryActivityKey_, which is then incremented.
    const quint64 key = nextLibraryActivityKey_++;
    activityContinuations_.emplace(key, sender);
    // May run on any thread: only post the removal, holding nothing strong.
    sender.onTermination([weak = weak_from_this(), key](Support::ChannelTermination) {
        // The removal is queued to the application object's thread, and the weak lock drops it if
        // the backend is gone by the time it runs.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, key] {
                if (auto self = weak.lock())
                    self->removeActivityContinuation(key);
            },
            Qt::QueuedConnection);
    });
    // A subscriber joining a running watch gets lastActivity_ at once. One joining while connected
    // but with no watch starts a new watch and waits for its first snapshot. One joining with no
    // client gets an empty list.
    if (client_ && activityTask_)
        sender.push(lastActivity_);
    else if (client_)
        restartActivity();
    else
        sender.push({});
    return std::move(channel);
}

// Erasing a key that is not present does nothing. When the last subscriber leaves, the watch and
// any pending refetch are cancelled, but lastActivity_ is kept.
void MusicAssistantBackend::removeActivityContinuation(quint64 key)
{
    activityContinuations_.erase(key);
    if (activityContinuations_.empty())
        cancelActivityTasks();
}

// The refetch is cancelled before the watch. Resetting both optionals matters because
// activityEvent starts a refetch only while activityRefetch_ is empty, and playbackActivity
// restarts the watch only while activityTask_ is empty.
void MusicAssistantBackend::cancelActivityTasks()
{
    if (activityRefetch_) {
        activityRefetch_->cancel();
        activityRefetch_.reset();
    }
    if (activityTask_) {
        activityTask_->cancel();
        activityTask_.reset();
    }
}

void MusicAssistantBackend::restartActivity()
{
    // Cancelling first keeps at most one watch per backend. The started task is not stored; it is
    // stopped only through the token held in activityTask_.
    cancelActivityTasks();
    if (!client_ || activityContinuations_.empty())
        return;
    activityTask_.emplace();
    qCDebug(lcMusicAssistantBackend, "activity watch started (%lld listening)",
            static_cast<long long>(activityContinuations_.size()));
    watchActivity(weak_from_this(), client_, activityTask_->token());
}

// With yieldEmpty, lastActivity_ is cleared and every subscriber receives an empty list. Without
// it, only the tasks stop and subscribers keep their last list.
void MusicAssistantBackend::stopActivity(bool yieldEmpty)
{
    cancelActivityTasks();
    if (!yieldEmpty)
        return;
    lastActivity_.clear();
    for (const auto& [key, sender] : activityContinuations_)
        sender.push({});
}

QCoro::Task<void> MusicAssistantBackend::watchActivity(std::weak_ptr<MusicAssistantBackend> weak,
                                                       std::shared_ptr<MusicAssistantClient> client,
                                                       Support::CancellationToken token)
{
    // Subscribed first: events of the initial snapshot's time wait in the buffers.
    auto events = client->events();
    auto states = client->states();
    // If the backend died while the subscriptions were being made, the watch ends before any
    // request is sent.
    if (weak.expired())
        co_return;
    // snapshotActivity catches its own failures, so a failed first snapshot still lets both loops
    // start; only cancellation stops the watch here.
    auto first = snapshotActivity(weak, client, token);
    co_await std::move(first);
    if (token.isCancelled())
        co_return;
    // The lambdas capture events and states by reference; this stays valid because this frame
    // awaits the whole group below before it ends.
    Support::TaskGroup<void> group(token);
    group.add([weak, client, &events](Support::CancellationToken child) {
        return activityEventLoop(weak, client, std::move(events), child);
    });
    group.add([weak, client, &states](Support::CancellationToken child) {
        return activityStateLoop(weak, client, std::move(states), child);
    });
    // A failure from either loop ends the watch without a log entry.
    try {
        auto waiting = group.waitForAll();
        co_await std::move(waiting);
    } catch (...) {
    }
}

QCoro::Task<void> MusicAssistantBackend::activityEventLoop(std::weak_ptr<MusicAssistantBackend> weak,
                                                           std::shared_ptr<MusicAssistantClient> client,
                                                           Support::Channel<MAServerEvent> events,
                                                           Support::CancellationToken token)
{
    try {
        while (true) {
            auto taking = events.next(token);
            std::optional<MAServerEvent> event = co_await std::move(taking);
            // A closed channel (nullopt) or a cancelled token ends the loop. A cancellation thrown
            // by next is swallowed below.
            if (!event || token.isCancelled())
                co_return;
            // The backend is locked for each event, so it is held strongly only while that event
            // is handled.
            auto self = weak.lock();
            if (!self)
                co_return;
            self->activityEvent(*event, client);
        }
    } catch (const Support::CancelledError&) {
    }
}

QCoro::Task<void> MusicAssistantBackend::activityStateLoop(std::weak_ptr<MusicAssistantBackend> weak,
                                                           std::shared_ptr<MusicAssistantClient> client,
                                                           Support::Channel<ConnectionState> states,
                                                           Support::CancellationToken token)
{
    // reconnected records that a reconnecting state was seen. Only a connected state that follows
    // one triggers a snapshot, so an initial connected state does not.
    bool reconnected = false;
    try {
        while (true) {
            auto taking = states.next(token);
            std::optional<ConnectionState> state = co_await std::move(taking);
            if (!state || token.isCancelled())
                co_return;
            if (state->kind == ConnectionState::Kind::reconnecting) {
                reconnected = true;
            } else if (state->kind == ConnectionState::Kind::connected) {
                const bool snapshot = reconnected && !weak.expired();
                reconnected = false;
                if (snapshot) {
                    qCDebug(lcMusicAssistantBackend, "activity refetch after reconnect");
                    // This snapshot is awaited inline, so state changes arriving during it wait in
                    // the channel until it finishes.
                    auto fetching = snapshotActivity(weak, client, token);
                    co_await std::move(fetching);
                }
            }
        }
    } catch (const Support::CancelledError&) {
    }
}

void MusicAssistantBackend::activityEvent(const MAServerEvent& event, const std::shared_ptr<MusicAssistantClient>& client)
{
    // Events from a client that is no longer the one held are ignored and not counted.
    if (!client_ || client_ != client)
        return;
    ++activityEventsSeen_;
    if (!MAPlaybackActivity::activityEvents().contains(event.event))
        return;
    // While a refetch is pending, further events fold into it, so a burst of events gives one
    // snapshot one debounce interval after its first event. With no watch running, no refetch
    // starts.
    if (activityRefetch_ || !activityTask_)
        return;
    activityRefetch_.emplace(activityTask_->token());
    activityRefetch(weak_from_this(), client, activityRefetch_->token());
}

QCoro::Task<void> MusicAssistantBackend::activityRefetch(std::weak_ptr<MusicAssistantBackend> weak,
                                                         std::shared_ptr<MusicAssistantClient> client,
                                                         Support::CancellationToken token)
{
    auto self = weak.lock();
    if (!self)
        co_return;
    // The clock and debounce are read, then the strong reference is dropped, so a pending sleep
    // does not keep the backend alive.
    Support::Sleeper& clock = self->clock_;
    const auto debounce = self->policy_.refetchDebounce;
    self.reset();
    try {
        auto sleeping = clock.sleep(debounce, token);
        co_await std::move(sleeping);
    } catch (const Support::CancelledError&) {
        co_return;
    }
    // Cancelled after the sleep ended: a newer refetch may own the field by now.
    if (token.isCancelled())
        co_return;
    self = weak.lock();
    if (!self)
        co_return;
    // The field is cleared before fetching, so events that arrive during the fetch start a new
    // refetch instead of being absorbed into this one.
    self->activityRefetch_.reset();
    self.reset();
    auto fetching = snapshotActivity(weak, client, token);
    co_await std::move(fetching);
}

QCoro::Task<void> MusicAssistantBackend::snapshotActivity(std::weak_ptr<MusicAssistantBackend> weak,
                                                          std::shared_ptr<MusicAssistantClient> client,
                                                          Support::CancellationToken token)
{
    QList<MAPlayer> players;
    QList<MAPlayerQueue> queues;
    try {
        // Both requests run concurrently under the caller's token. replies[0] is read as players
        // and replies[1] as queues, in the order they were added.
        Support::TaskGroup<MAJSON> group(token);
        group.add([client](Support::CancellationToken child) {
            return client->call(MARequest::playersAll(), std::nullopt, child);
        });
        group.add([client](Support::CancellationToken child) {
            return client->call(MARequest::queuesAll(), std::nullopt, child);
        });
        auto waiting = group.waitForAll();
        const std::vector<MAJSON> replies = co_await std::move(waiting);
        players = decodeReply<QList<MAPlayer>>(replies[0], MARequest::playersAll().command);
        queues = decodeReply<QList<MAPlayerQueue>>(replies[1], MARequest::queuesAll().command);
    } catch (const Support::CancelledError&) {
        co_return;
    } catch (...) {
        qCDebug(lcMusicAssistantBackend, "activity snapshot failed: %s",
                qUtf8Printable(Support::errorSentenceOrUnknown(std::current_exception())));
        co_return;
    }
    auto self = weak.lock();
    // The result is dropped if the backend is gone, a different client is now held, or the token
    // was cancelled during the fetch.
    if (!self || !self->client_ || self->client_ != client || token.isCancelled())
        co_return;
    // Entries in players_ are inserted or overwritten by player ID but never removed here, so
    // players missing from this snapshot stay in players_.
    for (const MAPlayer& player : std::as_const(players))
        self->players_.insert(player.playerID, player);
    // The list is rebuilt from this whole snapshot, using localClientID_, and replaces
    // lastActivity_ outright.
    self->lastActivity_ = MAPlaybackActivity::map(players, queues, self->localClientID_);
    for (const auto& [key, sender] : self->activityContinuations_)
        sender.push(self->lastActivity_);
}

} // namespace MusicAssistantKit
