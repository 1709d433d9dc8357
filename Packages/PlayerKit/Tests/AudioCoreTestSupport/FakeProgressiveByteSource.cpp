/*
 * Every member is guarded by one mutex. Calls that can end a wait (feeding bytes, failing,
 * cancelling, closing, or a wait starting) notify the shared condition variable, so blocked
 * waitForBytes() calls and the test's waitForCloses() and waitForWaits() recheck their conditions.
 * Reader calls record counts, ranges and thread names for the test to inspect afterwards.
 */
#include "AudioCoreTestSupport/FakeProgressiveByteSource.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace AudioCoreTestSupport {

using AudioCore::ProgressiveWaitOutcome;

namespace {

QString currentThreadName()
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return QString::fromLatin1(name);
}

} // namespace

FakeProgressiveByteSource::FakeProgressiveByteSource(QByteArray bytes, QString fileExtension,
                                                     std::optional<qint64> availableBytes)
    : bytes_(std::move(bytes)),
      fileExtension_(std::move(fileExtension)),
      finalSize_(bytes_.size()),
      available_(std::min<qint64>(availableBytes.value_or(bytes_.size()), bytes_.size()))
{
}

void FakeProgressiveByteSource::setAvailableBytes(qint64 availableBytes)
{
    {
        std::lock_guard lock(mutex_);
        // max keeps the prefix from shrinking and min caps it at the data's length. From 100,
        // asking for 50 keeps 100, and asking for more than the size gives the size.
        available_ = std::max(available_, std::min<qint64>(availableBytes, bytes_.size()));
    }
    // Notified after the lock is released, so woken waits can take the lock at once.
    changed_.notify_all();
}

void FakeProgressiveByteSource::scriptWaits(QList<ProgressiveWaitOutcome> outcomes)
{
    std::lock_guard lock(mutex_);
    script_ = std::move(outcomes);
}

void FakeProgressiveByteSource::failTransfer(std::exception_ptr error)
{
    {
        std::lock_guard lock(mutex_);
        failure_ = std::move(error);
    }
    changed_.notify_all();
}

void FakeProgressiveByteSource::setFetchShortfall(qint64 bytes)
{
    std::lock_guard lock(mutex_);
    fetchShortfall_ = bytes;
}

void FakeProgressiveByteSource::setFinalSize(qint64 finalSize)
{
    std::lock_guard lock(mutex_);
    finalSize_ = finalSize;
}

int FakeProgressiveByteSource::fetchCount() const
{
    std::lock_guard lock(mutex_);
    return int(fetches_.size());
}

QList<std::pair<qint64, qint64>> FakeProgressiveByteSource::fetchedRanges() const
{
    std::lock_guard lock(mutex_);
    return fetches_;
}

int FakeProgressiveByteSource::readCount() const
{
    std::lock_guard lock(mutex_);
    return reads_;
}

int FakeProgressiveByteSource::waitCount() const
{
    std::lock_guard lock(mutex_);
    return waits_;
}

int FakeProgressiveByteSource::cancelWaitsCount() const
{
    std::lock_guard lock(mutex_);
    return cancelWaits_;
}

int FakeProgressiveByteSource::closeCount() const
{
    std::lock_guard lock(mutex_);
    return closes_;
}

QString FakeProgressiveByteSource::closeThreadName() const
{
    std::lock_guard lock(mutex_);
    return closeThread_;
}

QString FakeProgressiveByteSource::readThreadName() const
{
    std::lock_guard lock(mutex_);
    return readThread_;
}

bool FakeProgressiveByteSource::waitForCloses(int count) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return closes_ >= count; });
}

bool FakeProgressiveByteSource::waitForWaits(int count, std::chrono::milliseconds bound) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return waits_ >= count; });
}

qint64 FakeProgressiveByteSource::finalSize() const
{
    std::lock_guard lock(mutex_);
    return finalSize_;
}

qint64 FakeProgressiveByteSource::availableBytes() const
{
    std::lock_guard lock(mutex_);
    // A final size set below the fed prefix caps what is reported available, though read() still
    // goes by the prefix.
    return std::min(available_, finalSize_);
}

ProgressiveWaitOutcome FakeProgressiveByteSource::waitForBytes(
    qint64 endOffset, std::chrono::duration<double> timeout)
{
    std::unique_lock lock(mutex_);
    // The wait is counted and announced before any scripted answer, so waitForWaits() counts
    // scripted waits too.
    ++waits_;
    changed_.notify_all();
    // Scripted outcomes are returned in order, without waiting or checking the real state.
    if (!script_.isEmpty())
        return script_.takeFirst();
    const auto settled = [&] { return cancelled_ || failure_ || available_ >= endOffset; };
    // cancelled_ is never reset, so once cancelWaits() has run, every later unscripted wait
    // returns cancelled at once.
    changed_.wait_for(lock, timeout, settled);
    // Cancellation outranks failure, and failure outranks available bytes; timedOut is returned
    // only when none of them applies.
    if (cancelled_)
        return ProgressiveWaitOutcome::cancelled();
    if (failure_)
        return ProgressiveWaitOutcome::failed(failure_);
    return available_ >= endOffset ? ProgressiveWaitOutcome::available()
                                   : ProgressiveWaitOutcome::timedOut();
}

qint64 FakeProgressiveByteSource::read(char* destination, qint64 position, qint64 count)
{
    std::lock_guard lock(mutex_);
    ++reads_;
    readThread_ = currentThreadName();
    // Reads are checked against the available prefix, not the final size. A read reaching beyond
    // the prefix throws instead of returning fewer bytes.
    if (position < 0 || position + count > available_)
        throw std::logic_error("read outside the available prefix");
    std::memcpy(destination, bytes_.constData() + position, size_t(count));
    return count;
}

QByteArray FakeProgressiveByteSource::fetch(qint64 lower, qint64 upper)
{
    std::lock_guard lock(mutex_);
    // The requested range is recorded even when fewer bytes come back.
    fetches_.append({lower, upper});
    // With a shortfall of 30, fetching 100…200 returns 70 bytes. The length never goes below 0,
    // and mid() cuts it further at the data's end.
    const qint64 length = std::max<qint64>(upper - lower - fetchShortfall_, 0);
    return bytes_.mid(lower, length);
}

void FakeProgressiveByteSource::cancelWaits()
{
    {
        std::lock_guard lock(mutex_);
        ++cancelWaits_;
        cancelled_ = true;
    }
    changed_.notify_all();
}

void FakeProgressiveByteSource::close()
{
    {
        std::lock_guard lock(mutex_);
        ++closes_;
        closeThread_ = currentThreadName();
    }
    changed_.notify_all();
}

} // namespace AudioCoreTestSupport
