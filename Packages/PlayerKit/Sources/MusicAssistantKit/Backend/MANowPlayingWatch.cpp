/*
 * Runs the watch the header describes. run() measures the skew once, refetches once, then hands
 * the event and state streams and the poll loop to MAWatchLoops. The player and queue records
 * change in three places: handle() stores records and elapsed updates from events, and refetch()
 * stores fresh records from the server. Every change ends in emit(), which maps the records
 * through MANowPlayingMapper and yields only when the snapshot differs visibly from last_.
 * appliedEvents_ serves inspection and also picks the poll interval.
 */
#include "MusicAssistantKit/Backend/MANowPlayingWatch.h"

#include "MusicAssistantKit/Backend/MAEventMatch.h"
#include "MusicAssistantKit/Backend/MANowPlayingMapper.h"
#include "MusicAssistantKit/Backend/MusicAssistantBackendLog.h"
#include "MusicAssistantKit/Client/MusicAssistantClient.h"
#include "MusicAssistantKit/MARequest.h"

#include "Support/CancelledError.h"
#include "Support/ErrorSentence.h"
#include "Support/Sleeper.h"

#include <cmath>

namespace MusicAssistantKit {

using MusicBackendKit::NowPlaying;
using Support::CancellationToken;
using Support::CancelledError;

namespace {

void nowPlayingWatchLogFailure(const std::exception_ptr& error)
{
    qCDebug(lcMusicAssistantBackend, "refetch failed: %s",
            qUtf8Printable(Support::errorSentenceOrUnknown(error)));
}

} // namespace

// loops_ is declared last, so every member its refetch lambda touches is already constructed when
// it is.
MANowPlayingWatch::MANowPlayingWatch(std::shared_ptr<MusicAssistantClient> client,
                                     MusicBackendKit::OutputDevice::ID output, Support::Sleeper& clock,
                                     MANowPlayingPolicy policy, WallClock wallClock, Yield yield,
                                     CachePlayer cachePlayer)
    : client_(std::move(client)), output_(std::move(output)), clock_(clock), policy_(policy),
      wallClock_(std::move(wallClock)), yield_(std::move(yield)), cachePlayer_(std::move(cachePlayer)),
      loops_(clock, policy.refetchDebounce, [this](CancellationToken token) { return refetch(token); })
{
}

// Run ----------------------------------------------------------------------------------------

QCoro::Task<void> MANowPlayingWatch::run(CancellationToken token)
{
    // Both streams are obtained before the first co_await, so the subscription comes before the
    // skew request and the first refetch.
    auto events = client_->events();
    auto states = client_->states();
    // The skew is measured before the first refetch, so the first snapshot's stamps are already
    // corrected.
    auto measuring = measureSkew(token);
    co_await std::move(measuring);
    auto fetching = refetch(token);
    co_await std::move(fetching);
    auto running = loops_.run(
        std::move(events), std::move(states),
        [this](const MAServerEvent& event, const CancellationToken& child) { handle(event, child); },
        [this](CancellationToken child) { return pollLoop(child); }, token);
    co_await std::move(running);
    qCDebug(lcMusicAssistantBackend, "watch ended: %lld events, %lld refetches, %lld polls",
            static_cast<long long>(appliedEvents_), static_cast<long long>(refetches_),
            static_cast<long long>(polls_));
}

QCoro::Task<void> MANowPlayingWatch::measureSkew(CancellationToken token)
{
    // Any failure, cancellation included, leaves the skew at 0. A non-number reply is ignored.
    // Example: a server time of 1000.5 read at local 1000.0 gives a skew of 0.5.
    try {
        auto asking = client_->call(MARequest::time(), std::nullopt, token);
        const MAJSON reply = co_await std::move(asking);
        if (reply.kind() == MAJSON::Kind::number)
            skew_ = *reply.doubleValue() - wallSeconds();
    } catch (...) {
    }
}

QCoro::Task<void> MANowPlayingWatch::pollLoop(CancellationToken token)
{
    while (!token.isCancelled()) {
        // Captured before the sleep. While no event has been applied, the eager interval is used.
        const qint64 reference = appliedEvents_;
        try {
            auto sleeping = clock_.sleep(reference == 0 ? policy_.eagerPoll : policy_.relaxedPoll, token);
            // Set only while the sleep is being awaited, and reset both on waking and on
            // cancellation.
            waitingToPoll_ = true;
            co_await std::move(sleeping);
            waitingToPoll_ = false;
        } catch (const CancelledError&) {
            waitingToPoll_ = false;
            co_return;
        }
        if (token.isCancelled())
            co_return;
        // Example: reference 3, and an event is applied during the 10 s sleep, making the count 4.
        // The poll is skipped and the loop sleeps again. With reference 0, the eager poll always
        // runs.
        if (reference >= 1 && appliedEvents_ != reference)
            continue;
        ++polls_;
        qCDebug(lcMusicAssistantBackend, "poll %lld", static_cast<long long>(polls_));
        auto fetching = refetch(token);
        co_await std::move(fetching);
    }
}

// Events -------------------------------------------------------------------------------------

void MANowPlayingWatch::handle(const MAServerEvent& event, const CancellationToken& token)
{
    if (token.isCancelled())
        return;
    // Before any queue record is held, the output id stands in for the queue id.
    const QString queueID = queue_ ? queue_->queueID : output_.rawValue;
    MAEventMatch::Action action = MAEventMatch::classify(event, output_.rawValue, queueID);
    switch (action.kind) {
    case MAEventMatch::Action::Kind::player:
        player_ = std::move(action.playerRecord);
        cachePlayer_(*player_);
        applied(event.event, token);
        return;
    case MAEventMatch::Action::Kind::queue:
        queue_ = std::move(action.queueRecord);
        applied(event.event, token);
        return;
    case MAEventMatch::Action::Kind::elapsed: {
        // On the server's clock, so that the mapper's skew correction gives local time back.
        const double serverTime = wallSeconds() + skew_;
        // The queue is patched first because the mapper reads the queue's elapsed time first. With
        // neither record held, nothing is stored, but the event still counts as applied.
        if (queue_) {
            queue_->elapsedTime = action.elapsedSeconds;
            queue_->elapsedTimeLastUpdated = serverTime;
        } else if (player_) {
            player_->elapsedTime = action.elapsedSeconds;
            player_->elapsedTimeLastUpdated = serverTime;
        }
        applied(event.event, token);
        return;
    }
    case MAEventMatch::Action::Kind::refetch:
        qCDebug(lcMusicAssistantBackend, "event %s: refetch", qUtf8Printable(event.event));
        // Refetch events are debounced by loops_ and do not count as applied, so they never move
        // polling to the relaxed interval.
        loops_.scheduleRefetch(token);
        return;
    case MAEventMatch::Action::Kind::ignore:
        return;
    }
}

void MANowPlayingWatch::applied(const QString& eventName, const CancellationToken& token)
{
    ++appliedEvents_;
    qCDebug(lcMusicAssistantBackend, "event %s applied (%lld)", qUtf8Printable(eventName),
            static_cast<long long>(appliedEvents_));
    emit(token);
}

// Fetching -----------------------------------------------------------------------------------

QCoro::Task<void> MANowPlayingWatch::refetch(CancellationToken token)
{
    // A cancelled token returns before the counter, so refetches_ counts only attempts that
    // started.
    if (token.isCancelled())
        co_return;
    ++refetches_;
    try {
        auto askingPlayer = client_->call(MARequest::player(output_.rawValue), std::nullopt, token);
        const MAJSON playerReply = co_await std::move(askingPlayer);
        // A null player reply means no such player, so both records are cleared and the empty
        // snapshot is emitted.
        if (playerReply.isNull()) {
            player_.reset();
            queue_.reset();
            emit(token);
            co_return;
        }
        MAPlayer player = playerReply.decode<MAPlayer>();

        auto askingQueue = client_->call(MARequest::activeQueue(output_.rawValue), std::nullopt, token);
        MAJSON queueReply = co_await std::move(askingQueue);
        // No active queue falls back to the queue looked up by the player's own id.
        if (queueReply.isNull()) {
            auto askingByID = client_->call(MARequest::queue(output_.rawValue), std::nullopt, token);
            queueReply = co_await std::move(askingByID);
        }
        // When cancelled after both replies, no record changes and nothing is emitted.
        if (token.isCancelled())
            co_return;

        // The player is stored before the queue is decoded. If that decode throws, the new player
        // record sits with the old queue record and nothing is emitted.
        player_ = std::move(player);
        if (queueReply.isNull())
            queue_.reset();
        else
            queue_ = queueReply.decode<MAPlayerQueue>();
        cachePlayer_(*player_);
        emit(token);
    } catch (const CancelledError&) {
    } catch (...) {
        nowPlayingWatchLogFailure(std::current_exception());
    }
}

void MANowPlayingWatch::emit(const CancellationToken& token)
{
    if (token.isCancelled())
        return;
    // `now` is read once, so the mapper and same() judge the snapshot at the same date.
    const NowPlaying::Date now = wallClock_();
    NowPlaying snapshot = MANowPlayingMapper::snapshot(output_, player_, queue_, skew_, now);
    if (last_ && same(*last_, snapshot, now))
        return;
    last_ = snapshot;
    yield_(snapshot);
}

bool MANowPlayingWatch::same(const NowPlaying& a, const NowPlaying& b, NowPlaying::Date at)
{
    NowPlaying fixedA = a;
    NowPlaying fixedB = b;
    // The position fields are zeroed so that == compares only everything else.
    fixedA.updatedAt = fixedB.updatedAt = NowPlaying::Date();
    fixedA.elapsed = fixedB.elapsed = 0;
    if (!(fixedA == fixedB))
        return false;
    // Example: positions 0.4 s apart at `at` count as the same, and nothing is yielded. Positions
    // 0.6 s apart yield a new snapshot.
    return std::abs(a.elapsedAt(at) - b.elapsedAt(at)) < 0.5;
}

double MANowPlayingWatch::wallSeconds() const
{
    // The injected wall clock in double seconds since 1970, the unit the skew and stamps use.
    return std::chrono::duration<double>(wallClock_().time_since_epoch()).count();
}

} // namespace MusicAssistantKit
