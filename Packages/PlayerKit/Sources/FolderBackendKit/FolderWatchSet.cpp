/*
 * Keeps an inotify watch on the music root and on every non-hidden folder below it, and maps each
 * watch descriptor to its path. rebuild removes every watch, watches the root, and then walks the
 * root's subtrees; handle parses a buffer of events, watches new subtrees for folders created or
 * moved in, drops descriptors the kernel reports as ignored, and rebuilds after a queue overflow.
 * Once adding a watch fails with ENOSPC, limitReached_ blocks any further add until the next
 * rebuild, and watchesAtLimit_ keeps watchCount() as it stood at that moment.
 */
#include "FolderBackendKit/FolderWatchSet.h"

#include <QSet>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <vector>

namespace FolderBackendKit {

// The mask covers creations, deletions, writes, renames in both directions and attribute changes
// of entries, plus the deletion or move of the watched folder itself.
const std::uint32_t FolderWatchSet::eventMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE
    | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

namespace {

QByteArray watchSetChild(const QByteArray& parent, const char* name)
{
    QByteArray path = parent;
    if (!path.endsWith('/'))
        path += '/';
    path += name;
    return path;
}

// Also keeps "." and ".." from readdir out of the walk.
bool watchSetIsHidden(const char* name) { return name[0] == '.'; }

} // namespace

FolderWatchSet::FolderWatchSet(InotifyApi& api, int fd, QByteArray root)
    : api_(api), fd_(fd), root_(std::move(root))
{
}

bool FolderWatchSet::watchRoot()
{
    int error = 0;
    // The root's watch follows a link, and IN_ONLYDIR makes it fail when the root is not a folder.
    const int wd = api_.addWatch(fd_, root_, eventMask | IN_ONLYDIR, error);
    if (wd >= 0) {
        paths_.insert(wd, root_);
        return true;
    }
    // ENOSPC at the root still reports success but marks the limit, so watchBelowRoot then adds
    // nothing; any other error reports failure.
    if (error == ENOSPC) {
        if (!limitReached_)
            watchesAtLimit_ = watchCount();
        limitReached_ = true;
        return true;
    }
    return false;
}

void FolderWatchSet::watchBelowRoot()
{
    if (limitReached_)
        return;
    // Children of the root only: the root's own watch is made by watchRoot().
    DIR* dir = ::opendir(root_.constData());
    if (!dir)
        return;
    std::vector<QByteArray> folders;
    while (const dirent* entry = ::readdir(dir)) {
        if (watchSetIsHidden(entry->d_name))
            continue;
        const QByteArray path = watchSetChild(root_, entry->d_name);
        struct stat info {};
        // lstat does not follow links, so a link to a folder is never watched as a child.
        if (::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode))
            folders.push_back(path);
    }
    ::closedir(dir);
    // The children are gathered and the directory is closed before any subtree walk opens more
    // directories.
    for (const QByteArray& folder : folders)
        addSubtree(folder);
}

bool FolderWatchSet::add(const QByteArray& path, bool isRoot)
{
    if (limitReached_)
        return false;
    int error = 0;
    // Below the root, IN_DONT_FOLLOW keeps a link swapped in after the lstat check from being
    // followed.
    const std::uint32_t mask = eventMask | IN_ONLYDIR | (isRoot ? 0 : IN_DONT_FOLLOW);
    const int wd = api_.addWatch(fd_, path, mask, error);
    if (wd >= 0) {
        paths_.insert(wd, path);
        return true;
    }
    if (error == ENOSPC) {
        watchesAtLimit_ = watchCount();
        limitReached_ = true;
    }
    return false;
}

void FolderWatchSet::addSubtree(const QByteArray& top)
{
    // Depth first with an explicit stack; a folder met twice (a bind mount looping back) is
    // walked once.
    QSet<QPair<quint64, quint64>> seen;
    // The seen set lives for one call only, so it guards only against loops within this subtree.
    std::vector<QByteArray> stack{top};
    while (!stack.empty() && !limitReached_) {
        const QByteArray path = std::move(stack.back());
        stack.pop_back();
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            continue;
        const QPair<quint64, quint64> identity(quint64(info.st_dev), quint64(info.st_ino));
        if (seen.contains(identity))
            continue;
        seen.insert(identity);
        // A folder whose watch fails is not descended into.
        if (!add(path, false))
            continue;
        DIR* dir = ::opendir(path.constData());
        if (!dir)
            continue;
        while (const dirent* entry = ::readdir(dir)) {
            if (watchSetIsHidden(entry->d_name))
                continue;
            // An entry whose type is DT_UNKNOWN is pushed anyway; lstat checks it when it is
            // popped.
            if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
                continue;
            stack.push_back(watchSetChild(path, entry->d_name));
        }
        ::closedir(dir);
    }
}

void FolderWatchSet::rebuild()
{
    // Every descriptor is removed before the map is cleared, so no old watch stays behind in the
    // kernel.
    for (auto it = paths_.cbegin(); it != paths_.cend(); ++it)
        api_.removeWatch(fd_, it.key());
    paths_.clear();
    limitReached_ = false;
    watchesAtLimit_ = 0;
    if (watchRoot())
        watchBelowRoot();
}

FolderWatchSet::Outcome FolderWatchSet::handle(const char* buffer, size_t size)
{
    Outcome outcome;
    bool overflow = false;
    size_t offset = 0;
    // Each record is a fixed header followed by len name bytes; a record cut short at the end of
    // the buffer stops the loop.
    while (offset + sizeof(inotify_event) <= size) {
        inotify_event event;
        // Copied out with memcpy, as a record inside the byte buffer may not be aligned.
        std::memcpy(&event, buffer + offset, sizeof event);
        const size_t length = sizeof(inotify_event) + event.len;
        if (offset + length > size)
            break;
        const char* nameStart = buffer + offset + sizeof(inotify_event);
        // The name is padded with NUL bytes up to len; qstrnlen cuts it at the first one.
        const QByteArray name = event.len > 0 ? QByteArray(nameStart, qstrnlen(nameStart, event.len)) : QByteArray();
        offset += length;

        if (event.mask & IN_Q_OVERFLOW) {
            overflow = true;
            continue;
        }
        // The kernel sends IN_IGNORED once a watch is gone; the path is dropped, and this alone
        // does not count as a change.
        if (event.mask & IN_IGNORED) {
            paths_.remove(event.wd);
            continue;
        }
        outcome.changed = true;
        // A folder created or moved in gets its whole subtree watched under the parent's path; an
        // event from a descriptor no longer in the map adds nothing.
        if ((event.mask & IN_ISDIR) && (event.mask & (IN_CREATE | IN_MOVED_TO)) && !name.isEmpty()
            && !watchSetIsHidden(name.constData())) {
            const auto parent = paths_.constFind(event.wd);
            if (parent != paths_.cend())
                addSubtree(watchSetChild(*parent, name.constData()));
        }
    }
    // Events were lost, so every watch is rebuilt once after the whole buffer has been read, and
    // the outcome reports both a change and an overflow.
    if (overflow) {
        rebuild();
        outcome.overflowed = true;
        outcome.changed = true;
    }
    return outcome;
}

bool FolderWatchSet::isWatching(const QByteArray& path) const
{
    // A linear scan over the watched paths, so its cost grows with the number of watches.
    for (const QByteArray& watched : paths_) {
        if (watched == path)
            return true;
    }
    return false;
}

} // namespace FolderBackendKit
