// The inotify watches of one music folder: the root and every real, non-hidden folder below it,
// reached the way the folder walk goes (never through a symbolic link; names starting with "."
// left out), and kept up to date from the events: a folder created or moved in gets watches for
// its whole subtree, IN_IGNORED forgets a watch, IN_Q_OVERFLOW (events were lost, so a folder
// made meanwhile may be unwatched) drops every watch and walks the tree again.
//
// At the watch limit (ENOSPC from inotify_add_watch) the watches made stay and no more are
// tried until the next rebuild; the owner then polls instead (limitReached()).
//
// Not thread-safe: one thread (the watcher's) uses it. Paths are raw file-system bytes, so
// names that are not valid UTF-8 are watched like any other.
#pragma once

#include "FolderBackendKit/InotifyApi.h"

#include <QByteArray>
#include <QHash>

#include <cstdint>

namespace FolderBackendKit {

class FolderWatchSet {
public:
    // The events watched on every folder.
    static const std::uint32_t eventMask;

    // What one buffer of events amounted to.
    struct Outcome {
        bool changed = false; // an event other than a forgotten watch
        bool overflowed = false; // the kernel's queue overflowed; the watches were rebuilt
    };

    // `fd` is an inotify descriptor of `api`; `root` the folder's path (links in it resolved).
    FolderWatchSet(InotifyApi& api, int fd, QByteArray root);

    // Adds the root's watch (following a link at the root only). False when the root cannot be
    // watched for a reason other than the watch limit: missing, not a folder, no permission.
    bool watchRoot();
    // Walks below the root and watches every folder; stops adding at the watch limit.
    void watchBelowRoot();

    // Applies one buffer read from the descriptor (whole events; a cut-off tail is ignored).
    Outcome handle(const char* buffer, size_t size);

    int watchCount() const { return int(paths_.size()); }
    bool limitReached() const { return limitReached_; }
    // Folders watched when the limit was first met.
    int watchesAtLimit() const { return watchesAtLimit_; }
    bool isWatching(const QByteArray& path) const;

private:
    // False at the limit (or a failure that ends the subtree).
    bool add(const QByteArray& path, bool isRoot);
    void addSubtree(const QByteArray& path);
    void rebuild();

    InotifyApi& api_;
    int fd_;
    QByteArray root_;
    QHash<int, QByteArray> paths_; // watch descriptor -> folder path
    bool limitReached_ = false;
    int watchesAtLimit_ = 0;
};

} // namespace FolderBackendKit
