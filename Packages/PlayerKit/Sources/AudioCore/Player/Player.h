// The application's one local audio player: it owns the play queue, the playback state, the
// engine graph (built on first need), the gapless schedule of the node, the open file of the
// current track and the next, the equalizer state, volume and balance, and the event feed.
// Confined to the main thread; engine callbacks only post to it.
//
// Its code spans several files: Player.cpp (model, setters, transport, loading, time updates),
// PlayerScheduling.cpp (gapless schedule, segment completions, track end), PlayerEvents.cpp
// (event feed, failures, output following), PlayerQueueEdits.cpp (queue edits),
// PlayerStreamInput.cpp (timed PCM stream input) and PlayerProgressive.cpp (playing a file
// while it is still arriving).
//
// State machine (every assignment of `state` delivers stateChanged, also of the same value):
//
//   stopped ──play() with tracks / play(at:) / next() / previous()──▶ loading
//   loading ──file begun, autoplayAfterLoad──▶ playing      (begin)
//   loading ──file begun, !autoplayAfterLoad─▶ paused       (begin)
//   loading ──load failed──▶ loading (next track, trackFailed skips) | stopped (fail)
//   loading ──play()/pause()/togglePlayPause()──▶ loading, autoplayAfterLoad set/cleared/flipped
//   playing ──pause()──▶ paused;  paused ──play()──▶ playing | stopped (engine refused: fail)
//   playing/paused ──seek(to:) before the end──▶ unchanged; to the end ──▶ trackEnded()
//   playing/paused ──last segment played──▶ loading (next row, trackEnded) | stopped
//   playing/paused ──segment cut short by an error played──▶ loading (next row, trackFailed
//                     skips) | stopped (fail)                                (segmentFinished)
//   playing ──preloaded segment starts──▶ playing, queue moved on (segmentFinished)
//   any ──stop() / startCurrentTrack without a current row──▶ stopped
//
// Gapless schedule (GaplessScheduler items): none ──schedule current──▶ one ──preload──▶ two
// ──first reported played──▶ one (advanced) ──...; one ──reported──▶ none (trackEnded); any
// ──discardSchedule()──▶ none, and every report of the old segments arrives stale.
//
// Files open on a worker thread (probing reads the disk); when the open returns, the load or
// preload checks again that it is still current before it begins or schedules the file in that
// same main-thread turn. A file's declared length is only an estimate for some formats: the
// engine reports each segment's real length when its decoder ends, and the schedule and the
// open file are corrected then.
#pragma once

#include "AudioCore/EQ/EQState.h"
#include "AudioCore/Engine/AudioTime.h"
#include "AudioCore/Player/GaplessScheduler.h"
#include "AudioCore/NowPlaying/NowPlayingCommandTarget.h"
#include "AudioCore/Player/PlayQueue.h"
#include "AudioCore/PlaybackState.h"
#include "AudioCore/Player/PlayerEvent.h"
#include "AudioCore/Player/PlayerEventToken.h"
#include "AudioCore/Progressive/ProgressiveReadPolicy.h"
#include "AudioCore/Stream/StreamInputLimits.h"
#include "Support/CancellationSource.h"
#include "Support/Channel.h"

#include <QCoroTask>

#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace Support {
class Sleeper;
}

