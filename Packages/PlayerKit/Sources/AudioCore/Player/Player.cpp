// The player's model, setters, transport, the resolve-and-open of the current track, the
// beginning of an opened file and the periodic time update.
#include "AudioCore/Player/Player.h"

#include "AudioCore/Analyzer/AnalyzerTap.h"
#include "AudioCore/AudioCoreError.h"
#include "AudioCore/Import/AudioFile.h"
#include "AudioCore/Import/AudioFileError.h"
#include "AudioCore/AudioGraph.h"
#include "AudioCore/Engine/AudioEngine.h"
#include "AudioCore/Engine/EqualizerUnit.h"
#include "AudioCore/Engine/MainMixer.h"
#include "AudioCore/Engine/OutputBackend.h"
#include "AudioCore/Engine/PlayerNode.h"
#include "AudioCore/Output/OutputDeviceProvider.h"
#include "AudioCore/Progressive/ProgressiveByteSource.h"
#include "AudioCore/TrackResolver.h"
#include "Support/CancelledError.h"
#include "Support/CheckedNumbers.h"
#include "Support/Completion.h"
#include "Support/SystemClock.h"
#include "Support/ThreadHop.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace AudioCore {

using namespace std::chrono_literals;

namespace {

// While playing, runTimeUpdates sleeps this long between readings, so currentTime refreshes about
// ten times a second.
constexpr auto timeUpdateInterval = 100ms;

} // namespace

bool Player::isCancellation(const std::exception_ptr& error)
{
    try {
        // An exception_ptr can only be inspected by rethrowing it: a CancelledError answers true,
        // and any other thrown value answers false.
        std::rethrow_exception(error);
    } catch (const Support::CancelledError&) {
        return true;
    } catch (...) {
        return false;
    }
}

Support::CancellationToken Player::renew(Support::CancellationSource& source)
{
    // The old source is cancelled before it is replaced, so the task still holding its token stops
    // at its next check. The token returned comes from the fresh source and belongs only to the
    // task that replaces it.
    source.cancel();
    source = Support::CancellationSource();
    return source.token();
}

// A null sleeper binds the reference member to the shared system clock. The guard points back at
// this player until the destructor clears it.
Player::Player(std::shared_ptr<TrackResolver> resolver, std::shared_ptr<OutputDeviceProvider> outputDevices,
               OutputFactory outputFactory, Support::Sleeper* sleeper, QObject* parent)
    : QObject(parent),
      resolver_(std::move(resolver)),
      analyzer_(std::make_shared<AnalyzerTap>(1024, 32768)),
      outputDevices_(std::move(outputDevices)),
      outputFactory_(std::move(outputFactory)),
      sleeper_(sleeper ? *sleeper : Support::SystemClock::shared()),
      guard_(std::make_shared<Guard>(Guard{this}))
{
}

Player::~Player()
{
    outputTask_.cancel();
    QObject::disconnect(configTask_);
    closeProgressive(); // its feeder and reader threads end on their own
    // Cleared here so that work the engine posts through the guard from now on finds no player.
    guard_->player = nullptr;
    // The other tasks hold the player only through a QPointer; they end at their next step.
    loadTask_.cancel();
    preloadTask_.cancel();
    timeTask_.cancel();
}

// MARK: - Observable properties

void Player::setState(PlaybackState state)
{
    // The Qt signal fires only when the value changes. The event feed below receives every
    // assignment, including a repeat of the same state.
    const bool changed = state != state_;
    state_ = state;
    if (changed)
        Q_EMIT stateChanged();
    emitEvent(PlayerEvent::stateChanged(state));
}

void Player::setCurrentTime(double seconds)
{
    assignNotifying(currentTime_, seconds, &Player::currentTimeChanged);
}

void Player::setCurrentFormat(std::optional<PlaybackFormat> format)
{
    assignNotifying(currentFormat_, std::move(format), &Player::currentFormatChanged);
}

void Player::setErrorMessage(std::optional<QString> message)
{
    assignNotifying(errorMessage_, std::move(message), &Player::errorMessageChanged);
}

void Player::setVolume(float volume)
{
    // A finite value is clamped, so 1.7 stores 1.0, and volumeChanged fires even when the stored
    // value stays the same. Without a graph only the stored value changes; ensureGraph hands it to
    // the graph when it builds one.
    if (!std::isfinite(volume))
        return;
    storedVolume_ = std::clamp(volume, 0.0f, 1.0f);
    Q_EMIT volumeChanged();
    if (graph_) {
        graph_->volume = storedVolume_;
        graph_->engine->mainMixer()->setOutputVolume(storedVolume_);
    }
}

