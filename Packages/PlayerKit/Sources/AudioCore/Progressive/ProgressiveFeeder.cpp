/*
 * Runs one feed from a ProgressiveAudioReader to a PlayerNode on a detached thread that holds the
 * reader's io lock for the whole run. run() resets the reader's interrupt flag and last error,
 * hooks readerIsWaiting() into the reader and records the node's stop count before feed() does its
 * work. feed() waits for the preroll, seeks, then loops: read a buffer, then hand it to
 * schedule(). One mutex with cond_ links that thread to cancel(), to the node's consumed
 * completions that lower outstanding_, and to readerIsWaiting(), which the reader calls from
 * inside a read.
 */
#include "AudioCore/Progressive/ProgressiveFeeder.h"

#include "AudioCore/Engine/PcmBuffer.h"
#include "AudioCore/Engine/PlayerNode.h"
#include "AudioCore/Progressive/ProgressiveAudioReader.h"
#include "AudioCore/Progressive/ProgressiveByteSource.h"
#include "AudioCore/Progressive/ProgressiveError.h"
#include "AudioCore/Progressive/ProgressiveThread.h"
#include "Support/CancelledError.h"
#include "Support/Logging.h"

#include <algorithm>
#include <typeinfo>

Q_DECLARE_LOGGING_CATEGORY(lcProgressive)

namespace AudioCore {

namespace {

// One preroll turn lasts at most 0.05 s, so cancellation and the stall check are looked at between
// turns.
constexpr auto waitTurn = std::chrono::duration<double>(0.05);
constexpr auto windowTurn = std::chrono::milliseconds(100);

// Ends a run quietly: cancellation noticed by the feeder itself.
struct RunCancelled {};

} // namespace

using Kind = ProgressiveFeederEvent::Kind;

ProgressiveFeeder::ProgressiveFeeder(std::shared_ptr<ProgressiveAudioReader> reader,
                                     std::shared_ptr<PlayerNode> node, AudioFormat format,
                                     qint64 startFrame, qint64 prerollBytes, quint32 bufferFrames,
                                     EventHandler events, std::function<void()> finished)
    : reader_(std::move(reader)),
      node_(std::move(node)),
      format_(format),
      startFrame_(startFrame),
      prerollBytes_(prerollBytes),
      bufferFrames_(std::max<quint32>(bufferFrames, 1)),
      events_(std::move(events)),
      finished_(std::move(finished))
{
}

ProgressiveFeeder::~ProgressiveFeeder() = default;

void ProgressiveFeeder::start()
{
    // The thread holds a strong reference, so the feeder outlives its owner until the run ends.
    auto self = shared_from_this();
    ProgressiveThread::startDetached("tv-prog-feeder", [self] {
        {
            std::lock_guard io(self->reader_->io());
            self->run();
        }
        {
            std::lock_guard lock(self->mutex_);
            // ended_ is set only after the io lock is released, so a caller woken by
            // waitUntilEnded() can start the next run on the reader without blocking.
            self->ended_ = true;
        }
        self->cond_.notify_all();
    });
}

void ProgressiveFeeder::cancel()
{
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    cond_.notify_all();
    reader_->setInterrupted(true);
}

bool ProgressiveFeeder::hasEnded() const
{
    std::lock_guard lock(mutex_);
    return ended_;
}

bool ProgressiveFeeder::waitUntilEnded(std::chrono::milliseconds bound) const
{
    std::unique_lock lock(mutex_);
    return cond_.wait_for(lock, bound, [this] { return ended_; });
}

bool ProgressiveFeeder::isCancelled() const
{
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void ProgressiveFeeder::run()
{
    // A feeder cancelled before its thread got the io lock returns here and leaves the reader's
    // interrupt flag set.
    if (isCancelled())
        return;
    reader_->setInterrupted(false);
    reader_->clearLastError();
    std::weak_ptr<ProgressiveFeeder> weak = weak_from_this();
    // A weak reference, so the reader's callback does not keep the feeder alive; it is cleared at
    // the end of run().
    reader_->setOnWaiting([weak] {
        if (auto self = weak.lock())
            self->readerIsWaiting();
    });
    {
        std::lock_guard lock(mutex_);
        // Every buffer of this run carries this count, so the node can refuse the run's late
        // buffers after a stop.
        stopCount_ = node_->stopCount();
    }
    try {
        feed();
    } catch (const RunCancelled&) {
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!isCancelled()) {
            try {
                std::rethrow_exception(error);
            } catch (const Support::CancelledError&) {
            } catch (const std::exception& failure) {
                qCDebug(lcProgressive, "feeder failed: %s", typeid(failure).name());
            } catch (...) {
                qCDebug(lcProgressive, "feeder failed: unknown error");
            }
            // A CancelledError that did not come through cancel() is still reported as failed,
            // only without a log line.
            events_(ProgressiveFeederEvent::failed(error));
        }
    }
    reader_->setOnWaiting({});
}

void ProgressiveFeeder::feed()
{
    reader_->applyClientFormatLocked(format_.sampleRate);
    waitForPreroll();
    if (isCancelled())
        return;
    reader_->seekLocked(startFrame_);

    qint64 produced = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // Keeps at most windowBuffers ordinary buffers queued; each consumed completion lowers
            // outstanding_ and notifies.
            while (outstanding_ >= windowBuffers && !cancelled_)
                cond_.wait_for(lock, windowTurn);
            if (cancelled_)
                return;
        }
        const std::shared_ptr<PcmBuffer> buffer = PcmBuffer::make(format_, bufferFrames_);
        if (!buffer || buffer->channelCount() != 2)
            throw ProgressiveError::formatUnsupported();
        quint32 read = 0;
        try {
            read = reader_->readLocked(*buffer);
        } catch (...) {
            // Cleared on failure too, since readerIsWaiting() may have set it during the read.
            std::lock_guard lock(mutex_);
            waitingForBytes_ = false;
            throw;
        }
        {
            std::lock_guard lock(mutex_);
            waitingForBytes_ = false;
            if (cancelled_)
                return;
        }
        // Only a full buffer lets the loop go on; any short read counts as the end of the file.
        if (read == bufferFrames_) {
            produced += read;
            schedule(buffer, false);
            continue;
        }
        qint64 total = produced + read;
        // An empty last read becomes one frame of silence, so a buffer still carries the
        // completion that calls finished; e.g. 4096 produced and 0 read report 4097.
        if (read == 0) {
            for (int channel = 0; channel < buffer->channelCount(); ++channel)
                std::fill_n(buffer->channelData(channel), buffer->frameCapacity(), 0.0f);
            buffer->setFrameLength(1);
            total = produced + 1;
        }
        // If schedule() then finds the run cancelled, it throws RunCancelled and scheduledLast is
        // never sent.
        events_(ProgressiveFeederEvent::reachedEnd(total));
        schedule(buffer, true);
        if (!isCancelled())
            events_(ProgressiveFeederEvent::of(Kind::scheduledLast));
        return;
    }
}