namespace AudioCore {

class AnalyzerTap;
class AudioFile;
class AudioGraph;
class OutputBackend;
class OutputDeviceProvider;
class PcmBuffer;
class ProgressiveAudioReader;
class ProgressiveByteSource;
struct ProgressiveFeederEvent;
struct ProgressiveSession;
class StreamRenderClock;
class StreamSession;
struct StreamChunk;
struct StreamFormat;
class TrackResolver;
struct SegmentLength;

class Player final : public QObject, public NowPlayingCommandTarget {
    Q_OBJECT
    Q_INTERFACES(AudioCore::NowPlayingCommandTarget)
    Q_PROPERTY(AudioCore::PlayQueue queue READ queue NOTIFY queueChanged)
    Q_PROPERTY(AudioCore::PlaybackState state READ state NOTIFY stateChanged)
    Q_PROPERTY(double currentTime READ currentTime NOTIFY currentTimeChanged)
    Q_PROPERTY(std::optional<AudioCore::PlaybackFormat> currentFormat READ currentFormat NOTIFY
                   currentFormatChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(bool isBuffering READ isBuffering NOTIFY isBufferingChanged)
    Q_PROPERTY(std::optional<double> bufferedTime READ bufferedTime NOTIFY bufferedTimeChanged)
    Q_PROPERTY(float volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(float balance READ balance WRITE setBalance NOTIFY balanceChanged)
    Q_PROPERTY(AudioCore::EQState eq READ eq WRITE setEq NOTIFY eqChanged)
    Q_PROPERTY(AudioCore::RepeatMode repeatMode READ repeatMode WRITE setRepeatMode NOTIFY queueChanged)
    Q_PROPERTY(bool isShuffled READ isShuffled WRITE setShuffled NOTIFY queueChanged)

public:
    // Makes the output the engine renders to when the graph is first built; an empty factory
    // (or one that answers nothing) gives the system's sound server.
    using OutputFactory = std::function<std::unique_ptr<OutputBackend>()>;
    using EventHandler = std::function<void(const PlayerEvent&)>;

    // Builds no graph and starts no task. `sleeper` paces the time updates (the steady clock
    // when absent) and must outlive the player.
    Player(std::shared_ptr<TrackResolver> resolver, std::shared_ptr<OutputDeviceProvider> outputDevices,
           OutputFactory outputFactory = {}, Support::Sleeper* sleeper = nullptr,
           QObject* parent = nullptr);
    // Cancels the configuration listener and the default-output follower; engine reports that
    // are still on their way then do nothing.
    ~Player() override;

    // Observable properties.
    const PlayQueue& queue() const { return queue_; }
    PlaybackState state() const { return state_; }
    double currentTime() const { return currentTime_; } // seconds into the track
    std::optional<PlaybackFormat> currentFormat() const { return currentFormat_; }
    std::optional<QString> errorMessage() const { return errorMessage_; }
    bool isBuffering() const { return isBuffering_; }
    std::optional<double> bufferedTime() const { return bufferedTime_; }
    float volume() const { return storedVolume_; }
    float balance() const { return storedBalance_; }
    const EQState& eq() const { return storedEQ_; }
    RepeatMode repeatMode() const { return queue_.repeatMode(); }
    bool isShuffled() const { return queue_.isShuffled(); }
    const std::shared_ptr<AnalyzerTap>& analyzer() const { return analyzer_; }

    // Clamped to 0...1 and notified on every assignment; NaN or infinity is ignored entirely.
    void setVolume(float volume);
    // Clamped to -1...1 and notified on every assignment; NaN or infinity is ignored entirely.
    void setBalance(float balance);
    // Nothing happens for a state equal to the current one.
    void setEq(const EQState& eq);
    void setRepeatMode(RepeatMode mode);
    void setShuffled(bool shuffled);

    // Transport (NowPlayingCommandTarget).
    void play() override;
    void play(int row);
    void pause() override;
    void togglePlayPause() override;
    void togglePause() { togglePlayPause(); }
    void stop() override;
    void next() override;
    void previous() override;
    // NaN or infinity is ignored entirely.
    void seek(double seconds) override;

    // Queue edits: each one notifying queue mutation, then the restart or reconciliation that
    // playback needs. Rows outside the queue are ignored.
    void enqueue(const QList<Track>& tracks);
    void removeTrack(int row);
    void removeTracks(const QSet<int>& rows);
    void moveTracks(const QSet<int>& rows, int offset);
    void sortQueue(const std::function<QString(const Track&)>& key);
    void reverseQueue();
    void randomizeQueue();
    // Fills the queue of a stopped player that has no tracks; false, and nothing changes,
    // otherwise or for an empty list. A current row outside the list selects nothing.
    bool restoreQueue(const QList<Track>& tracks, std::optional<int> currentIndex,
                      RepeatMode repeatMode, bool isShuffled);
    void clearQueue();

    // The event feed: callbacks run synchronously on the main thread, in registration order.
    PlayerEventToken addEventObserver(EventHandler handler);
    void removeEventObserver(const PlayerEventToken& token);

    // Internal operations, shared by the player's parts and reached by tests and benchmarks.
    AudioGraph& ensureGraph();
    AudioGraph* graph() const { return graph_.get(); }
    const GaplessScheduler& scheduler() const { return scheduler_; }
    int consecutiveFailures() const { return consecutiveFailures_; }
    bool autoplayAfterLoad() const { return autoplayAfterLoad_; }
    // The open file's length in frames (corrected once its real end is known); absent without one.
    std::optional<qint64> fileLength() const;
    void startCurrentTrack(bool autoplay);
    void updateCurrentTime();
    void segmentFinished(const ScheduleToken& token);
    void outputDeviceChanged(quint32 device);
    void requestOutputReconfigure();
    void reconfigureOutput();
    std::optional<qint64> nodeSampleTime() const;

    // Timed PCM stream input (PlayerStreamInput.cpp). A running stream and queue playback
    // exclude each other: beginning a stream stops the queue's playback, and the transport
    // operations end the stream (streamEnded, then streamPreempted except for stop()).
    //
    //   no stream ──beginStream──▶ waiting (state loading) ──chunk anchors──▶ playing
    //   playing ──clearStream / output change──▶ waiting (state unchanged) ──chunk anchors──▶ playing
    //   playing ──underrun / sync error beyond 10 ms──▶ playing (re-anchored at once)
    //   any ──endStream──▶ no stream (state stopped)
    //
    // The running stream's session, absent when none runs; streamChanged on every assignment.
    StreamSession* stream() const { return stream_.get(); }
    bool isStreaming() const { return stream_ != nullptr; }
    // The rate a stream will play at: the graph's processing rate, else (building the graph) the
    // output's rate, else 44100.
    double streamOutputSampleRate();
    // Starts a stream, or only changes the format of the running one. Stops queue playback
    // first. Throws AudioCoreError: the graph's start error, or unsupportedStreamFormat.
    void beginStream(const StreamFormat& format);
    // Ignored without a stream or for a format that cannot be decoded.
    void changeStreamFormat(const StreamFormat& format);
    // Decodes, places and schedules one chunk; ignored without a stream.
    void appendStream(const StreamChunk& chunk);
    // Drops the scheduled stream audio; the next chunk anchors afresh.
    void clearStream();
    void endStream();
    // The clock of presentation and render times; null gives the host's steady clock again.
    void setStreamRenderClock(std::shared_ptr<StreamRenderClock> clock);
    // Seconds from rendering a frame to hearing it; measured when a stream begins and after an
    // output change.
    double streamLatencySeconds() const { return streamLatencySeconds_; }
    void setStreamLatencySeconds(double seconds);
    void setStreamInputLimits(const StreamInputLimits& limits) { streamInputLimits_ = limits; }
    void updateStreamTime();
    void restartStreamAfterOutputChange(AudioGraph& graph);
    double currentOutputLatency(AudioGraph& graph) const;
    // How much later than its timeline place the stream is heard (µs), less the corrections
    // already scheduled; absent before an anchor or without a node reading.
    std::optional<int64_t> streamErrorMicros(StreamSession& session, AudioGraph& graph, double nodeRate);

    // Progressive playback: the policy of every reader, the frames per feeder buffer (absent:
    // one second at the node's rate, at least 1024) and the session of the current track when
    // it plays while its file arrives.
    const ProgressiveReadPolicy& progressivePolicy() const { return progressivePolicy_; }
    void setProgressivePolicy(const ProgressiveReadPolicy& policy) { progressivePolicy_ = policy; }
    std::optional<quint32> progressiveBufferFrames() const { return progressiveBufferFrames_; }
    void setProgressiveBufferFrames(std::optional<quint32> frames) { progressiveBufferFrames_ = frames; }
    const ProgressiveSession* progressiveSession() const { return progressive_.get(); }

Q_SIGNALS:
    // Before and after every notifying mutation of the queue (also of repeat mode and shuffle).
    void queueAboutToChange();
    void queueChanged();
    void stateChanged();
    void currentTimeChanged();
    void currentFormatChanged();
    void errorMessageChanged();
    void isBufferingChanged();
    void bufferedTimeChanged();
    void volumeChanged();
    void balanceChanged();
    void eqChanged();
    void streamChanged();

private:
    // An open audio file with its length as far as it is known: the header's, until a segment
    // of the file has been decoded to its end.
    struct OpenFile {
        std::shared_ptr<AudioFile> audio;
        qint64 length = 0;
        double sampleRate = 0; // the rate the engine reads it at
    };
    // How engine reports find the player: cleared when the player goes, read on the main thread.
    struct Guard {
        Player* player = nullptr;
    };
    // Runs `work` on a later main-thread turn if the player is still there; any thread.
    static void postToPlayer(const std::shared_ptr<Guard>& guard, std::function<void(Player&)> work);
    // Cancels the task a source stands for; the fresh token is for the task that replaces it.
    static Support::CancellationToken renew(Support::CancellationSource& source);
    // Whether a task's error is only its cancellation (never reported as a failure).
    static bool isCancellation(const std::exception_ptr& error);

    // Stores a property's new value and tells its listeners, only when the value differs.
    template <typename T, typename U>
    void assignNotifying(T& field, U&& value, void (Player::*changed)())
    {
        if (field == value)
            return;
        field = std::forward<U>(value);
        Q_EMIT (this->*changed)();
    }

    // Player.cpp
    void setState(PlaybackState state);
    void setCurrentTime(double seconds);
    void setCurrentFormat(std::optional<PlaybackFormat> format);
    void setErrorMessage(std::optional<QString> message);
    void begin(const std::shared_ptr<OpenFile>& file);
    void startTimeUpdates();
    void cancelTimeUpdates();
    void cancelLoad();
    // Cancels the load and the time updates, throws the schedule away, stops the node and drops
    // the file, its format and position: what stop() and a new load share.
    void leaveCurrentFile();
    void stopNode();
    // The player node's own time for its last rendered block; absent without a graph, before
    // the engine renders or while the node is not playing.
    std::optional<AudioTime> nodeTime() const;
    // Opens the file on a worker thread (probing reads the disk). Throws AudioFileError.
    static QCoro::Task<std::shared_ptr<OpenFile>> openOnWorker(const QString& path);
    // Resumes on a later turn of the main thread's event loop. The load and the preload start
    // there, as tasks do: never inside the operation that asked for them, however fast the
    // resolver and the disk answer.
    static QCoro::Task<void> laterTurn();
    QCoro::Task<void> load(Track track, quint64 generation, Support::CancellationToken token);
    QCoro::Task<void> runTimeUpdates(Support::CancellationToken token);

    // PlayerScheduling.cpp
    void schedule(const std::shared_ptr<OpenFile>& file, std::optional<QUuid> trackID, qint64 fromFrame);
    void scheduleNextIfNeeded();
    QCoro::Task<void> preload(Track track, quint64 generation, Support::CancellationToken token);
    void trackEnded();
    void reconcileSchedule();
    void discardSchedule();
    // Schedules the open file anew from a position (clamped into the file), behind nothing.
    void restartFileAt(double seconds);
    // The track's duration becomes the length its file decoded to, where the two differ by more
    // than a rounding (an estimated length, joined or cut files).
    void settleTrackDuration(const QUuid& trackID, const OpenFile& file);
    static constexpr double durationToleranceSeconds = 0.5;
    // How far short of an exact header length a file may decode before it counts as cut.
    static constexpr double cutToleranceSeconds = 0.1;
    void segmentLengthKnown(const ScheduleToken& token, const QUuid& trackID, const std::shared_ptr<OpenFile>& file,
                            qint64 fromFrame, const SegmentLength& length);
    void failEmptyCurrentSegment();
    std::optional<Track> peekNextTrack() const;

    // PlayerEvents.cpp
    void emitEvent(const PlayerEvent& event);
    void emitTrackChangeIfNeeded();
    void fail(const std::exception& error);
    void trackFailed(const std::exception& error);
    void startOutputFollowing();
    QCoro::Task<void> followDefaultOutput(Support::Channel<quint32> devices, Support::CancellationToken token);

    // One notifying mutation of the queue: readers told before, the change, the track-change
    // check, readers told after. Answers what the change answers.
    template <typename Change>
    auto mutateQueue(Change change)
    {
        Q_EMIT queueAboutToChange();
        struct After {
            Player* player;
            ~After()
            {
                player->emitTrackChangeIfNeeded();
                Q_EMIT player->queueChanged();
            }
        } after{this};
        return change(queue_);
    }

    // PlayerQueueEdits.cpp
    void restartAfterRemoval(bool wasCurrent);

    // PlayerStreamInput.cpp
    // Ends a running stream and emits streamPreempted; nothing without one.
    void preemptStream();
    StreamRenderClock& streamClock();
    void scheduleStreamBuffer(std::shared_ptr<PcmBuffer> buffer, StreamSession& session, AudioGraph& graph,
                              std::optional<AudioTime> at, std::optional<int64_t> startFrame);
    void streamBufferFinished(quint64 generation);
    void reanchorStream(StreamSession& session, AudioGraph& graph, const QByteArray& pcm, int64_t anchorMicros,
                        int64_t skipFrames, double nodeRate);
    void streamDriftStep(StreamSession& session, AudioGraph& graph, const StreamChunk& chunk, int64_t frames,
                         int64_t nowMicros, double nodeRate);
    void dropOutOfRangeChunk(StreamSession& session);

    // PlayerProgressive.cpp
    QCoro::Task<void> openProgressive(std::shared_ptr<ProgressiveByteSource> source, Track track,
                                      quint64 generation, Support::CancellationToken token);
    QCoro::Task<void> beginProgressive(std::shared_ptr<ProgressiveAudioReader> reader, Track track,
                                       Support::CancellationToken token);
    void startFeeder(const std::shared_ptr<ProgressiveSession>& session, qint64 fromFrame, bool preroll);
    void feederEvent(const ProgressiveFeederEvent& event, const std::shared_ptr<ProgressiveSession>& session,
                     quint64 generation);
    void refreshBufferedTime();
    void closeProgressive();
    void seekProgressive(const std::shared_ptr<ProgressiveSession>& session, double seconds);
    void restartProgressive(const std::shared_ptr<ProgressiveSession>& session, qint64 frame);
    // The session reader's frame for a position in seconds, within [0, length - 1].
    static qint64 progressiveFrame(const ProgressiveSession& session, double seconds);
    // Cancels the present feeder run, if any, and drops it from the session.
    void stopFeeder();
    void setBuffering(bool buffering);
    void setBufferedTime(std::optional<double> seconds);

    PlayQueue queue_;
    PlaybackState state_ = PlaybackState::stopped;
    double currentTime_ = 0;
    std::optional<PlaybackFormat> currentFormat_;
    std::optional<QString> errorMessage_;
    int consecutiveFailures_ = 0;
    bool isBuffering_ = false;
    std::optional<double> bufferedTime_;
    EQState storedEQ_ = EQState::flat();
    float storedVolume_ = 1.0f;
    float storedBalance_ = 0.0f;
    QList<std::pair<PlayerEventToken, EventHandler>> eventObservers_;
    std::optional<QUuid> lastEmittedTrackID_;
    std::shared_ptr<TrackResolver> resolver_;
    std::unique_ptr<AudioGraph> graph_;
    std::shared_ptr<AnalyzerTap> analyzer_;
    std::shared_ptr<OpenFile> file_;
    std::shared_ptr<OpenFile> nextFile_;
    GaplessScheduler scheduler_;
    // A segment scheduled from the start of its file whose decoder found no frame at all.
    std::optional<ScheduleToken> emptySegment_;
    // A segment whose decoder stopped at an error: it plays what it decoded, then its track fails.
    std::optional<ScheduleToken> failedSegment_;
    Support::CancellationSource preloadTask_;
    Support::CancellationSource loadTask_;
    bool autoplayAfterLoad_ = true;
    Support::CancellationSource timeTask_;
    Support::CancellationSource outputTask_;
    QMetaObject::Connection configTask_;
    std::shared_ptr<OutputDeviceProvider> outputDevices_;
    bool outputReconfigurePending_ = false;
    std::shared_ptr<StreamSession> stream_;
    std::shared_ptr<StreamRenderClock> streamRenderClock_; // the host clock when null
    double streamLatencySeconds_ = 0;
    StreamInputLimits streamInputLimits_;

    // Progressive playback (PlayerProgressive.cpp).
    std::shared_ptr<ProgressiveSession> progressive_;
    ProgressiveReadPolicy progressivePolicy_;
    std::optional<quint32> progressiveBufferFrames_;

    OutputFactory outputFactory_;
    Support::Sleeper& sleeper_;
    std::shared_ptr<Guard> guard_; // engine reports reach the player through it
};

} // namespace AudioCore
