// Lists the skin archives below a skins folder as FileStamps (relative path, size, modification
// time): the input of an index pass's change detection, read from one lstat-like call per entry
// and never from the files' contents.
//
// The walk reads each folder with opendir/readdir and one fstatat(AT_SYMLINK_NOFOLLOW) per
// entry. Names beginning with "." are skipped (files and folders alike, so the download staging
// folder "Museum/.partial" is never entered); real folders are entered at any depth, each
// (device, inode) once, so a bind mount met again is not walked twice; symbolic links are never
// followed; only regular files whose lower-cased extension is in the set are kept. FIFOs,
// sockets and devices are never listed or opened. A subfolder that cannot be opened is passed
// over. A name that is not valid UTF-8 cannot be carried by a text path: it is left out and
// logged once per listing, its bytes escaped.
//
// Stateless; any thread, several at once.
#pragma once

#include "SkinLibrary/FileStamp.h"

#include <QList>
#include <QSet>
#include <QString>

#include <sys/stat.h>

namespace SkinLibrary {

class FolderScanner {
public:
    FolderScanner() = delete;

    // Every archive below `folder` whose extension (lower-cased, without the dot) is in
    // `extensions`, sorted by path in UTF-8 byte order (stable). Throws SkinLibraryError
    // folderUnreadable: "not a folder" (missing, or not a directory), "cannot enumerate" (the
    // folder cannot be opened), "unexpected path outside the folder".
    static QList<FileStamp> list(const QString& folder, const QSet<QString>& extensions);

    // The stamp of `relativePath` from its stat data: st_size and st_mtim as seconds since 1970
    // (tv_sec + tv_nsec / 1e9). The listing and the index's add of single files both use it, so
    // both compute the identical double.
    static FileStamp stamp(const QString& relativePath, const struct stat& status);

    // The order of listed paths: their UTF-8 bytes compared as unsigned bytes.
    static bool pathLess(const QString& a, const QString& b);
    static void sortByPath(QList<FileStamp>& stamps);
    static void sortPaths(QStringList& paths);
};

} // namespace SkinLibrary