void Player::setBalance(float balance)
{
    // For example, -3 stores -1. The value reaches the player node as its pan only once a graph
    // exists.
    if (!std::isfinite(balance))
        return;
    storedBalance_ = std::clamp(balance, -1.0f, 1.0f);
    Q_EMIT balanceChanged();
    if (graph_) {
        graph_->balance = storedBalance_;
        graph_->playerNode->setPan(storedBalance_);
    }
}

void Player::setEq(const EQState& eq)
{
    // The equality check is what keeps eqChanged and the equalizer from running for an unchanged
    // state.
    if (eq == storedEQ_)
        return;
    storedEQ_ = eq;
    Q_EMIT eqChanged();
    if (graph_)
        graph_->eq->apply(storedEQ_);
}

void Player::setRepeatMode(RepeatMode mode)
{
    // The schedule is reconciled after the queue's notifications, once the queue already holds the
    // new mode, because the mode decides which row follows the current one.
    mutateQueue([mode](PlayQueue& queue) { queue.setRepeatMode(mode); });
    reconcileSchedule();
}

void Player::setShuffled(bool shuffled)
{
    mutateQueue([shuffled](PlayQueue& queue) { queue.setShuffle(shuffled); });
    reconcileSchedule();
}

std::optional<qint64> Player::fileLength() const
{
    if (!file_)
        return std::nullopt;
    return file_->length;
}

// MARK: - Graph

AudioGraph& Player::ensureGraph()
{
    // The graph is built at most once. Output following starts only with that first build, and an
    // empty factory passes null for the output.
    if (graph_)
        return *graph_;
    graph_ = std::make_unique<AudioGraph>(storedVolume_, storedBalance_, storedEQ_, analyzer_, outputDevices_,
                                          outputFactory_ ? outputFactory_() : nullptr);
    startOutputFollowing();
    return *graph_;
}

void Player::stopNode()
{
    if (graph_)
        graph_->playerNode->stop();
}

// MARK: - Loading

QCoro::Task<std::shared_ptr<Player::OpenFile>> Player::openOnWorker(const QString& path)
{
    // Made outside the caller's co_await on purpose: GCC 12.2 destroys the captures of a lambda
    // written inside a co_await operand twice (here a use-after-free of the path's text).
    return Support::runOnWorker([path] {
        // The length and processing rate are also read on the worker, so the main thread receives
        // a finished OpenFile. An error from AudioFile::open travels out through the task.
        auto audio = std::make_shared<AudioFile>(AudioFile::open(path));
        const qint64 length = audio->length();
        const double rate = audio->processingSampleRate();
        return std::make_shared<OpenFile>(OpenFile{std::move(audio), length, rate});
    });
}

void Player::startCurrentTrack(bool autoplay)
{
    // A running stream and queue playback exclude each other, so the stream ends before any track
    // starts.
    preemptStream();
    const std::optional<Track> track = queue_.current();
    if (!track) {
        stop();
        return;
    }
    // leaveCurrentFile renews loadTask_. The token read below therefore comes from the fresh
    // source, and any earlier load sees its own token cancelled.
    leaveCurrentFile();
    autoplayAfterLoad_ = autoplay;
    setState(PlaybackState::loading);
    // The returned task is not awaited. The load continues on its own and checks at each step
    // whether the player, the token and the generation are still its own.
    load(*track, scheduler_.generation(), loadTask_.token());
}

QCoro::Task<void> Player::laterTurn()
{
    Support::Completion<void> turn;
    // A queued call on the application object resolves the completion on a later turn of the event
    // loop, never within the current one.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [turn] { turn.resolve(); }, Qt::QueuedConnection);
    co_await turn.wait();
}

