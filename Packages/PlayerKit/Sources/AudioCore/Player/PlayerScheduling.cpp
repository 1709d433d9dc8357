// Gapless scheduling: the current file as one segment on the player node, the next track's file
// opened ahead and queued behind it, the node's completion and length reports, the end of a
// track and the repair of the schedule after the queue changed.
//
// The node reports on its callback thread; a report only posts its token to the main thread
// through the guard, which the player clears when it goes. Whether a report still counts is
// decided there by the scheduler's generation.
#include "AudioCore/Import/AudioFile.h"
#include "AudioCore/Import/AudioFileError.h"
#include "AudioCore/AudioGraph.h"
#include "AudioCore/Engine/PlayerNode.h"
#include "AudioCore/Player/Player.h"
#include "AudioCore/Player/ProgressiveSession.h"
#include "AudioCore/TrackResolver.h"
#include "Support/CheckedNumbers.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace AudioCore {

void Player::postToPlayer(const std::shared_ptr<Guard>& guard, std::function<void(Player&)> work)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, work = std::move(work)] {
            if (guard->player)
                work(*guard->player);
        },
        Qt::QueuedConnection);
}

void Player::schedule(const std::shared_ptr<OpenFile>& file, std::optional<QUuid> trackID, qint64 fromFrame)
{
    if (!graph_)
        return;
    if (!trackID) {
        if (const std::optional<Track> current = queue_.current())
            trackID = current->id;
        else
            return;
    }
    const qint64 remaining = file->length - fromFrame;
    if (remaining < 1 || !graph_->processingFormat)
        return;
    const double fileRate = file->sampleRate;
    const qint64 frameLength =
        GaplessScheduler::nodeFrames(remaining, fileRate, graph_->processingFormat->sampleRate);
    const ScheduleToken token =
        scheduler_.issue(*trackID, frameLength, fileRate > 0 ? double(fromFrame) / fileRate : 0);

    // The segment runs to the decoder's real end of the file: a declared length may be an
    // estimate (FFmpeg reads it from the stream or container duration), so the length report
    // settles it.
    const std::weak_ptr<OpenFile> weakFile = file;
    graph_->playerNode->scheduleSegment(
        *file->audio, fromFrame, PlayerNode::toEndOfFile, CompletionType::dataPlayedBack,
        [guard = guard_, token] { postToPlayer(guard, [token](Player& player) { player.segmentFinished(token); }); },
        [guard = guard_, token, id = *trackID, weakFile, fromFrame](SegmentLength length) {
            postToPlayer(guard, [token, id, weakFile, fromFrame, length](Player& player) {
                player.segmentLengthKnown(token, id, weakFile.lock(), fromFrame, length);
            });
        });
}

void Player::segmentLengthKnown(const ScheduleToken& token, const QUuid& trackID, const std::shared_ptr<OpenFile>& file,
                                qint64 fromFrame, const SegmentLength& length)
{
    if (!scheduler_.settleLength(token, length.nodeFrames))
        return; // a report of a schedule thrown away since
    bool cut = false;
    if (file && length.fileFrames < qint64(PlayerNode::toEndOfFile)) {
        file->length = fromFrame + length.fileFrames;
        settleTrackDuration(trackID, *file);
        // A header that counts its frames and a file that holds well under that count: the file
        // was cut, and its end is a read error like any other.
        const AudioFileHeader& header = file->audio->header();
        cut = header.lengthIsExact && file->length < header.length - qint64(header.sampleRate * cutToleranceSeconds);
    }
    if ((length.failed || cut) && (fromFrame != 0 || length.fileFrames != 0))
        failedSegment_ = token;
    if (fromFrame != 0 || length.fileFrames != 0)
        return;
    // The whole file decoded to nothing: the track fails rather than counting as played. A
    // preloaded segment fails once the hand-over makes it current.
    if (scheduler_.items().first().token == token)
        failEmptyCurrentSegment();
    else
        emptySegment_ = token;
}

void Player::settleTrackDuration(const QUuid& trackID, const OpenFile& file)
{
    if (!(file.sampleRate > 0))
        return;
    const double seconds = double(file.length) / file.sampleRate;
    const auto differs = [&](const Track& track) {
        return track.id == trackID && std::abs(track.duration - seconds) >= durationToleranceSeconds;
    };
    if (std::none_of(queue_.tracks().cbegin(), queue_.tracks().cend(), differs))
        return;
    mutateQueue([&](PlayQueue& queue) { return queue.setDuration(trackID, seconds); });
}

void Player::failEmptyCurrentSegment()
{
    discardSchedule();
    stopNode();
    trackFailed(AudioFileError(AudioFileError::Kind::unreadable));
}

