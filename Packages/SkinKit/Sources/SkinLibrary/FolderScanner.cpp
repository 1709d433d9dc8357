/*
 * Walks a skins folder depth-first through directory descriptors and collects a FileStamp for each
 * regular file whose lower-cased extension is in the given set. list resolves the folder to its
 * canonical path and opens it. It seeds the visited (device, inode) set with the root and hands
 * the descriptor to FolderScanWalk::walk. walk reads all of a folder's entries, then opens each
 * subfolder with openat relative to the parent's descriptor. The collected paths are rebased on
 * the first matching canonical or realpath prefix and sorted by UTF-8 bytes with the same pathLess
 * order that sortPaths exposes.
 */
#include "SkinLibrary/FolderScanner.h"

#include "SkinLibrary/SkinLibraryError.h"
#include "SkinLibrary/SkinLibraryLogging.h"

#include "Support/EscapedBytes.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <unistd.h>
#include <utility>

namespace SkinLibrary {

namespace {

// State of one listing: the extensions to keep, the root used to rebuild full paths, the (device,
// inode) pairs already queued, and the stamps found so far.
struct FolderScanWalk {
    const QSet<QString>& extensions;
    QString root; // with a trailing "/"
    std::set<std::pair<dev_t, ino_t>> visited;
    QList<FileStamp> stamps;

    // The lower-cased extension of a name, without the dot; empty when it has none.
    static QString extensionOf(const QString& name)
    {
        // Only the text after the last dot counts, so "pack.tar.wsz" gives "wsz", "skin." gives
        // "", and "README" gives "".
        const qsizetype dot = name.lastIndexOf(u'.');
        return dot < 0 ? QString() : name.mid(dot + 1).toLower();
    }

