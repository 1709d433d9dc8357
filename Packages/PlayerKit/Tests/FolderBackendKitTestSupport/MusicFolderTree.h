// Music folder trees for tests, from a compact table of lines, each a path below the root:
//   "Artist/Album/"            a folder (a trailing "/")
//   "Artist/Album/01 x.mp3"    an empty file (the audio test decides by the name)
//   "link.mp3 -> Artist/a.mp3" a symbolic link to a path below the root (or an absolute one)
// Raw byte names (not valid UTF-8) are written with writeRawName.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace FolderBackendKitTestSupport {

struct MusicFolderTree {
    // Creates each line below `root` (parents included); false when anything fails.
    static bool build(const QString& root, const QStringList& lines);
    // A file (or, with `folder`, a folder) whose name is the given raw bytes, in `parent`.
    static bool writeRawName(const QString& parent, const QByteArray& name, bool folder = false);
    // Removes everything below `root` by raw names (QDir cannot remove names that are not
    // valid UTF-8), leaving `root` itself.
    static bool clear(const QString& root);
    // The file's modification time set to `seconds` since the Unix epoch, with nanoseconds.
    static bool setModified(const QString& path, qint64 seconds, long nanoseconds);
};

} // namespace FolderBackendKitTestSupport
