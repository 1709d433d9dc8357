// The inotify calls the folder watcher makes, as a seam: the system's by default, a scripted
// fake in tests (watch limits, failing folders, injected event buffers with overflows), since a
// real kernel cannot be made to run out of watches or lose events on demand.
//
// Each member mirrors one system call and reports failure the same way: -1 with the error code
// in `error` (errno's value). Calls come from the watcher's thread and from the thread that
// creates it; an implementation must allow both.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <sys/types.h>

namespace FolderBackendKit {

class InotifyApi {
public:
    virtual ~InotifyApi() = default;

    // inotify_init1(IN_NONBLOCK | IN_CLOEXEC): a descriptor, or -1 (EMFILE, ENFILE, ...).
    virtual int init(int& error) = 0;
    // inotify_add_watch: a watch descriptor, or -1 (ENOSPC at the watch limit, ENOENT, ENOTDIR,
    // EACCES, ...). `path` is the raw file-system path.
    virtual int addWatch(int fd, const QByteArray& path, std::uint32_t mask, int& error) = 0;
    virtual void removeWatch(int fd, int wd) = 0;
    // read(2) of the descriptor into `buffer`: the bytes read, 0 or -1 (EAGAIN when none wait).
    virtual ssize_t read(int fd, char* buffer, size_t size, int& error) = 0;
    virtual void close(int fd) = 0;

    // The kernel's inotify.
    static InotifyApi& system();
};

} // namespace FolderBackendKit