QCoro::Task<void> Player::load(Track track, quint64 generation, Support::CancellationToken token)
{
    QPointer<Player> self(this);
    const std::shared_ptr<TrackResolver> resolver = resolver_;
    const auto isCurrent = [&] {
        // Short-circuiting tests self first, so the generation is read only while the player still
        // exists. A schedule whose generation has moved on makes the load stale.
        return self && !token.isCancelled() && scheduler_.generation() == generation;
    };
    co_await laterTurn();
    if (!isCurrent())
        co_return;
    const auto report = [&](const std::exception_ptr& error) {
        // Errors from a stale load and plain cancellations are dropped. Only a current, real
        // failure reaches trackFailed.
        if (!isCurrent() || isCancellation(error))
            return;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& failure) {
            trackFailed(failure);
        }
    };

    std::optional<ResolvedAudio> resolved;
    try {
        resolved = co_await resolver->resolve(track);
    } catch (...) {
        report(std::current_exception());
        co_return;
    }

    if (const auto* progressive = std::get_if<ResolvedAudio::Progressive>(&resolved->value)) {
        const std::shared_ptr<ProgressiveByteSource> source = progressive->source;
        // A progressive result without a source counts as an unresolvable track.
        if (!source) {
            report(std::make_exception_ptr(AudioCoreError::unresolvableSource(track.source)));
            co_return;
        }
        if (!isCurrent()) {
            source->close(); // it will not be played
            co_return;
        }
        try {
            auto opening = openProgressive(source, track, generation, token);
            co_await std::move(opening);
        } catch (...) {
            report(std::current_exception());
        }
        co_return;
    }
    if (!isCurrent())
        co_return;

    const QString path = std::get<ResolvedAudio::File>(resolved->value).path;
    std::shared_ptr<OpenFile> file;
    try {
        file = co_await openOnWorker(path);
    } catch (...) {
        report(std::current_exception());
        co_return;
    }
    if (!isCurrent())
        co_return; // a stale open: the file closes unused
    try {
        // begin throws for a file without frames. The error then goes to trackFailed like any open
        // failure.
        begin(file);
    } catch (const std::exception& failure) {
        trackFailed(failure);
    }
}

void Player::cancelLoad()
{
    renew(loadTask_);
}

void Player::begin(const std::shared_ptr<OpenFile>& file)
{
    AudioGraph& graph = ensureGraph();
    // The old schedule and node are cleared before the length check, so even a rejected file
    // leaves nothing of the previous track playing.
    discardSchedule();
    stopNode();
    // A file without a single frame would schedule nothing, so nothing would ever end it.
    if (file->length < 1)
        throw AudioFileError(AudioFileError::Kind::unreadable);
    graph.start();

    // Only a successful begin clears the error message and the run of consecutive failures.
    setErrorMessage(std::nullopt);
    consecutiveFailures_ = 0;
    file_ = file;
    setCurrentFormat(PlaybackFormat{file->audio->fileSampleRate(), file->audio->fileChannels()});
    schedule(file, std::nullopt, 0);
    setCurrentTime(0);
    if (autoplayAfterLoad_) {
        graph.playerNode->play();
        setState(PlaybackState::playing);
        startTimeUpdates();
    } else {
        setState(PlaybackState::paused);
    }
    // This prepares the following track behind the first segment for gapless playback.
    scheduleNextIfNeeded();
}

// MARK: - Transport

void Player::play()
{
    preemptStream();
    switch (state_) {
    case PlaybackState::playing:
        return;
    case PlaybackState::paused: {
        AudioGraph& graph = ensureGraph();
        try {
            graph.start();
        } catch (const std::exception& error) {
            fail(error);
            return;
        }
        // While buffering, the node stays stopped, but the state already becomes playing.
        if (!isBuffering_)
            graph.playerNode->play();
        setState(PlaybackState::playing);
        startTimeUpdates();
        return;
    }
    case PlaybackState::loading:
        autoplayAfterLoad_ = true;
        return;
    case PlaybackState::stopped:
        // A stopped player without a current row starts at row 0. An empty queue does nothing.
        if (queue_.current()) {
            startCurrentTrack(true);
        } else if (!queue_.tracks().isEmpty()) {
            mutateQueue([](PlayQueue& queue) { queue.select(0); });
            startCurrentTrack(true);
        }
        return;
    }
}

void Player::play(int row)
{
    if (row < 0 || row >= queue_.tracks().size())
        return;
    // The time is zeroed before the queue notifications, so their observers already see the new
    // track at 0.
    setCurrentTime(0);
    mutateQueue([row](PlayQueue& queue) { queue.select(row); });
    startCurrentTrack(true);
}

void Player::pause()
{
    if (stream_) {
        // With a stream running, pause only ends the stream and leaves the queue's state
        // untouched.
        preemptStream();
        return;
    }
    switch (state_) {
    case PlaybackState::stopped:
    case PlaybackState::paused:
        return;
    case PlaybackState::loading:
        autoplayAfterLoad_ = false;
        return;
    case PlaybackState::playing:
        // The position is read before the node pauses, so currentTime keeps the paused spot.
        updateCurrentTime();
        graph_->playerNode->pause();
        cancelTimeUpdates();
        setState(PlaybackState::paused);
        return;
    }
}

void Player::togglePlayPause()
{
    switch (state_) {
    case PlaybackState::playing:
        pause();
        return;
    case PlaybackState::loading:
        // During a load, the toggle flips only whether the track will start playing once it is
        // open.
        autoplayAfterLoad_ = !autoplayAfterLoad_;
        return;
    case PlaybackState::stopped:
    case PlaybackState::paused:
        play();
        return;
    }
}

