/*
 * Writes a preview reply as a folder of files and names the cache folder kept for each skin. write
 * first records which folders are missing, then creates them and writes each attachment and
 * finally the page through atomic writes. On any failure it removes the files it wrote and the
 * folders it created, deepest first, before rethrowing. localHTML rewrites the page's cid
 * references to the file names that write uses.
 */
#include "Preview/PreviewFolder.h"

#include "Preview/PreviewReply.h"
#include "Support/AppPaths.h"
#include "Support/AtomicFile.h"
#include "Support/SystemMessage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>

namespace QuickLook {

namespace {

using Support::AtomicFileError;

// The folders from `folder` up to its highest missing ancestor, deepest first: what making the
// folder creates, and what a failed write removes again.
QStringList missingFolders(const QString& folder)
{
    QStringList missing;
    QString path = QFileInfo(folder).absoluteFilePath();
    // A dangling symlink ends the walk: QFileInfo::exists says it is absent, but it is no folder
    // to create. Example: for /a/b/c with only /a present, this gives /a/b/c, then /a/b.
    while (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        missing.append(path);
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    return missing;
}

void makeFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.exists()) {
        if (!info.isDir())
            throw AtomicFileError(AtomicFileError::Kind::folderNotCreated, folder,
                                  Support::systemMessage(ENOTDIR));
        return;
    }
    // errno is cleared first, so a failed mkpath that sets no error reports EACCES instead of a
    // stale one.
    errno = 0;
    if (!QDir().mkpath(folder)) {
        const int error = errno;
        throw AtomicFileError(AtomicFileError::Kind::folderNotCreated, folder,
                              Support::systemMessage(error != 0 ? error : EACCES));
    }
}

} // namespace

QByteArray PreviewFolder::localHTML(const PreviewReply& reply)
{
    QByteArray html = reply.html;
    for (auto it = reply.attachments.cbegin(); it != reply.attachments.cend(); ++it) {
        const QByteArray name = it.key().toUtf8();
        html.replace("src=\"cid:" + name + '"', "src=\"" + name + ".png\"");
    }
    return html;
}

QString PreviewFolder::cacheFolderFor(const QString& input)
{
    const QByteArray path = QFileInfo(input).absoluteFilePath().toUtf8();
    // The 16 hex digits are the first 8 bytes of the hash.
    const QByteArray key = QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(16);
    return QDir(Support::AppPaths::cacheFolder()).filePath(QStringLiteral("Previews/") + QString::fromLatin1(key));
}

void PreviewFolder::write(const PreviewReply& reply, const QString& folder)
{
    // Taken before makeFolder runs, because once it has created these folders the list would be
    // empty.
    const QStringList created = missingFolders(folder);
    QStringList written;
    try {
        makeFolder(folder);
        const QDir dir(folder);
        for (auto it = reply.attachments.cbegin(); it != reply.attachments.cend(); ++it) {
            const QString path = dir.filePath(it.key() + QStringLiteral(".png"));
            Support::AtomicFile::write(path, it.value().data);
            written.append(path);
        }
        Support::AtomicFile::write(dir.filePath(QStringLiteral("index.html")), localHTML(reply));
    } catch (...) {
        for (const QString& path : written)
            QFile::remove(path);
        // Deepest first, so each folder is empty again by the time its parent is removed.
        for (const QString& path : created)
            QDir().rmdir(path);
        throw;
    }
}

} // namespace QuickLook
