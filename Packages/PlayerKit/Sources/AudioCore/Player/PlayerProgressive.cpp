// Progressive playback: the current track plays while its file is still arriving. The load opens
// a reader over the resolver's byte source and begins a session; each feeder run queues decoded
// buffers at the node and enters the track into the gapless schedule like a file segment. A run
// that runs dry pauses the node (isBuffering) while the state stays playing; a seek stays within
// what has arrived; a file that cannot be read while it arrives plays as a whole file instead.
//
//   open ──reader──▶ begin (client format) ──session──▶ run 1 (preroll) ──started──▶ playing|paused
//   run N ──stalled──▶ node paused, isBuffering ──resumed──▶ node plays
//   run N ──seek / restart / output change──▶ run N+1 (no preroll); run N's events are ignored
//   run N ──scheduledLast──▶ next track may be queued ──last buffer played──▶ segmentFinished
//   any ──failed──▶ session closed, trackFailed;  open/begin ──notStreamable──▶ whole file
//
// Feeder events come from the feeder's thread and reach the player as main-thread tasks through
// the guard; each carries the session (weakly) and the run's feederGeneration, and counts only
// while both are still the present ones. The run's last buffer reports through segmentFinished
// with its scheduler token, which the scheduler checks itself.
#include "AudioCore/Import/AudioFile.h"
#include "AudioCore/AudioGraph.h"
#include "AudioCore/Engine/PlayerNode.h"
#include "AudioCore/Player/Player.h"
#include "AudioCore/Progressive/ProgressiveAudioReader.h"
#include "AudioCore/Progressive/ProgressiveByteSource.h"
#include "AudioCore/Progressive/ProgressiveError.h"
#include "AudioCore/Progressive/ProgressiveFeeder.h"
#include "AudioCore/Progressive/ProgressiveFeederEvent.h"
#include "AudioCore/Player/ProgressiveSession.h"
#include "AudioCore/TrackResolver.h"
#include "Support/CancelledError.h"
#include "Support/CheckedNumbers.h"
#include "Support/Clock.h"
#include "Support/Logging.h"
#include "Support/Sleeper.h"

#include <QPointer>
#include <algorithm>

Q_DECLARE_LOGGING_CATEGORY(lcProgressive)