void Player::leaveCurrentFile()
{
    // The load is cancelled first, so a load that is finishing cannot begin its file after the
    // file has been left.
    cancelLoad();
    cancelTimeUpdates();
    discardSchedule();
    stopNode();
    file_.reset();
    closeProgressive();
    setCurrentFormat(std::nullopt);
    setCurrentTime(0);
}

void Player::stop()
{
    // endStream, not preemptStream, so stop() delivers no streamPreempted.
    endStream();
    consecutiveFailures_ = 0;
    leaveCurrentFile();
    setState(PlaybackState::stopped);
}

void Player::next()
{
    preemptStream();
    setCurrentTime(0);
    const std::optional<Track> track = mutateQueue([](PlayQueue& queue) { return queue.next(); });
    // No next row, as at the end of the queue when the queue answers nothing, stops the player.
    if (!track)
        stop();
    else
        startCurrentTrack(true);
}

void Player::previous()
{
    preemptStream();
    setCurrentTime(0);
    const std::optional<Track> track = mutateQueue([](PlayQueue& queue) { return queue.previous(); });
    // Without a previous row the current track restarts. Without a current row nothing happens.
    if (track || queue_.current())
        startCurrentTrack(true);
}

void Player::seek(double seconds)
{
    if (!std::isfinite(seconds))
        return;
    preemptStream();
    if (progressive_) {
        seekProgressive(progressive_, seconds);
        return;
    }
    if (!file_ || !graph_ || !(file_->sampleRate > 0))
        return;
    const double rate = file_->sampleRate;
    // Worked example: at a rate of 44100 and a length of 441000 frames the duration is 10 s.
    // Seeking to 12 clamps to 10, giving frame 441000, which is not below the length, so the track
    // ends. Seeking to -3 gives frame 0. An overflowing product also gives frame 0.
    const double duration = double(file_->length) / rate;
    const double target = std::clamp(seconds, 0.0, std::max(duration, 0.0));
    const qint64 frame = Support::checkedInt<qint64>(rate * target).value_or(0);
    // Compared in seconds too: rate × (length ÷ rate) may round to just below the length.
    if (frame >= file_->length || target >= duration) {
        trackEnded();
        return;
    }
    // The state is noted before the schedule is rebuilt. The node resumes only if it was playing,
    // so a paused seek stays paused.
    const PlaybackState noted = state_;
    discardSchedule();
    stopNode();
    schedule(file_, std::nullopt, frame);
    setCurrentTime(target);
    if (noted == PlaybackState::playing)
        graph_->playerNode->play();
    // Discarding the schedule also dropped any preloaded next track, so it is scheduled again.
    scheduleNextIfNeeded();
    emitEvent(PlayerEvent::seeked(target));
}

// MARK: - Time updates

void Player::startTimeUpdates()
{
    // Renewing cancels a loop that is already running, so at most one loop updates the time.
    runTimeUpdates(renew(timeTask_));
}

void Player::cancelTimeUpdates()
{
    renew(timeTask_);
}

QCoro::Task<void> Player::runTimeUpdates(Support::CancellationToken token)
{
    QPointer<Player> self(this);
    Support::Sleeper& sleeper = sleeper_;
    while (!token.isCancelled()) {
        try {
            // The sleep ends with CancelledError once the token is cancelled, which ends the loop
            // at once.
            co_await sleeper.sleep(timeUpdateInterval, token);
        } catch (const Support::CancelledError&) {
            co_return;
        }
        if (!self || token.isCancelled() || state_ != PlaybackState::playing)
            co_return;
        updateCurrentTime();
    }
}

void Player::updateCurrentTime()
{
    if (stream_) {
        updateStreamTime();
        return;
    }
    if (!file_ && !progressive_)
        return;
    const std::optional<AudioTime> time = nodeTime();
    if (!time)
        return;
    // The schedule turns the node's sample count at its rate into seconds within the current
    // track. Without an answer the shown time stays as it is.
    const std::optional<double> position = scheduler_.position(time->sampleTime, time->sampleRate);
    if (!position)
        return;
    setCurrentTime(*position);
    refreshBufferedTime();
}

std::optional<AudioTime> Player::nodeTime() const
{
    if (!graph_)
        return std::nullopt;
    const std::optional<AudioTime> rendered = graph_->playerNode->lastRenderTime();
    // Both a last render time and a valid sample or host time are required before the node
    // converts the render time into its own player time.
    if (!rendered || !(rendered->isSampleTimeValid() || rendered->isHostTimeValid()))
        return std::nullopt;
    return graph_->playerNode->playerTime(*rendered);
}

} // namespace AudioCore