void ProgressiveFeeder::waitForPreroll()
{
    ProgressiveByteSource& source = *reader_->source();
    // E.g. a data offset of 4,000 and a preroll of 262,144 in a 200,000-byte file wait for all
    // 200,000 bytes.
    const qint64 target = std::min(reader_->dataOffset() + std::max<qint64>(prerollBytes_, 0),
                                   source.finalSize());
    while (source.availableBytes() < target) {
        {
            std::lock_guard lock(mutex_);
            if (cancelled_)
                return;
            waitingForBytes_ = true;
        }
        // Checked before every turn, so a prefix that stops growing ends the run with
        // read(stalledTransfer).
        if (reader_->transferStalled()) {
            std::lock_guard lock(mutex_);
            waitingForBytes_ = false;
            throw ProgressiveError::read(ProgressiveError::stalledTransfer);
        }
        const ProgressiveWaitOutcome outcome = source.waitForBytes(target, waitTurn);
        {
            std::lock_guard lock(mutex_);
            waitingForBytes_ = false;
        }
        if (outcome.kind == ProgressiveWaitOutcome::Kind::cancelled)
            throw Support::CancelledError();
        if (outcome.kind == ProgressiveWaitOutcome::Kind::failed)
            std::rethrow_exception(outcome.error);
    }
}

void ProgressiveFeeder::schedule(std::shared_ptr<PcmBuffer> buffer, bool last)
{
    if (!(buffer->format() == format_))
        throw ProgressiveError::formatUnsupported();
    quint64 stopCount = 0;
    {
        std::lock_guard lock(mutex_);
        // A cancel() seen here stops the run before the buffer is counted or queued.
        if (cancelled_)
            throw RunCancelled();
        scheduledFrames_ += buffer->frameLength();
        if (last)
            scheduledLast_ = true;
        else
            ++outstanding_;
        stopCount = stopCount_;
    }
    if (last) {
        // Only the last buffer waits until it has played, and its completion is finished itself;
        // an ordinary buffer completes when it is consumed and frees a window slot.
        node_->scheduleBuffer(std::move(buffer), std::nullopt, CompletionType::dataPlayedBack,
                              finished_, stopCount);
    } else {
        std::weak_ptr<ProgressiveFeeder> weak = weak_from_this();
        node_->scheduleBuffer(std::move(buffer), std::nullopt, CompletionType::dataConsumed,
                              [weak] {
                                  auto self = weak.lock();
                                  if (!self)
                                      return;
                                  {
                                      std::lock_guard lock(self->mutex_);
                                      self->outstanding_ = std::max(self->outstanding_ - 1, 0);
                                  }
                                  self->cond_.notify_all();
                              },
                              stopCount);
    }
    bool wasStarted = false;
    bool wasStalled = false;
    {
        std::lock_guard lock(mutex_);
        // started goes out once per run; resumed follows the first buffer queued after each stall,
        // the last buffer included.
        wasStarted = std::exchange(started_, true);
        wasStalled = std::exchange(stalled_, false);
    }
    if (!wasStarted)
        events_(ProgressiveFeederEvent::of(Kind::started));
    if (wasStalled)
        events_(ProgressiveFeederEvent::of(Kind::resumed));
}

void ProgressiveFeeder::readerIsWaiting()
{
    bool report = false;
    bool cancelled = false;
    {
        std::lock_guard lock(mutex_);
        waitingForBytes_ = true;
        cancelled = cancelled_;
        // A stall counts only after the first buffer and with no ordinary buffer left at the node,
        // and it is reported once until the next buffer is queued.
        if (started_ && !stalled_ && outstanding_ == 0 && !cancelled_) {
            stalled_ = true;
            report = true;
        }
    }
    if (cancelled)
        reader_->setInterrupted(true);
    if (report)
        events_(ProgressiveFeederEvent::of(Kind::stalled));
}

} // namespace AudioCore