namespace AudioCore {

namespace {

// The failures after which the track plays as a whole file instead, written out for the log.
std::optional<QString> fallbackReason(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ProgressiveError& failure) {
        if (failure.kind == ProgressiveError::Kind::notStreamable)
            return QStringLiteral("notStreamable(%1)").arg(failure.reason);
        if (failure.kind == ProgressiveError::Kind::formatUnsupported)
            return QStringLiteral("formatUnsupported");
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

// MARK: - Opening

QCoro::Task<void> Player::openProgressive(std::shared_ptr<ProgressiveByteSource> source, Track track,
                                          quint64 generation, Support::CancellationToken token)
{
    QPointer<Player> self(this);
    const std::shared_ptr<TrackResolver> resolver = resolver_;
    const auto isCurrent = [&] {
        return self && !token.isCancelled() && scheduler_.generation() == generation;
    };
    // Stalls are timed on the clock the time updates sleep on, when the sleeper is one.
    const auto* clock = dynamic_cast<const Support::Clock*>(&sleeper_);

    std::shared_ptr<ProgressiveAudioReader> reader;
    std::exception_ptr failure;
    try {
        auto opening = ProgressiveAudioReader::open(source, progressivePolicy_, token, clock);
        reader = co_await std::move(opening);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        if (!isCurrent()) {
            reader->close(); // superseded: nothing of the player changes
            co_return;
        }
        try {
            auto beginning = beginProgressive(reader, track, token);
            co_await std::move(beginning);
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
    }

    // The reader closes its source; without one the source is closed directly.
    const auto closeOpened = [&] {
        if (reader)
            reader->close();
        else
            source->close();
    };
    const std::optional<QString> reason = fallbackReason(failure);
    if (!reason) {
        closeOpened();
        std::rethrow_exception(failure);
    }
    qCInfo(lcProgressive, "not streamable, playing the whole file: %s", qUtf8Printable(*reason));
    QString path;
    try {
        auto locating = resolver->localURL(track);
        path = co_await std::move(locating);
    } catch (...) {
        closeOpened();
        throw;
    }
    closeOpened();
    if (!isCurrent())
        co_return;
    auto opening = openOnWorker(path);
    const std::shared_ptr<OpenFile> file = co_await std::move(opening);
    if (!isCurrent())
        co_return; // a stale open: the file closes unused
    begin(file);
}

QCoro::Task<void> Player::beginProgressive(std::shared_ptr<ProgressiveAudioReader> reader, Track track,
                                           Support::CancellationToken token)
{
    AudioGraph& graph = ensureGraph();
    discardSchedule();
    stopNode();
    graph.start();
    if (!graph.processingFormat)
        throw ProgressiveError::formatUnsupported();

    QPointer<Player> self(this);
    const quint64 generation = scheduler_.generation();
    auto formatting = reader->setClientFormat(graph.processingFormat->sampleRate);
    co_await std::move(formatting);
    if (!self || token.isCancelled() || scheduler_.generation() != generation || !graph_) {
        reader->close();
        co_return;
    }

    graph_->start();
    setErrorMessage(std::nullopt);
    consecutiveFailures_ = 0;
    const qint64 preroll = progressivePolicy_.prerollBytes(track.bitrate, reader->source()->finalSize());
    auto session = std::make_shared<ProgressiveSession>(reader, preroll);
    file_.reset();
    progressive_ = session;
    setCurrentFormat(PlaybackFormat{reader->fileSampleRate(), reader->fileChannels()});
    setCurrentTime(0);
    // The state stays loading until the first run reports that it started.
    startFeeder(session, 0, true);
}

// MARK: - Feeder runs

void Player::startFeeder(const std::shared_ptr<ProgressiveSession>& session, qint64 fromFrame, bool preroll)
{
    const std::optional<Track> current = queue_.current();
    if (!graph_ || !graph_->processingFormat || !current)
        return;
    const ProgressiveAudioReader& reader = *session->reader;
    const qint64 remaining = reader.lengthFrames() - fromFrame;
    if (remaining < 1) {
        trackEnded();
        return;
    }
    const AudioFormat format = *graph_->processingFormat;
    const double fileRate = reader.fileSampleRate();
    const qint64 nodeFrames = GaplessScheduler::nodeFrames(remaining, fileRate, format.sampleRate);
    const ScheduleToken token = scheduler_.issue(current->id, nodeFrames, fileRate > 0 ? double(fromFrame) / fileRate : 0);

    const quint64 generation = ++session->feederGeneration;
    session->scheduleToken = token;
    session->hasScheduledLastBuffer = false;
    const double wanted = progressiveBufferFrames_ ? double(*progressiveBufferFrames_) : format.sampleRate;
    const auto bufferFrames = Support::checkedInt<quint32>(std::max(wanted, 1024.0)).value_or(1024);

    const std::weak_ptr<ProgressiveSession> weakSession = session;
    session->feeder = std::make_shared<ProgressiveFeeder>(
        session->reader, graph_->playerNode, format, fromFrame, preroll ? session->prerollBytes : 0, bufferFrames,
        [guard = guard_, weakSession, generation](const ProgressiveFeederEvent& event) {
            postToPlayer(guard, [weakSession, generation, event](Player& player) {
                if (const std::shared_ptr<ProgressiveSession> session = weakSession.lock())
                    player.feederEvent(event, session, generation);
            });
        },
        [guard = guard_, token] {
            postToPlayer(guard, [token](Player& player) { player.segmentFinished(token); });
        });
    session->feeder->start();
}

void Player::stopFeeder()
{
    if (!progressive_ || !progressive_->feeder)
        return;
    progressive_->feeder->cancel();
    progressive_->feeder.reset();
}

void Player::feederEvent(const ProgressiveFeederEvent& event, const std::shared_ptr<ProgressiveSession>& session,
                         quint64 generation)
{
    if (progressive_ != session || session->feederGeneration != generation || state_ == PlaybackState::stopped)
        return;
    using Kind = ProgressiveFeederEvent::Kind;
    switch (event.kind) {
    case Kind::reachedEnd:
        // The item's length becomes the frames the run really produced.
        if (session->scheduleToken)
            scheduler_.adjustLength(*session->scheduleToken, event.framesProduced);
        return;
    case Kind::failed:
        if (isCancellation(event.error))
            return;
        closeProgressive();
        try {
            std::rethrow_exception(event.error);
        } catch (const std::exception& failure) {
            trackFailed(failure);
        } catch (...) {
            trackFailed(ProgressiveError::read(ProgressiveError::noOpenFile));
        }
        return;
    case Kind::started:
        if (state_ == PlaybackState::loading) {
            setErrorMessage(std::nullopt);
            if (autoplayAfterLoad_) {
                if (graph_)
                    graph_->playerNode->play();
                setState(PlaybackState::playing);
                startTimeUpdates();
            } else {
                setState(PlaybackState::paused);
            }
        } else if (state_ == PlaybackState::playing && !isBuffering_ && graph_) {
            graph_->playerNode->play();
        }
        refreshBufferedTime();
        return;
    case Kind::stalled:
        if (state_ == PlaybackState::playing) {
            updateCurrentTime();
            if (graph_)
                graph_->playerNode->pause();
        }
        setBuffering(true);
        qCDebug(lcProgressive, "buffering");
        return;
    case Kind::resumed:
        setBuffering(false);
        if (state_ == PlaybackState::playing && graph_)
            graph_->playerNode->play();
        qCDebug(lcProgressive, "resumed");
        return;
    case Kind::scheduledLast:
        session->hasScheduledLastBuffer = true;
        scheduleNextIfNeeded();
        return;
    }
}

// MARK: - Buffered time, closing

void Player::setBuffering(bool buffering)
{
    assignNotifying(isBuffering_, buffering, &Player::isBufferingChanged);
}

void Player::setBufferedTime(std::optional<double> seconds)
{
    assignNotifying(bufferedTime_, seconds, &Player::bufferedTimeChanged);
}

void Player::refreshBufferedTime()
{
    if (!progressive_) {
        setBufferedTime(std::nullopt);
        return;
    }
    const ProgressiveAudioReader& reader = *progressive_->reader;
    if (reader.fileSampleRate() > 0)
        setBufferedTime(double(reader.bufferedFrames()) / reader.fileSampleRate());
}

void Player::closeProgressive()
{
    setBuffering(false);
    setBufferedTime(std::nullopt);
    if (!progressive_)
        return;
    stopFeeder();
    progressive_->reader->close();
    progressive_.reset();
}

// MARK: - Seeking and restarting

void Player::seekProgressive(const std::shared_ptr<ProgressiveSession>& session, double seconds)
{
    if (!graph_)
        return;
    const ProgressiveAudioReader& reader = *session->reader;
    const double rate = reader.fileSampleRate();
    const qint64 length = reader.lengthFrames();
    if (!(rate > 0))
        return;
    const double target = std::clamp(seconds, 0.0, std::max(double(length) / rate, 0.0));
    if (length <= Support::checkedInt<qint64>(rate * target).value_or(length)) {
        trackEnded();
        return;
    }
    // Never beyond what can be played without waiting.
    const double position = std::min(double(reader.bufferedFrames()) / rate, target);
    restartProgressive(session, Support::checkedInt<qint64>(rate * position).value_or(0));
    setCurrentTime(position);
    refreshBufferedTime();
    emitEvent(PlayerEvent::seeked(position));
}

void Player::restartProgressive(const std::shared_ptr<ProgressiveSession>& session, qint64 frame)
{
    if (!graph_)
        return;
    discardSchedule(); // cancels and drops the present run
    stopNode();
    setBuffering(false);
    startFeeder(session, frame, false);
}

qint64 Player::progressiveFrame(const ProgressiveSession& session, double seconds)
{
    const qint64 lastFrame = std::max<qint64>(session.reader->lengthFrames() - 1, 0);
    return Support::checkedInt<qint64>(seconds * session.reader->fileSampleRate(), 0, lastFrame).value_or(0);
}

} // namespace AudioCore
