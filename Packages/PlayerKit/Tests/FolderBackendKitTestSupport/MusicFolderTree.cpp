/*
 * Creates and tears down music folder trees on disk for tests. build reads each line as a symbolic
 * link (" -> "), a folder (trailing "/") or an empty file, and creates it below root, making
 * missing parent folders first. writeRawName uses POSIX calls so a name's bytes reach the file
 * system unchanged. clear removes everything below root, and setModified sets a path's times. The
 * functions keep no shared state.
 */
#include "FolderBackendKitTestSupport/MusicFolderTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FolderBackendKitTestSupport {

bool MusicFolderTree::build(const QString& root, const QStringList& lines)
{
    for (const QString& line : lines) {
        // The arrow is tested first, so a link line wins over the folder and file forms. The 4
        // skips " -> ": for "l.mp3 -> A/a.mp3", arrow is 5, the link is root/l.mp3 and the target
        // is root/A/a.mp3.
        const qsizetype arrow = line.indexOf(QStringLiteral(" -> "));
        if (arrow >= 0) {
            const QString link = root + u'/' + line.left(arrow);
            QString target = line.mid(arrow + 4);
            // A relative target is joined to root, so it resolves below root and not against the
            // link's own folder.
            if (!target.startsWith(u'/'))
                target = root + u'/' + target;
            // The first failing line returns false, and lines already created stay on disk.
            if (!QDir().mkpath(QFileInfo(link).path()) || !QFile::link(target, link))
                return false;
        } else if (line.endsWith(u'/')) {
            if (!QDir().mkpath(root + u'/' + line))
                return false;
        } else {
            const QString path = root + u'/' + line;
            QFile file(path);
            // Opening write-only creates the file empty, or truncates an existing one; the QFile
            // destructor closes it.
            if (!QDir().mkpath(QFileInfo(path).path()) || !file.open(QIODevice::WriteOnly))
                return false;
        }
    }
    return true;
}

bool MusicFolderTree::writeRawName(const QString& parent, const QByteArray& name, bool folder)
{
    const QByteArray path = QFile::encodeName(parent) + '/' + name;
    if (folder)
        return ::mkdir(path.constData(), 0755) == 0;
    const int descriptor = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

bool MusicFolderTree::clear(const QString& root)
{
    // Level 0 is root itself, which is skipped so it survives. FTW_DEPTH visits a folder's entries
    // before the folder, so remove finds it empty. FTW_PHYS removes links without following them.
    // A failing remove stops the walk, and clear then returns false.
    static const auto removeOne = [](const char* path, const struct stat*, int, struct FTW* walk) {
        return walk->level == 0 ? 0 : ::remove(path);
    };
    return ::nftw(QFile::encodeName(root).constData(), removeOne, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

bool MusicFolderTree::setModified(const QString& path, qint64 seconds, long nanoseconds)
{
    // The first entry is the access time and the second the modification time; both get the same
    // value.
    const struct timespec times[2] = {{time_t(seconds), nanoseconds}, {time_t(seconds), nanoseconds}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

} // namespace FolderBackendKitTestSupport