void Player::segmentFinished(const ScheduleToken& token)
{
    if (failedSegment_ == token) {
        // What the decoder read before its error has played: the track fails now.
        discardSchedule();
        stopNode();
        trackFailed(AudioFileError(AudioFileError::Kind::unreadable));
        return;
    }
    const GaplessScheduler::CompletionOutcome outcome = scheduler_.complete(token);
    switch (outcome.kind) {
    case GaplessScheduler::CompletionOutcome::Kind::stale:
        return;
    case GaplessScheduler::CompletionOutcome::Kind::reachedEnd:
        trackEnded();
        return;
    case GaplessScheduler::CompletionOutcome::Kind::advanced:
        break;
    }

    const std::shared_ptr<OpenFile> noted = nextFile_;
    setCurrentTime(0);
    const std::optional<Track> track = mutateQueue([](PlayQueue& queue) { return queue.advanceAfterTrackEnd(); });
    const std::optional<Track> current = queue_.current();
    if (!track || !current || current->id != outcome.trackID || !noted) {
        startCurrentTrack(true);
        return;
    }
    if (emptySegment_ == scheduler_.items().first().token) {
        failEmptyCurrentSegment();
        return;
    }
    file_ = noted;
    closeProgressive();
    setCurrentFormat(PlaybackFormat{noted->audio->fileSampleRate(), noted->audio->fileChannels()});
    nextFile_.reset();
    scheduleNextIfNeeded();
}

void Player::trackEnded()
{
    setCurrentTime(0);
    const std::optional<Track> track = mutateQueue([](PlayQueue& queue) { return queue.advanceAfterTrackEnd(); });
    if (!track)
        stop();
    else
        startCurrentTrack(true);
}

std::optional<Track> Player::peekNextTrack() const
{
    const std::optional<int> row = queue_.indexAfterCurrentEnds();
    if (!row)
        return std::nullopt;
    return queue_.tracks()[*row];
}

void Player::scheduleNextIfNeeded()
{
    const Support::CancellationToken token = renew(preloadTask_);
    if (state_ != PlaybackState::playing && state_ != PlaybackState::paused)
        return;
    if (scheduler_.items().size() != 1)
        return;
    // A progressive track is followed only once its last buffer is queued.
    if (progressive_ && !progressive_->hasScheduledLastBuffer)
        return;
    const std::optional<Track> next = peekNextTrack();
    if (!next)
        return;
    preload(*next, scheduler_.generation(), token);
}

QCoro::Task<void> Player::preload(Track track, quint64 generation, Support::CancellationToken token)
{
    QPointer<Player> self(this);
    const std::shared_ptr<TrackResolver> resolver = resolver_;
    const auto stillWanted = [&] {
        if (!self || token.isCancelled() || scheduler_.generation() != generation
            || scheduler_.items().size() != 1 || !graph_)
            return false;
        const std::optional<Track> next = peekNextTrack();
        return next && next->id == track.id;
    };

    co_await laterTurn();
    if (!stillWanted())
        co_return;
    QString path;
    try {
        path = co_await resolver->localURL(track);
    } catch (...) {
        co_return; // the track fails the normal way once it is started
    }
    if (!stillWanted())
        co_return;
    std::shared_ptr<OpenFile> file;
    try {
        file = co_await openOnWorker(path);
    } catch (...) {
        co_return;
    }
    if (!stillWanted())
        co_return;
    nextFile_ = file;
    schedule(file, track.id, 0);
}

void Player::reconcileSchedule()
{
    if (state_ == PlaybackState::stopped || (!file_ && !progressive_) || !graph_)
        return;
    const std::optional<Track> next = peekNextTrack();
    const std::optional<QUuid> queueNext = next ? std::optional<QUuid>(next->id) : std::nullopt;
    const QList<ScheduledItem>& items = scheduler_.items();
    const std::optional<QUuid> scheduledNext =
        items.size() >= 2 ? std::optional<QUuid>(items[1].trackID) : std::nullopt;

    switch (SchedulingDecision::reconcile(queueNext, scheduledNext)) {
    case SchedulingDecision::keep:
        return;
    case SchedulingDecision::schedule:
        scheduleNextIfNeeded();
        return;
    case SchedulingDecision::reschedule:
        if (state_ == PlaybackState::playing)
            updateCurrentTime();
        if (progressive_)
            restartProgressive(progressive_, progressiveFrame(*progressive_, currentTime_));
        else
            restartFileAt(currentTime_);
        return;
    }
}

void Player::restartFileAt(double seconds)
{
    if (!file_ || !(file_->sampleRate > 0))
        return;
    const qint64 lastFrame = std::max<qint64>(file_->length - 1, 0);
    const qint64 frame = Support::checkedInt<qint64>(file_->sampleRate * seconds, 0, lastFrame).value_or(0);
    discardSchedule();
    stopNode();
    schedule(file_, std::nullopt, frame);
    if (state_ == PlaybackState::playing)
        graph_->playerNode->play();
    scheduleNextIfNeeded();
}

void Player::discardSchedule()
{
    renew(preloadTask_);
    stopFeeder();
    scheduler_.throwAway();
    nextFile_.reset();
    emptySegment_.reset();
    failedSegment_.reset();
}

} // namespace AudioCore
