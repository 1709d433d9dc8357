/*
 * Implements the queue watch. run fetches once, then hands the event, poll and connection loops to
 * MAWatchLoops, whose refetch callback is this watch's refetch. Each refetch bumps generation_ and
 * rechecks it after every wait, so only the newest fetch publishes. handle matches events against
 * queueID_, which the latest resolving fetch sets. publish drops snapshots equal to last_, and row
 * builds each RemoteQueueItem from a server item.
 */
#include "MusicAssistantKit/Backend/MAQueueWatch.h"

#include "MusicAssistantKit/Backend/MusicAssistantBackendLog.h"
#include "MusicAssistantKit/Client/MusicAssistantClient.h"
#include "MusicAssistantKit/Client/MusicAssistantError.h"
#include "MusicAssistantKit/MADecodeError.h"
#include "MusicAssistantKit/MARequest.h"
#include "MusicAssistantKit/Models/MAPlayerQueue.h"

#include "MusicBackendKit/MusicBackendError.h"
#include "MusicBackendKit/QueueEditError.h"

#include "Support/CancelledError.h"
#include "Support/Sleeper.h"

#include <algorithm>

namespace MusicAssistantKit {

using MusicBackendKit::MediaID;
using MusicBackendKit::MediaKind;
using MusicBackendKit::RemoteQueueItem;
using Support::CancellationToken;
using Support::CancelledError;

MAQueueWatch::MAQueueWatch(std::shared_ptr<MusicAssistantClient> client, MusicBackendKit::OutputDevice::ID output,
                           Support::Sleeper& clock, MAQueuePolicy policy, ResolveQueueID resolveQueueID, Yield yield)
    : client_(std::move(client)), output_(std::move(output)), clock_(clock), policy_(policy),
      resolveQueueID_(std::move(resolveQueueID)), yield_(std::move(yield)),
      loops_(clock, policy.refetchDebounce, [this](CancellationToken token) { return refetch(token); })
{
}

// Run ----------------------------------------------------------------------------------------

QCoro::Task<void> MAQueueWatch::run(CancellationToken token)
{
    auto events = client_->events();
    auto states = client_->states();
    // The first fetch is awaited before the loops start, so queueID_ is normally known before the
    // first event is handled.
    auto fetching = refetch(token);
    co_await std::move(fetching);
    auto running = loops_.run(
        std::move(events), std::move(states),
        [this](const MAServerEvent& event, const CancellationToken& child) { handle(event, child); },
        [this](CancellationToken child) { return pollLoop(child); }, token);
    co_await std::move(running);
}

void MAQueueWatch::handle(const MAServerEvent& event, const CancellationToken& token)
{
    // Until a fetch has resolved the queue id, every event is ignored.
    if (token.isCancelled() || !queueID_)
        return;
    if (event.event != u"queue_items_updated" && event.event != u"queue_updated")
        return;
    // The subject is the event's object id, else a string "queue_id" in its data. An event with
    // neither is ignored.
    std::optional<QString> subject = event.objectID;
    if (!subject)
        if (const MAJSON* id = event.data.find(u"queue_id"); id && id->stringData())
            subject = *id->stringData();
    if (subject && *subject == *queueID_)
        loops_.scheduleRefetch(token);
}

QCoro::Task<void> MAQueueWatch::pollLoop(CancellationToken token)
{
    while (!token.isCancelled()) {
        try {
            // A cancelled sleep ends the loop quietly. refetch catches everything, so the loop
            // keeps polling after a failed fetch.
            auto sleeping = clock_.sleep(policy_.poll, token);
            co_await std::move(sleeping);
        } catch (const CancelledError&) {
            co_return;
        }
        auto fetching = refetch(token);
        co_await std::move(fetching);
    }
}

// Fetching -----------------------------------------------------------------------------------

QCoro::Task<void> MAQueueWatch::refetch(CancellationToken token)
{
    if (token.isCancelled())
        co_return;
    // Example: fetch 1 is waiting for a page when a poll starts fetch 2, making generation_ 2.
    // When fetch 1 resumes, 1 ≠ 2, so it returns without publishing.
    const qint64 mine = ++generation_;
    try {
        auto resolving = resolveQueueID_(token);
        const QString id = co_await std::move(resolving);
        if (mine != generation_)
            co_return;
        // Set before the queue itself is asked for, so matching events are recognised even if the
        // rest of this fetch fails.
        queueID_ = id;

        auto asking = client_->call(MARequest::queue(id), std::nullopt, token);
        const MAJSON reply = co_await std::move(asking);
        if (mine != generation_ || token.isCancelled())
            co_return;
        std::optional<MAPlayerQueue> queue;
        // A null reply, or a queue that fails to decode, publishes the empty snapshot instead of
        // failing.
        if (!reply.isNull()) {
            try {
                queue = reply.decode<MAPlayerQueue>();
            } catch (const MADecodeError&) {
            }
        }
        if (!queue) {
            publish(RemoteQueueSnapshot::empty(output_), token);
            co_return;
        }

        // Example: 1200 items with cap 2000 and pages of 500 gives a limit of 1200. Pages ask 500
        // at offset 0, 500 at 500 and 200 at 1000, publishing three snapshots, the last one
        // complete.
        const qint64 total = queue->items.value_or(0);
        const qint64 limit = std::min(policy_.cap, total);
        // An empty queue still publishes, complete, with the server's current index and total.
        if (limit == 0) {
            publish(RemoteQueueSnapshot(output_, {}, queue->currentIndex, total, true), token);
            co_return;
        }
        // A negative item count publishes nothing.
        if (limit < 0)
            co_return;

        QList<RemoteQueueItem> items;
        while (true) {
            const qint64 gathered = items.size();
            const qint64 asked = std::min(limit - gathered, policy_.pageSize);
            auto paging = client_->call(MARequest::queueItems(id, asked, gathered), std::nullopt, token);
            const MAJSON pageReply = co_await std::move(paging);
            // Unlike the queue record, a page that fails to decode ends the fetch through the
            // outer catch and is logged.
            const QList<MAQueueItem> page = pageReply.decode<QList<MAQueueItem>>();
            if (mine != generation_ || token.isCancelled())
                co_return;
            items.reserve(items.size() + page.size());
            for (qsizetype position = 0; position < page.size(); ++position)
                items.append(row(page[position], gathered + position));
            // An empty page ends the fetch even short of the limit, so a server returning fewer
            // items than announced cannot keep it looping.
            const bool complete = page.isEmpty() || items.size() >= limit;
            publish(RemoteQueueSnapshot(output_, items, queue->currentIndex, total, complete), token);
            if (complete)
                co_return;
        }
    } catch (...) {
        qCDebug(lcMusicAssistantBackend, "queue refetch failed: %s",
                qUtf8Printable(errorClassName(std::current_exception())));
    }
}

void MAQueueWatch::publish(RemoteQueueSnapshot snapshot, const CancellationToken& token)
{
    if (token.isCancelled())
        return;
    // Dropping equal snapshots means a poll that finds nothing new yields nothing.
    if (last_ && *last_ == snapshot)
        return;
    last_ = snapshot;
    yield_(snapshot);
}

RemoteQueueItem MAQueueWatch::row(const MAQueueItem& item, qint64 position)
{
    // Title: when the track has a non-empty first artist name, the track's name is used. Otherwise
    // the item's own name, then the track's name, else empty.
    const std::optional<MATrack> track = item.track();
    std::optional<QString> artist;
    if (track && track->artists && !track->artists->isEmpty() && !track->artists->first().name.isEmpty())
        artist = track->artists->first().name;
    QString title;
    if (artist)
        title = track->name;
    else if (item.name)
        title = *item.name;
    else if (track)
        title = track->name;
    std::optional<QString> album;
    if (track && track->album)
        album = track->album->name;
    // Duration comes from the item, else from the track.
    std::optional<double> duration = item.duration;
    if (!duration && track)
        duration = track->duration;
    std::optional<MediaID> media;
    if (track)
        media = MediaID(MediaKind::track, track->uri);
    // `position` is used only when the item carries no index; an item without "available" counts
    // as available.
    return RemoteQueueItem(item.queueItemID, item.index.value_or(position), std::move(title), std::move(artist),
                           std::move(album), duration, std::move(media), item.available.value_or(true));
}

QString MAQueueWatch::errorClassName(const std::exception_ptr& error)
{
    // Rethrows to classify by type. Anything not listed, including non-standard exceptions, reads
    // as "unknown error".
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError&) {
        return QStringLiteral("CancelledError");
    } catch (const MusicAssistantError&) {
        return QStringLiteral("MusicAssistantError");
    } catch (const MusicBackendKit::MusicBackendError&) {
        return QStringLiteral("MusicBackendError");
    } catch (const MusicBackendKit::QueueEditError&) {
        return QStringLiteral("QueueEditError");
    } catch (const MADecodeError&) {
        return QStringLiteral("MADecodeError");
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

} // namespace MusicAssistantKit
