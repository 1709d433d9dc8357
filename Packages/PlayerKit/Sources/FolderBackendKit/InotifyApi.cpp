/*
 * Binds InotifyApi to the kernel. Each member makes the matching system call and copies errno into
 * `error` on failure, or sets it to zero on success. system() hands every caller the same
 * function-local static instance.
 */
#include "FolderBackendKit/InotifyApi.h"

#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace FolderBackendKit {

namespace {

class SystemInotifyApi final : public InotifyApi {
public:
    int init(int& error) override
    {
        const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        error = fd < 0 ? errno : 0;
        return fd;
    }

    int addWatch(int fd, const QByteArray& path, std::uint32_t mask, int& error) override
    {
        const int wd = ::inotify_add_watch(fd, path.constData(), mask);
        error = wd < 0 ? errno : 0;
        return wd;
    }

    void removeWatch(int fd, int wd) override { ::inotify_rm_watch(fd, wd); }

    ssize_t read(int fd, char* buffer, size_t size, int& error) override
    {
        for (;;) {
            const ssize_t count = ::read(fd, buffer, size);
            // A read interrupted by a signal is retried, so EINTR never reaches the caller, while
            // EAGAIN from the non-blocking descriptor comes back as -1.
            if (count < 0 && errno == EINTR)
                continue;
            error = count < 0 ? errno : 0;
            return count;
        }
    }

    void close(int fd) override { ::close(fd); }
};

} // namespace

InotifyApi& InotifyApi::system()
{
    static SystemInotifyApi api;
    return api;
}

} // namespace FolderBackendKit
