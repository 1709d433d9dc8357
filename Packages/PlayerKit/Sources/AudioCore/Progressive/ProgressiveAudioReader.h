// Parses and decodes an audio file whose bytes are still arriving, through FFmpeg over our own
// I/O answered from a ProgressiveByteSource.
//
// Reads near the front of the transfer wait for it in turns of 0.05 s; reads far beyond it (an
// index at the end of an MP4) are range-fetched, widened to the policy's granularity and cached
// for the reader's life within a byte budget. Reads deliver stereo float at a client rate through
// libswresample. FFmpeg seeks in file frames, so no calibration of position units is needed.
//
// Decision table of one read of [position, position + count) (serve()):
//   position >= finalSize                        -> 0 bytes (end of file)
//   availableBytes >= end                        -> read from the prefix
//   position >= availableBytes + waitWindowBytes -> range fetch within the budget, else
//                                                   notStreamable("range budget spent")
//   otherwise                                    -> onWaiting, wait 0.05 s, look again; a prefix
//                                                   that has not grown for stallTimeoutSeconds
//                                                   fails with read(-40)
// A failure is recorded as the reader's last error (the first one stays) and FFmpeg's call
// fails; the operation under way then reports the recorded error instead of FFmpeg's status.
//
// Threads and locks: every call into FFmpeg holds io() (the open, format and close threads, and
// the feeder for its whole run); the read callback runs inside those calls. A separate state
// mutex guards the shared State for short moments and is never held while the source, FFmpeg or
// onWaiting is called. bufferedFrames() and close() take no io lock and may come from any thread.
#pragma once

#include "AudioCore/Progressive/ProgressiveReadPolicy.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace Support {
class CancellationToken;
class Clock;
} // namespace Support

namespace AudioCore {

class PcmBuffer;
class ProgressiveByteSource;

class ProgressiveAudioReader : public std::enable_shared_from_this<ProgressiveAudioReader> {
public:
    // Opens the source on the thread "tv-prog-open" and awaits it. A cancellation of `token`
    // calls the source's cancelWaits(); the open then ends with CancelledError. On failure the
    // reader's FFmpeg state is already gone and the source stays open for the caller to close.
    // `clock` (default: the system clock) times the stall limit and must outlive the reader.
    // Throws ProgressiveError, the source's own errors, or CancelledError.
    static QCoro::Task<std::shared_ptr<ProgressiveAudioReader>> open(
        std::shared_ptr<ProgressiveByteSource> source, ProgressiveReadPolicy policy,
        Support::CancellationToken token, const Support::Clock* clock = nullptr);

    // A reader that is not opened, for driving serve() directly.
    ProgressiveAudioReader(std::shared_ptr<ProgressiveByteSource> source,
                           ProgressiveReadPolicy policy, const Support::Clock* clock = nullptr);
    ~ProgressiveAudioReader();
    ProgressiveAudioReader(const ProgressiveAudioReader&) = delete;
    ProgressiveAudioReader& operator=(const ProgressiveAudioReader&) = delete;

    // The FFmpeg demuxer name to try first for a file extension (any case): "mp3", "mov", "aac",
    // "wav", "aiff", "caf", "flac", or empty.
    static QString typeHint(const QString& fileExtension);

    const std::shared_ptr<ProgressiveByteSource>& source() const { return source_; }
    const ProgressiveReadPolicy& policy() const { return policy_; }
    // Facts of the opened file.
    qint64 lengthFrames() const { return lengthFrames_; }
    double fileSampleRate() const { return fileSampleRate_; }
    int fileChannels() const { return fileChannels_; }
    qint64 dataOffset() const { return dataOffset_; }

    // Applies a client rate (stereo float) on the thread "tv-prog-format", holding io().
    QCoro::Task<void> setClientFormat(double sampleRate);

    // Frames at the file's rate that can be played without waiting: the share of the audio bytes
    // held, less prerollSeconds of margin, within [0, lengthFrames]. Any thread, no io lock.
    qint64 bufferedFrames() const;

    // Interrupts reads for good and, on the thread "tv-prog-close", frees the FFmpeg state under
    // io() and closes the source. Returns at once; a second call does nothing.
    void close();

    // For the holder of io() (the feeder).
    std::mutex& io() { return io_; }
    // Same rate again: nothing. Throws ProgressiveError::formatUnsupported when libswresample
    // refuses, or the recorded error.
    void applyClientFormatLocked(double sampleRate);
    // Seeks to a frame counted at the file's rate, exactly: by timestamp, then decoding and
    // discarding up to it.
    void seekLocked(qint64 fileFrame);
    // Fills left and right with up to `capacity` client frames and answers how many; less than
    // the capacity only at the end of the file (0 there). Non-finite samples come out as 0.
    quint32 readLocked(float* left, float* right, quint32 capacity);
    // The same into a stereo buffer, up to its capacity; sets its frame length.
    quint32 readLocked(PcmBuffer& buffer);

    // One read of the decision table above, for FFmpeg's read callback: the bytes delivered (0
    // at the end of the file), or nothing after recording a failure.
    std::optional<qint64> serve(qint64 position, qint64 count, char* destination);

    // Shared state, for the feeder and for tests.
    void setOnWaiting(std::function<void()> onWaiting);
    bool isInterrupted() const;
    void setInterrupted(bool interrupted);
    std::exception_ptr takeLastError();
    void clearLastError();
    qint64 sideFetchedBytes() const;
    // Notes growth of the available prefix and answers whether it has stalled for the policy's
    // stallTimeoutSeconds. The read callback and the feeder's preroll wait call it.
    bool transferStalled();

private:
    struct SideCacheEntry {
        qint64 lower = 0;
        qint64 upper = 0;
        QByteArray bytes;
    };
    struct State {
        std::exception_ptr lastError;
        qint64 sideFetched = 0;
        QList<SideCacheEntry> sideCache;
        bool interrupted = false;
        bool closed = false;
        std::function<void()> onWaiting;
        qint64 lastAvailable = -1;
        std::chrono::steady_clock::time_point lastGrowth;
    };
    struct Media;
    friend struct Media;

    void openFileLocked();
    QByteArray sideFetch(qint64 lower, qint64 upper, qint64 finalSize);
    std::nullopt_t fail(std::exception_ptr error);
    [[noreturn]] void throwRecordedOr(const std::exception& fallback);

    std::shared_ptr<ProgressiveByteSource> source_;
    ProgressiveReadPolicy policy_;
    const Support::Clock* clock_;
    std::mutex io_;
    mutable std::mutex stateMutex_;
    State state_;
    std::unique_ptr<Media> media_; // under io_
    qint64 lengthFrames_ = 0;
    double fileSampleRate_ = 0;
    int fileChannels_ = 0;
    qint64 dataOffset_ = 0;
};

} // namespace AudioCore