    // Reads the folder open at `fd` (which this call owns), whose path relative to the root is
    // `relative` ("" for the root, else ending in "/").
    void walk(int fd, const QByteArray& rawRelative, const QString& relative)
    {
        // On success fdopendir takes over `fd` and closedir closes it later; on failure it must be
        // closed here so that no descriptor is left open.
        DIR* dir = fdopendir(fd);
        if (dir == nullptr) {
            close(fd);
            return;
        }
        // Subfolders are entered only after this folder's entries are all read. The parent stream
        // stays open during the recursion because openat works relative to its descriptor, so one
        // descriptor is held per depth level.
        QList<std::pair<QByteArray, QString>> folders;
        while (const dirent* entry = readdir(dir)) {
            const QByteArray raw(entry->d_name);
            // Skips ".", ".." and every hidden name.
            if (raw.isEmpty() || raw.startsWith('.'))
                continue;
            struct stat status {};
            // With AT_SYMLINK_NOFOLLOW a symbolic link stats as itself, so it fails both type
            // tests below and is dropped. An entry that vanished after readdir is dropped too.
            if (fstatat(dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            const bool isFolder = S_ISDIR(status.st_mode);
            if (!isFolder && !S_ISREG(status.st_mode))
                continue;
            // Such a name cannot round-trip through QString, so it is never listed. The warning is
            // given only for folders and for files whose extension matches, so unrelated files
            // stay quiet.
            if (!Support::isValidUtf8(raw)) {
                const QByteArray rawExtension = raw.contains('.') ? raw.mid(raw.lastIndexOf('.') + 1) : QByteArray();
                if (isFolder || extensions.contains(QString::fromUtf8(rawExtension).toLower()))
                    qCWarning(lcSkinLibrary).noquote()
                        << "left out a name that is not valid UTF-8:"
                        << Support::escapedBytes(QFile::encodeName(root) + rawRelative + raw);
                continue;
            }
            const QString name = QString::fromUtf8(raw);
            if (isFolder) {
                // insert().second is false for a pair already seen, so a folder reached twice is
                // queued once. The root's pair was inserted by list.
                if (visited.insert({status.st_dev, status.st_ino}).second)
                    folders.append({raw, name});
                continue;
            }
            if (!extensions.contains(extensionOf(name)))
                continue;
            // `relative` is empty or ends in "/", so "Classic/" and "base.wsz" give
            // "Classic/base.wsz".
            stamps.append(FolderScanner::stamp(relative + name, status));
        }
        for (const auto& [raw, name] : folders) {
            // O_NOFOLLOW and O_DIRECTORY make the open fail if the entry was replaced by a link or
            // a file after fstatat; that folder is then passed over.
            const int child = openat(dirfd(dir), raw.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                walk(child, rawRelative + raw + '/', relative + name + u'/');
        }
        closedir(dir);
    }
};

QString folderScanWithSlash(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

} // namespace

FileStamp FolderScanner::stamp(const QString& relativePath, const struct stat& status)
{
    // Whole seconds plus the nanoseconds as a fraction: tv_sec 100 with tv_nsec 250000000 gives
    // 100.25.
    const double mtime = static_cast<double>(status.st_mtim.tv_sec)
                         + static_cast<double>(status.st_mtim.tv_nsec) / 1e9;
    return FileStamp{relativePath, static_cast<qint64>(status.st_size), mtime};
}

bool FolderScanner::pathLess(const QString& a, const QString& b)
{
    // This can differ from QString's UTF-16 order. U+1F600 comes before U+FF21 in UTF-16
    // (surrogate D83D) but after it in UTF-8 (F0 versus EF).
    return a.toUtf8() < b.toUtf8(); // QByteArray compares as unsigned bytes
}

void FolderScanner::sortByPath(QList<FileStamp>& stamps)
{
    // Each path is encoded once, not on every comparison. Its original index is carried along so
    // that the stamps can be moved into the sorted order.
    QList<std::pair<QByteArray, qsizetype>> keys;
    keys.reserve(stamps.size());
    for (qsizetype i = 0; i < stamps.size(); ++i)
        keys.append({stamps[i].path.toUtf8(), i});
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    QList<FileStamp> sorted;
    sorted.reserve(stamps.size());
    for (const auto& key : keys)
        sorted.append(std::move(stamps[key.second]));
    stamps = std::move(sorted);
}

void FolderScanner::sortPaths(QStringList& paths)
{
    // pathLess re-encodes both strings on every comparison.
    std::stable_sort(paths.begin(), paths.end(), pathLess);
}

QList<FileStamp> FolderScanner::list(const QString& folder, const QSet<QString>& extensions)
{
    const QFileInfo info(folder);
    // Empty when the path does not exist; symbolic links in the path are resolved.
    const QString root = info.canonicalFilePath();
    if (root.isEmpty() || !info.isDir())
        throw SkinLibraryError::folderUnreadable(QStringLiteral("not a folder"));
    const int fd = open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw SkinLibraryError::folderUnreadable(QStringLiteral("cannot enumerate"));

    // The canonical root and, when it differs, the realpath result are both accepted as prefixes
    // of a listed path.
    QStringList prefixes{folderScanWithSlash(root)};
    if (char* resolved = realpath(QFile::encodeName(root).constData(), nullptr)) {
        const QString real = folderScanWithSlash(QFile::decodeName(resolved));
        free(resolved);
        if (!prefixes.contains(real))
            prefixes.append(real);
    }

    FolderScanWalk walk{extensions, prefixes.first(), {}, {}};
    struct stat rootStatus {};
    // Recording the root means that a mount of the root found inside itself is not walked again.
    if (fstat(fd, &rootStatus) == 0)
        walk.visited.insert({rootStatus.st_dev, rootStatus.st_ino});
    // The walk now owns `fd` and closes it.
    walk.walk(fd, QByteArray(), QString());

    for (FileStamp& stamp : walk.stamps) {
        const QString full = walk.root + stamp.path;
        const auto prefix = std::find_if(prefixes.cbegin(), prefixes.cend(),
                                         [&](const QString& p) { return full.startsWith(p); });
        if (prefix == prefixes.cend())
            throw SkinLibraryError::folderUnreadable(QStringLiteral("unexpected path outside the folder"));
        // For example, "/skins/Classic/a.wsz" with the prefix "/skins/" gives "Classic/a.wsz".
        stamp.path = full.mid(prefix->size());
    }
    // readdir order depends on the file system, so the result is sorted to make it stable.
    sortByPath(walk.stamps);
    return walk.stamps;
}

} // namespace SkinLibrary
