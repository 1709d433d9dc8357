/*
 * Stands in for the inotify calls with a watch table and a queue of event buffers, all guarded by
 * one mutex. init opens a non-blocking pipe and returns its read end as the descriptor. inject
 * queues a buffer and writes a byte to the write end so a poll on that descriptor wakes. read
 * empties those wake bytes and hands out at most one queued buffer. close only acts on the
 * descriptor that init returned.
 */
#include "FolderBackendKitTestSupport/FakeInotifyApi.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace FolderBackendKitTestSupport {

// Closes whichever pipe ends close() did not already close, which happens when the watcher never
// closed the descriptor.
FakeInotifyApi::~FakeInotifyApi()
{
    if (readEnd_ >= 0)
        ::close(readEnd_);
    if (writeEnd_ >= 0)
        ::close(writeEnd_);
}

void FakeInotifyApi::failWatchesFrom(int n)
{
    QMutexLocker lock(&mutex_);
    failFrom_ = n;
}

void FakeInotifyApi::failInit(int error)
{
    QMutexLocker lock(&mutex_);
    initError_ = error;
}

QByteArray FakeInotifyApi::event(int wd, std::uint32_t mask, const QByteArray& name)
{
    inotify_event header {};
    header.wd = wd;
    header.mask = mask;
    // The kernel pads names with NULs to a multiple of the header's alignment.
    const std::uint32_t length = name.isEmpty() ? 0 : std::uint32_t((name.size() + 1 + 15) / 16 * 16);
    header.len = length;
    // Copies the header's raw bytes so the buffer has the same layout a reader expects when it
    // casts bytes to inotify_event.
    QByteArray bytes(reinterpret_cast<const char*>(&header), sizeof header);
    QByteArray padded = name;
    padded.resize(length, '\0');
    return bytes + padded;
}

void FakeInotifyApi::inject(const QByteArray& buffer)
{
    QMutexLocker lock(&mutex_);
    buffers_.append(buffer);
    // Before init there is no pipe: the buffer is still queued, but nothing is woken.
    if (writeEnd_ >= 0) {
        const char byte = 1;
        // Both pipe ends are non-blocking, so a full pipe makes this write fail instead of
        // blocking while the mutex is held. The buffer stays queued either way.
        [[maybe_unused]] const ssize_t written = ::write(writeEnd_, &byte, 1);
    }
}

int FakeInotifyApi::watchOf(const QByteArray& path) const
{
    QMutexLocker lock(&mutex_);
    for (auto it = watches_.cbegin(); it != watches_.cend(); ++it) {
        if (it.value() == path)
            return it.key();
    }
    return -1;
}

QList<QByteArray> FakeInotifyApi::watchedPaths() const
{
    QMutexLocker lock(&mutex_);
    return watches_.values();
}

int FakeInotifyApi::addCalls() const
{
    QMutexLocker lock(&mutex_);
    return adds_;
}

int FakeInotifyApi::removeCalls() const
{
    QMutexLocker lock(&mutex_);
    return removes_;
}

int FakeInotifyApi::init(int& error)
{
    QMutexLocker lock(&mutex_);
    if (initError_ != 0) {
        error = initError_;
        return -1;
    }
    int ends[2];
    if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) {
        error = errno;
        return -1;
    }
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    error = 0;
    return readEnd_;
}

int FakeInotifyApi::addWatch(int, const QByteArray& path, std::uint32_t, int& error)
{
    QMutexLocker lock(&mutex_);
    ++adds_;
    // Example: with failWatchesFrom(3), the first two calls succeed and every call from the third
    // on fails with ENOSPC, even for a path that is already watched. adds_ counts the failed calls
    // as well.
    if (failFrom_ > 0 && adds_ >= failFrom_) {
        error = ENOSPC;
        return -1;
    }
    for (auto it = watches_.cbegin(); it != watches_.cend(); ++it) {
        if (it.value() == path)
            return it.key(); // the kernel gives the same watch for the same folder
    }
    const int wd = nextWatch_++;
    watches_.insert(wd, path);
    error = 0;
    return wd;
}

void FakeInotifyApi::removeWatch(int, int wd)
{
    QMutexLocker lock(&mutex_);
    // Removing an unknown watch number is still counted and otherwise changes nothing.
    ++removes_;
    watches_.remove(wd);
}

ssize_t FakeInotifyApi::read(int fd, char* buffer, size_t size, int& error)
{
    QMutexLocker lock(&mutex_);
    char drain[64];
    // Reads until the non-blocking pipe is empty, so several injects' wake bytes are consumed at
    // once while only one buffer is returned.
    while (::read(fd, drain, sizeof drain) > 0) {
    }
    if (buffers_.isEmpty()) {
        error = EAGAIN;
        return -1;
    }
    const QByteArray next = buffers_.takeFirst();
    // If the caller's buffer is smaller than the queued one, the rest of that buffer is dropped,
    // not kept for the next read.
    const size_t count = std::min(size, size_t(next.size()));
    std::memcpy(buffer, next.constData(), count);
    error = 0;
    return ssize_t(count);
}

void FakeInotifyApi::close(int fd)
{
    QMutexLocker lock(&mutex_);
    // Any other descriptor is ignored. Both ends are reset to -1 so the destructor does not close
    // them again.
    if (fd == readEnd_) {
        ::close(readEnd_);
        ::close(writeEnd_);
        readEnd_ = -1;
        writeEnd_ = -1;
    }
}

} // namespace FolderBackendKitTestSupport
