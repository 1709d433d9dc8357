// An inotify in memory for the watch-set and watcher tests: watches are numbered from 1 and
// recorded by path; the n-th addWatch (counted from 1) can fail with ENOSPC, init can fail with
// an error; the descriptor is a real pipe, so a watcher's poll() works on it, and
// inject() queues an event buffer that the next read() returns (writing a byte to wake poll).
// Thread-safe.
#pragma once

#include "FolderBackendKit/InotifyApi.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>

#include <cstdint>

namespace FolderBackendKitTestSupport {

class FakeInotifyApi : public FolderBackendKit::InotifyApi {
public:
    ~FakeInotifyApi() override;

    // Every addWatch from the n-th on fails with ENOSPC (n counted from 1; 0: never).
    void failWatchesFrom(int n);
    // init fails with `error` (0: succeeds).
    void failInit(int error);

    // An event (as the kernel lays it out) for a watch, with an optional name.
    static QByteArray event(int wd, std::uint32_t mask, const QByteArray& name = {});
    // Queues a buffer for read(); wakes a poll on the descriptor.
    void inject(const QByteArray& buffer);

    // The watch of a path, or -1.
    int watchOf(const QByteArray& path) const;
    QList<QByteArray> watchedPaths() const;
    int addCalls() const;
    int removeCalls() const;

    int init(int& error) override;
    int addWatch(int fd, const QByteArray& path, std::uint32_t mask, int& error) override;
    void removeWatch(int fd, int wd) override;
    ssize_t read(int fd, char* buffer, size_t size, int& error) override;
    void close(int fd) override;

private:
    mutable QMutex mutex_;
    int failFrom_ = 0;
    int initError_ = 0;
    int adds_ = 0;
    int removes_ = 0;
    int nextWatch_ = 1;
    QHash<int, QByteArray> watches_;
    QList<QByteArray> buffers_;
    int readEnd_ = -1;
    int writeEnd_ = -1;
};

} // namespace FolderBackendKitTestSupport
