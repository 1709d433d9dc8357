// Moves decoded audio of a file that is still arriving from a ProgressiveAudioReader to the
// player node, on its own thread "tv-prog-feeder": waits for a preroll of bytes, then reads
// buffers of bufferFrames and keeps at most 8 ordinary ones queued at the node (the node's
// consumed completions make room). The last buffer of the run carries the played-back completion
// that calls `finished`; when the last read gives nothing, it is one frame of silence.
//
// One feeder serves one run from one start frame; a seek or restart cancels it and starts
// another. The run holds the reader's io lock from start to end, so a new feeder on the same
// reader begins only after the old one's run has ended. Buffers carry the node's stop count of
// the run's start: once the node is stopped (a seek, a restart), a late buffer of this run is
// refused by the node instead of playing ahead of the next run's.
//
//   run: preroll wait -> seek -> [window wait -> read -> queue]* -> last buffer -> end
//   events: started (first buffer queued), stalled / resumed (a read waits with nothing
//   ordinary queued / the next buffer), reachedEnd, scheduledLast, failed (not after cancel())
#pragma once

#include "AudioCore/Engine/AudioFormat.h"
#include "AudioCore/Progressive/ProgressiveFeederEvent.h"

#include <QtGlobal>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace AudioCore {

class PcmBuffer;
class PlayerNode;
class ProgressiveAudioReader;

class ProgressiveFeeder : public std::enable_shared_from_this<ProgressiveFeeder> {
public:
    using EventHandler = std::function<void(const ProgressiveFeederEvent&)>;

    static constexpr int windowBuffers = 8;

    // `format`: the node's processing format (stereo float); `startFrame` at the file's rate;
    // `prerollBytes` past the reader's data offset to wait for before the first read (0: none).
    // `events` is called from the feeder thread only; `finished` from the node's callback thread
    // once the last buffer has played.
    ProgressiveFeeder(std::shared_ptr<ProgressiveAudioReader> reader,
                      std::shared_ptr<PlayerNode> node, AudioFormat format, qint64 startFrame,
                      qint64 prerollBytes, quint32 bufferFrames, EventHandler events,
                      std::function<void()> finished);
    ~ProgressiveFeeder();
    ProgressiveFeeder(const ProgressiveFeeder&) = delete;
    ProgressiveFeeder& operator=(const ProgressiveFeeder&) = delete;

    // Starts the run on its thread; once.
    void start();
    // Stops the run at its next check (at once in a window wait, within 0.05 s in a read or the
    // preroll); returns at once. Nothing is reported after it.
    void cancel();

    // Whether the run's thread has finished its run (for tests and teardown).
    bool hasEnded() const;
    // Waits (bounded) for the run to end.
    bool waitUntilEnded(std::chrono::milliseconds bound) const;

private:
    void run();
    void feed();
    void waitForPreroll();
    void schedule(std::shared_ptr<PcmBuffer> buffer, bool last);
    void readerIsWaiting();
    bool isCancelled() const;

    const std::shared_ptr<ProgressiveAudioReader> reader_;
    const std::shared_ptr<PlayerNode> node_;
    const AudioFormat format_;
    const qint64 startFrame_;
    const qint64 prerollBytes_;
    const quint32 bufferFrames_;
    const EventHandler events_;
    const std::function<void()> finished_;

    mutable std::mutex mutex_; // with cond_, guards the fields below
    mutable std::condition_variable cond_;
    int outstanding_ = 0;
    bool cancelled_ = false;
    bool stalled_ = false;
    bool started_ = false;
    bool waitingForBytes_ = false;
    qint64 scheduledFrames_ = 0;
    bool scheduledLast_ = false;
    bool ended_ = false;
    quint64 stopCount_ = 0; // the node's, when the run began
};

} // namespace AudioCore
